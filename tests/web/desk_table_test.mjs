// The desktop window and two Chromium pages at one table, on quorvane-server:
// Ann (a page) opens the table and is its host, the window sits down by the
// link as Desk, Bea (a phone's finger) joins; the window's connection is cut
// mid-round and it is back in its seat; everyone plays the round to Results,
// the window by its keys.
// Usage (under X): node desk_table_test.mjs PAGE_DIR QUORVANE_SERVER QUORVANE
//   [SCREENSHOT_DIR [XPROBE]]
import { execFile, spawn } from 'node:child_process';
import net from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { promisify } from 'node:util';
import { finish, openBrowser, tally } from './harness.mjs';
import { seats, startServer } from './tables.mjs';

const [pageDir, serverBin, gameBin, shotDir = join(tmpdir(), 'quorvane-desk-shots'), probeBin] = process.argv.slice(2);
const run = promisify(execFile);
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

let step = '';
const { check, failures } = tally(() => step);
const { until, seat, loaded, sitDown, playToResults, openTable } = seats(check);

// xdotool, bounded.
async function xdo(...args) {
  const { stdout } = await run('xdotool', args, { timeout: 20000 });
  return stdout.trim();
}
async function windowNamed(pattern) {
  try {
    return (await xdo('search', '--onlyvisible', '--name', pattern)).split('\n')[0] || null;
  } catch {
    return null;  // xdotool says nothing found with status 1
  }
}
// Waits (bounded) for `fn` to give something true.
async function soon(what, fn, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const got = await fn();
    if (got) return got;
    if (Date.now() > end) {
      check(false, what);
      return null;
    }
    await sleep(50);
  }
}

// The window's way to the server: a relay whose connections can be cut, as
// a network would cut them.
function relay(port) {
  const pairs = new Set();
  let accepted = 0;
  const server = net.createServer((inner) => {
    accepted++;
    const outer = net.connect(port, '127.0.0.1');
    const pair = [inner, outer];
    pairs.add(pair);
    inner.pipe(outer);
    outer.pipe(inner);
    for (const s of pair) {
      s.on('error', () => {});
      s.on('close', () => { pairs.delete(pair); for (const t of pair) t.destroy(); });
    }
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok({
    port: server.address().port,
    accepted: () => accepted,
    cut() { for (const pair of pairs) for (const s of pair) s.destroy(); },
    close() { this.cut(); server.close(); },
  })));
}

const server = await startServer(serverBin, pageDir);
const way = await relay(Number(new URL(server.url).port));
const { browser, close } = await openBrowser({ serveDir: pageDir, shotDir });
let desk = null;
let deskLog = '';
try {
  step = 'Ann opens a table';
  const { host: ann, link } = await openTable(browser, server.url, 'mouse', 'Ann');
  const code = new URL(link).searchParams.get('table');

  step = 'the window sits down by the link';
  desk = spawn(gameBin, ['--join', `http://127.0.0.1:${way.port}/?table=${code}`, '--seat-name', 'Desk'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  desk.stderr.on('data', (d) => { deskLog += d; });
  desk.stdout.on('data', (d) => { deskLog += d; });
  const win = await soon('the window names its table', () => windowNamed('^Quorvane for Windows - Desk, '));
  await until(ann.page, 'Ann sees Desk seated', () => Module.page.online.state?.places.filter((p) => p[0] === 1).length === 2, null);

  step = 'Bea joins by finger';
  const bea = await seat(browser, 'finger', 'Bea');
  await bea.page.goto(link);
  await loaded(bea.page);
  await sitDown(bea);
  check(await soon('the window names everyone', () => windowNamed('^Quorvane for Windows - Desk, Bea, CPU, Ann \\(host\\)$')),
    "the window's title");

  step = 'the round starts';
  await ann.page.bringToFront();
  await ann.page.keyboard.press('Escape');
  await ann.page.focus('#table');
  await ann.page.keyboard.press('F2');
  const running = () => JSON.parse(UTF8ToString(Module._qv_probe())).running === 1;
  for (const s of [ann, bea]) await until(s.page, `${s.name}: the round runs`, running, null);

  step = "the window's connection is cut";
  const deskPlace = (page) => page.evaluate(() => {
    const st = Module.page.online.state;
    return st.places.find((p, i) => i > 0 && p[1] === 'Desk')?.[0] ?? null;
  });
  // The window opens a new connection at once, so its seat may be away for
  // less time than a look takes: what shows the way back is the new
  // connection, and the seat a person's again.
  const before = way.accepted();
  way.cut();
  check(await soon('the window connects anew', () => way.accepted() > before), 'a new connection');
  check(await soon('Desk is back', async () => (await deskPlace(ann.page)) === 1), 'Desk back');
  check(await windowNamed('^Quorvane for Windows - Desk, ') === win, 'the same window, seated again');

  step = 'a round to Results';
  // The window plays by its keys (each place, Fit, Enter; Space turns) until
  // its Results opens, one key at a time so that none reaches Results.
  const keys = (async () => {
    const end = Date.now() + 240000;
    const round = ['1', 'f', 'Return', '2', 'f', 'Return', '3', 'f', 'Return', '4', 'f', 'Return',
      '5', 'f', 'Return', 'Escape', 'space'];
    for (let i = 0; Date.now() < end; i++) {
      if (await windowNamed('^Results$')) return true;
      await xdo('windowfocus', '--sync', win, 'key', round[i % round.length]);
      // About a person's pace: the server takes no more than 30 messages a
      // second from one connection.
      await sleep(60);
    }
    return false;
  })();
  await Promise.all([ann, bea].map((s) => playToResults(s, 'desk')));
  check(await keys, "the window's Results");
  if (probeBin) await run(probeBin, ['shot', join(shotDir, 'desk-results.png')]);
} catch (e) {
  check(false, `stopped: ${e.stack}`);
} finally {
  if (desk) desk.kill();
  way.close();
  await close();
  await server.close();
}
if (deskLog.trim()) console.log(deskLog.trim());
console.log(server.log().trim());
finish(failures());
