// Tables of friends in Chromium, on quorvane-server: four pages (a mouse, a
// phone's finger, the keys, a mouse) sit at one table by its link and play
// a round to Results with no computer seated, the host continues to the next
// round; then two people with two computers at level 10, one of them reloading
// mid-round (which asks first) and back in their seat, the other's back
// gesture asking the game's question, play a round to Results. Last, the page
// from a static server shows nothing online and asks nothing about tables.
// Usage: node online_test.mjs PAGE_DIR QUORVANE_SERVER [SCREENSHOT_DIR]
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally } from './harness.mjs';
import { seats, startServer } from './tables.mjs';
import * as T from './page_checks.mjs';

const [pageDir, serverBin, shotDir = join(tmpdir(), 'quorvane-online-shots')] = process.argv.slice(2);
let step = '';
const { check, failures } = tally(() => step);

const { until, openDialog, seatState, seat, loaded, sitDown, playToResults, resultsNames, openTable } = seats(check);
const server = await startServer(serverBin, pageDir);
const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const shot = async (page, name) => {
  await page.bringToFront();
  await page.screenshot({ path: join(shotDir, `${name}.png`) });
};

try {
  // ---- four people, no computer -------------------------------------
  step = 'open a table';
  const { host: ann, link } = await openTable(browser, server.url, 'mouse', 'Ann');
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

  step = 'the button keeps off the table';
  // On the phone upright and turned: the button and the switch cover no
  // table pixel, whichever side of the window they find room on.
  const clear = (page) => page.evaluate(() => {
    const t = document.getElementById('table').getBoundingClientRect();
    return ['friends', 'marks'].map((id) => {
      const r = document.getElementById(id).getBoundingClientRect();
      const apart = r.right <= t.left || r.left >= t.right || r.bottom <= t.top || r.top >= t.bottom;
      return apart && r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight ? '' : id;
    }).join(' ').trim();
  });
  for (const [width, height] of [[390, 844], [844, 390], [390, 844]]) {
    await bea.page.setViewport({ width, height, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await T.fitted(bea.page, 2, check, `Bea at ${width}x${height}`);
    const over = await clear(bea.page);
    check(over === '', `Bea at ${width}x${height}: over the table or off the screen: ${over}`);
    if (width > height) await shot(bea.page, 'phone-turned');
  }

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
    // A page whose Results a key closed already has nothing to close.
    if (await s.page.$('#results[open]')) await s.page.click('#results button');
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
  const { host: fay, link: link2 } = await openTable(browser, server.url, 'mouse', 'Fay');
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
  // A card or two laid, then a reload: asked first, as alone, and once
  // leave is given, back in the seat, the round still on.
  const gusSeat = (await seatState(gus.page)).seat;
  const asked = [];
  gus.page.once('dialog', (d) => { asked.push(d.type()); d.accept(); });
  await gus.page.reload();
  check(asked.join() === 'beforeunload', `a reload mid-round at a table asks: ${asked}`);
  await loaded(gus.page);
  await until(gus.page, 'Gus is back in his seat', () => Module.page.online.state?.seat > 0 && Module.page.online.state.connected
    && JSON.parse(UTF8ToString(Module._qv_probe())).running === 1, null, 10000);
  check((await seatState(gus.page))?.seat === gusSeat, 'the same seat after the reload');
  check(!(await gus.page.$('#sheet[open] form')), 'no name asked after a reload');
  await shot(gus.page, 'reloaded-gus');
  // The back gesture mid-round asks the game's question; Ja stays at the
  // table, the page's own entry kept on top.
  step = 'back at a table';
  await fay.page.bringToFront();
  check(await fay.page.evaluate(() => history.state?.quorvane === 'round'), 'a round at a table keeps a history entry');
  await fay.page.evaluate(() => history.back());
  if (await until(fay.page, 'the back gesture at a table asks', () => document.getElementById('question').open
    && document.querySelector('#question [data-value]').textContent === 'Continue Game ?')) {
    await fay.page.click('#question button[data-answer="1"]');
    await until(fay.page, 'Ja keeps the table and the entry', () => history.state?.quorvane === 'round'
      && !document.getElementById('question').open && Module.page.online.state.connected);
  }
  step = 'two and two computers';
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
