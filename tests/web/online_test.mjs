// Tables of friends in Chromium, on quorvane-server: four pages (a mouse, a
// phone's finger, the keys, a mouse) sit at one table by its link and play
// a round to Results with no computer seated, the host continues to the next
// round; then two people with two computers at level 10, one of them reloading
// mid-round and back in their seat, play a round to Results. Last, the page
// from a static server shows nothing online and asks nothing about tables.
// Usage: node online_test.mjs PAGE_DIR QUORVANE_SERVER [SCREENSHOT_DIR]
import { spawn } from 'node:child_process';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally, watchProblems } from './harness.mjs';
import { serve } from './server.mjs';
import * as T from './page_checks.mjs';

const [pageDir, serverBin, shotDir = join(tmpdir(), 'quorvane-online-shots')] = process.argv.slice(2);
const { SlotList, PilePos, fitting, grab, drop, sleep } = T;

let step = '';
const { check, failures } = tally(() => step);

// The server on a port it picks, once it says where it listens.
async function startServer() {
  const child = spawn(serverBin, ['--page', pageDir, '--host', '127.0.0.1', '--port', '0'],
    { stdio: ['ignore', 'pipe', 'pipe'] });
  let out = '', log = '';
  child.stderr.on('data', (d) => { log += d; });
  const url = await new Promise((ok, fail) => {
    const timer = setTimeout(() => fail(new Error(`quorvane-server said nothing in 30 s: ${log}`)), 30000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /on (http:\/\/127\.0\.0\.1:\d+)\//.exec(out);
      if (m) { clearTimeout(timer); ok(m[1]); }
    });
    child.on('exit', (code) => fail(new Error(`quorvane-server ended (${code}): ${log}`)));
  });
  return { url, log: () => log, close: () => new Promise((ok) => { child.once('exit', ok); child.kill(); }) };
}

// Waits for fn (run in the page) to be true, for at most `ms`.
async function until(page, what, fn, arg, ms = 20000) {
  try {
    await page.waitForFunction(fn, { timeout: ms, polling: 50 }, arg);
    return true;
  } catch {
    check(false, what);
    return false;
  }
}

const openDialog = (page) => page.evaluate(() => document.querySelector('dialog.form[open]')?.id ?? null);
const seatState = (page) => page.evaluate(() => Module.page.online.state);

// A seat: a page, how it plays (mouse, finger or keys), its player's name.
// Each in a context of its own, as a friend's browser is: its own window,
// so none is a tab behind another, whose input waits for a frame it never
// draws; its own storage and service worker.
async function seat(browser, how, name) {
  const page = await (await browser.createBrowserContext()).newPage();
  const problems = [];
  watchProblems(page, problems);
  await page.setViewport(how === 'finger' ? { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true }
    : { width: 900, height: 640, deviceScaleFactor: 1 });
  const at = (p) => T.tableToPage(page, p[0], p[1]);
  const s = { page, how, name, problems };
  s.move = async (move) => {
    if (how === 'keys') {
      await page.focus('#table');
      // F carries the card to where it fits on this screen, Enter lays it;
      // Esc sends it home if the table changed under it and it fits nowhere.
      for (const k of [String(move.slot + 1), 'f', 'Enter', 'Escape']) await page.keyboard.press(k);
    } else if (how === 'finger' && move.slot > 0) {
      await page.touchscreen.tap(...await at(grab(move.slot)));
    } else {
      const [ax, ay] = await at(grab(move.slot));
      const [bx, by] = await at(drop(move.target));
      if (how === 'finger') {
        await page.touchscreen.touchStart(ax, ay);
        for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(ax + (bx - ax) * i / 6, ay + (by - ay) * i / 6);
        await page.touchscreen.touchEnd();
      } else {
        await page.mouse.move(ax, ay);
        await page.mouse.down();
        await page.mouse.move(bx, by, { steps: 4 });
        await page.mouse.up();
      }
    }
  };
  s.turn = async () => {
    if (how === 'keys') {
      await page.focus('#table');
      await page.keyboard.press(' ');
    } else if (how === 'finger') {
      await page.touchscreen.tap(...await at(grab(0)));
    } else {
      const [x, y] = await at(grab(0));
      await page.mouse.click(x, y, { button: 'right' });
    }
  };
  return s;
}

async function loaded(page) {
  await page.bringToFront();
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0, { timeout: 30000 });
}

// Types the name into the sheet and sits down; true once seated.
async function sitDown(s) {
  const { page } = s;
  // A tab behind another draws no frame, which clicking and typing wait for.
  await page.bringToFront();
  if (!(await until(page, `${s.name}: the name prompt`, () => !!document.querySelector('#sheet[open] form input')))) return false;
  await page.type('#sheet input', s.name);
  await page.click('#sheet button[type=submit]');
  return until(page, `${s.name}: seated`, () => Module.page.online.state?.seat > 0 && Module.page.online.state.hostPlace > 0);
}

// Plays the seat's cards until its Results opens: a card that fits is laid,
// else the stock turned (a turn shows only once the server says, so each
// waits, bounded, for the stock to change).
async function playToResults(s, label, ms = 240000) {
  const { page } = s;
  const end = Date.now() + ms;
  let tried = 0;
  while (Date.now() < end) {
    const p = await T.probe(page);
    if (p === null) break;  // a dialog: Results
    if (!p.running) { await sleep(20); continue; }
    const move = fitting(p);
    if (move) {
      await s.move(move);
      tried++;
      continue;
    }
    const before = JSON.stringify([p.offered[0], p.stockPos]);
    await s.turn();
    await page.waitForFunction((before) => {
      if (document.querySelector('dialog.form[open]')) return true;
      const q = JSON.parse(UTF8ToString(Module._qv_probe()));
      return JSON.stringify([q.offered[0], q.stockPos]) !== before || !q.running;
    }, { timeout: 3000, polling: 20 }, before).catch(() => {});
  }
  const open = await page.evaluate(() => Array.from(document.querySelectorAll('dialog[open]'), (d) => d.id).join());
  check(open === 'results', `${label}: ${s.name}'s Results did not open (open: ${open || 'none'})`);
  return tried;
}

// Results names each place's player: this seat's name first, then the
// others' in seat order from it, a computer's box its own label.
async function resultsNames(s, want, label) {
  const got = await s.page.evaluate(() => Array.from(document.querySelectorAll('#results .box > .cap'), (c) => c.textContent));
  check(JSON.stringify(got) === JSON.stringify(want), `${label}: ${s.name}'s Results boxes ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
}

const server = await startServer();
const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const shot = async (page, name) => {
  await page.bringToFront();
  await page.screenshot({ path: join(shotDir, `${name}.png`) });
};

try {
  // ---- four people, no computer -------------------------------------
  step = 'open a table';
  const ann = await seat(browser, 'mouse', 'Ann');
  await ann.page.goto(`${server.url}/`);
  await loaded(ann.page);
  await until(ann.page, 'the friends button shows', () => getComputedStyle(document.getElementById('friends')).display !== 'none');
  await ann.page.click('#friends');
  await sitDown(ann);
  const link = await ann.page.$eval('#sheet .link', (i) => i.value);
  check(/\?table=[a-z2-9]{10}$/.test(link), `the link ${link}`);
  check(new URL(await ann.page.url()).searchParams.get('table') === new URL(link).searchParams.get('table'),
    "the host's address names the table");
  check((await seatState(ann.page)).host === 1, 'Ann is the host');

  step = 'friends sit down';
  const others = [await seat(browser, 'finger', 'Bea'), await seat(browser, 'keys', 'Cy'), await seat(browser, 'mouse', 'Dov')];
  for (const s of others) {
    await s.page.goto(link);
    await loaded(s.page);
    await sitDown(s);
  }
  const all = [ann, ...others];
  for (const s of all) {
    await until(s.page, `${s.name} sees four people seated`, () => Module.page.online.state?.places.every((p) => p[0] === 1));
  }
  const seats = [];
  for (const s of all) seats.push((await seatState(s.page)).seat);
  check(JSON.stringify(seats) === '[1,2,3,4]', `seats ${seats}`);
  const bea = others[0];
  check((await bea.page.$eval('#friends', (b) => b.textContent)) === 'Waiting for Ann', 'a guest waits for the host');
  const list = await bea.page.$$eval('#sheet[open] li', (l) => l.map((i) => i.textContent));
  check(JSON.stringify(list) === JSON.stringify(['Bea (you)', 'Cy', 'Dov', 'Ann (host)']), `Bea's sheet lists ${JSON.stringify(list)}`);
  await shot(bea.page, 'sheet-phone');
  await shot(ann.page, 'sheet-host');

  step = 'a fifth finds the table full';
  const eve = await seat(browser, 'mouse', 'Eve');
  await eve.page.goto(link);
  await loaded(eve.page);
  await eve.page.bringToFront();
  await until(eve.page, 'Eve: the name prompt', () => !!document.querySelector('#sheet[open] form input'));
  await eve.page.type('#sheet input', 'Eve');
  await eve.page.click('#sheet button[type=submit]');
  await until(eve.page, 'a full table says so', () => document.querySelector('#sheet[open] h2')?.textContent === 'This table is full');
  await eve.page.close();

  step = 'a round of four';
  await ann.page.bringToFront();
  await ann.page.focus('#table');
  await ann.page.keyboard.press('F2');
  for (const s of all) await until(s.page, `${s.name}: the round runs`, () => !document.querySelector('#sheet[open]')
    && JSON.parse(UTF8ToString(Module._qv_probe())).running === 1);
  await shot(ann.page, 'round-ann');
  await shot(bea.page, 'round-bea');
  const laid = await Promise.all(all.map((s) => playToResults(s, 'four')));
  console.log(`moves tried by the four pages: ${laid.join(', ')}`);
  await shot(ann.page, 'results-ann');
  await shot(bea.page, 'results-bea');
  await resultsNames(ann, ['Ann', 'Bea', 'Cy', 'Dov'], 'four');
  await resultsNames(others[1], ['Cy', 'Dov', 'Ann', 'Bea'], 'four');

  step = 'the host continues';
  for (const s of [...others, ann]) {
    await s.page.bringToFront();
    await s.page.click('#results button');
  }
  if (await until(ann.page, 'the host is asked to continue', () => document.querySelector('dialog.form[open]')?.id === 'question')) {
    await ann.page.click('#question button[data-answer="1"]');
  }
  for (const s of all) await until(s.page, `${s.name}: the next round runs`, () => !document.querySelector('dialog.form[open]')
    && JSON.parse(UTF8ToString(Module._qv_probe())).running === 1 && Module.page.online.state.phase === 1);
  await ann.page.bringToFront();
  await ann.page.keyboard.down('Control');
  await ann.page.keyboard.press('F2');
  await ann.page.keyboard.up('Control');
  for (const s of all) await until(s.page, `${s.name}: stopped`, () => Module.page.online.state?.phase === 0);
  for (const s of all) {
    check(s.problems.length === 0, `${s.name}: ${s.problems.join('; ')}`);
    await s.page.close();
  }

  // ---- two people and two computers at level 10, one reloads -----------
  step = 'two and two computers';
  const fay = await seat(browser, 'mouse', 'Fay');
  await fay.page.goto(`${server.url}/`);
  await loaded(fay.page);
  await until(fay.page, 'the friends button shows', () => getComputedStyle(document.getElementById('friends')).display !== 'none');
  await fay.page.click('#friends');
  await sitDown(fay);
  const link2 = await fay.page.$eval('#sheet .link', (i) => i.value);
  const gus = await seat(browser, 'keys', 'Gus');
  await gus.page.goto(link2);
  await loaded(gus.page);
  await sitDown(gus);
  await fay.page.bringToFront();
  await fay.page.keyboard.press('Escape');
  await fay.page.focus('#table');
  await fay.page.keyboard.down('Control');
  await fay.page.keyboard.press('0');
  await fay.page.keyboard.up('Control');
  await until(gus.page, 'level 10 told', () => Module.page.online.state?.level === 10);
  await fay.page.keyboard.press('F2');
  for (const s of [fay, gus]) await until(s.page, `${s.name}: the round runs`, () => JSON.parse(UTF8ToString(Module._qv_probe())).running === 1);
  // A card or two laid, then a reload: back in the seat, the round still on.
  const gusSeat = (await seatState(gus.page)).seat;
  await gus.page.reload();
  await loaded(gus.page);
  await until(gus.page, 'Gus is back in his seat', () => Module.page.online.state?.seat > 0 && Module.page.online.state.connected
    && JSON.parse(UTF8ToString(Module._qv_probe())).running === 1, null, 10000);
  check((await seatState(gus.page))?.seat === gusSeat, 'the same seat after the reload');
  check(!(await gus.page.$('#sheet[open] form')), 'no name asked after a reload');
  await shot(gus.page, 'reloaded-gus');
  await Promise.all([fay, gus].map((s) => playToResults(s, 'two and two')));
  await shot(fay.page, 'results-fay');
  await resultsNames(fay, ['Fay', 'Gus', 'CPU 2', 'CPU 3'], 'two and two');
  const cached = await fay.page.evaluate(async () => {
    const urls = [];
    for (const name of await caches.keys()) for (const r of await (await caches.open(name)).keys()) urls.push(r.url);
    return urls;
  });
  check(cached.every((u) => !/table|online/.test(u)), `the worker keeps nothing of tables: ${cached}`);
  for (const s of [fay, gus]) check(s.problems.length === 0, `${s.name}: ${s.problems.join('; ')}`);

  // ---- a static server ----------------------------------------------
  step = 'static server';
  const plain = await browser.newPage();
  await plain.goto(`${site.url}/`);
  await loaded(plain);
  // What the page does at start is done once the icon is drawn.
  await plain.waitForFunction(() => document.querySelector('link[rel=icon]').href.startsWith('data:image'));
  check(await plain.$eval('#friends', (b) => getComputedStyle(b).display) === 'none', 'nothing online on a static server');
  check(!site.requests.some((p) => /online|tables?\b/.test(p)), `asked a static server about tables: ${site.requests}`);
} catch (e) {
  check(false, `stopped: ${e.stack}`);
} finally {
  await close();
  await server.close();
}
console.log(server.log().trim());
finish(failures());
