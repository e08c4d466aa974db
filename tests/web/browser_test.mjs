// The page in Debian's Chromium, headless: it loads cleanly, and the menus,
// the mouse, a finger, the keys, the clock and the dialogs work on it. After
// every step the canvas must show exactly the table bitmap the wasm holds.
// Usage: node browser_test.mjs PAGE_DIR [SCREENSHOT_DIR]
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally, watchProblems } from './harness.mjs';
import * as T from './page_checks.mjs';

const [pageDir, shotDir = join(tmpdir(), 'quorvane-shots')] = process.argv.slice(2);

const { W, H, PilePos, fitting, grab, drop } = T;

let step = '';
const { check, failures } = tally(() => step);

const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const problems = [];
const requests = [];

try {
  const page = await browser.newPage();
  watchProblems(page, problems);
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  page.on('request', (r) => requests.push(r.url()));
  // Count the page's armed intervals, the ticks that fire while a dialog is
  // open, and animation-frame requests.
  await page.evaluateOnNewDocument(() => {
    const live = new Set();
    window.__t = { intervals: live, frames: 0, ticksInDialog: 0, contextMenus: [] };
    const set = window.setInterval, clear = window.clearInterval, frame = window.requestAnimationFrame;
    window.setInterval = (f, ms, ...a) => {
      const id = set(() => {
        if (document.querySelector('dialog[open]')) window.__t.ticksInDialog++;
        f(...a);
      }, ms);
      live.add(id);
      return id;
    };
    window.clearInterval = (id) => { live.delete(id); clear(id); };
    window.requestAnimationFrame = (f) => { window.__t.frames++; return frame(f); };
    window.addEventListener('contextmenu', (e) => window.__t.contextMenus.push(e.defaultPrevented));
  });
  // Touch on from the start: switching it later reloads the page. A ratio
  // changes with the viewport's size, as zoom changes both; headless
  // Chromium tells a page of a ratio alone only at its next resize.
  const viewport = (ratio) => page.setViewport({ width: 800 + Math.round(ratio * 4), height: 600,
    deviceScaleFactor: ratio, hasTouch: true });
  await viewport(1);

  // ---- helpers --------------------------------------------------------

  const shot = (name) => page.screenshot({ path: join(shotDir, `${name}.png`) });

  const probe = () => T.probe(page);
  const canvasMatches = (label) => T.canvasMatches(page, check, label);
  const tableToPage = (x, y) => T.tableToPage(page, x, y);

  async function mouseDrag(from, to, { release = null, steps = 6 } = {}) {
    const [ax, ay] = await tableToPage(from[0], from[1]);
    const [bx, by] = release ?? await tableToPage(to[0], to[1]);
    await page.mouse.move(ax, ay);
    await page.mouse.down();
    await page.mouse.move(bx, by, { steps });
    await page.mouse.up();
  }

  async function rightClick(x, y) {
    const [px, py] = await tableToPage(x, y);
    await page.mouse.click(px, py, { button: 'right' });
  }

  const openDialog = () => page.evaluate(() => document.querySelector('dialog[open]')?.id ?? null);
  const intervals = () => page.evaluate(() => window.__t.intervals.size);

  const layACard = (dragWith, turn) => T.layACard(page, check, dragWith, turn);

  async function menuTexts() {
    return page.evaluate(() => Array.from(document.querySelectorAll('#menubar .menu')).map((m) => ({
      title: m.firstChild.textContent,
      access: m.firstChild.querySelector('u')?.textContent,
      disabled: m.classList.contains('disabled'),
      items: Array.from(m.querySelectorAll('.item')).map((i) => ({
        caption: i.querySelector('.caption').textContent, access: i.querySelector('u')?.textContent,
        keys: i.querySelector('.keys').textContent, tick: i.querySelector('.tick').textContent,
        disabled: i.classList.contains('disabled') })),
    })));
  }

  async function clickMenu(title, caption) {
    await page.evaluate((title, caption) => {
      const menu = Array.from(document.querySelectorAll('#menubar .menu')).find((m) => m.firstChild.textContent === title);
      const r = menu.firstChild.getBoundingClientRect();
      window.__menuTarget = [r.left + r.width / 2, r.top + r.height / 2];
    }, title, caption);
    const [mx, my] = await page.evaluate(() => window.__menuTarget);
    await page.mouse.click(mx, my);
    const item = await page.evaluate((title, caption) => {
      const menu = Array.from(document.querySelectorAll('#menubar .menu')).find((m) => m.firstChild.textContent === title);
      if (!menu.classList.contains('open')) return null;
      const it = Array.from(menu.querySelectorAll('.item')).find((i) => i.querySelector('.caption').textContent === caption);
      const r = it.getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, title, caption);
    if (item) await page.mouse.click(item[0], item[1]);
    return item !== null;
  }

  // A dialog as the page shows it: caption, client size, frame centred over
  // the window, the default button focused, the value labels' texts. Under
  // a finger (this page has touch) its buttons are taller, and the client
  // area by as much.
  function sized(d, width, height) {
    const grown = d.buttons[0] - 25;
    return d.client[0] === width && d.client[1] - grown === height
      && (d.coarse ? d.buttons.every((h) => h >= 40) : grown === 0);
  }

  async function dialogState(id) {
    return page.evaluate((id) => {
      const d = document.getElementById(id);
      const c = d.querySelector('.client').getBoundingClientRect();
      const f = d.getBoundingClientRect();
      const w = document.getElementById('window').getBoundingClientRect();
      return {
        open: d.open, caption: d.querySelector('.title').textContent,
        client: [c.width, c.height],
        buttons: Array.from(d.querySelectorAll('button')).map((b) => b.getBoundingClientRect().height),
        coarse: matchMedia('(pointer: coarse)').matches,
        offCentre: [Math.abs(f.left + f.width / 2 - (w.left + w.width / 2)), Math.abs(f.top + f.height / 2 - (w.top + w.height / 2))],
        focused: document.activeElement.textContent.trim(),
        values: Array.from(d.querySelectorAll('[data-value]')).map((v) => v.textContent),
        text: d.querySelector('.client').innerText,
      };
    }, id);
  }

  // ---- load -----------------------------------------------------------

  step = 'load';
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  // Polled on a timer: polling by animation frames would count as the page's.
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0, { polling: 50 });
  check(await page.title() === 'Quorvane for Windows', 'document title');
  const bare = await canvasMatches('bare table');
  check(bare.width === W && bare.cssWidth === W, `canvas ${bare.width} px, ${bare.cssWidth} CSS px at ratio 1`);
  await shot('01-loaded');

  const levels = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '10'];
  const expectedMenus = [
    { title: 'Game', access: 'G', items: [['New Game', 'N', 'F2'], ['Stop Game', 'S', 'Strg+F2'], ['Exit', 'x', '']] },
    { title: 'CPU Level', access: 'C', items: levels.map((l, i) => [l, i === 9 ? '0' : l, `Strg+${(i + 1) % 10}`]) },
    { title: 'Help', access: 'H', items: [['About', 'A', '']] },
  ];
  let menus = await menuTexts();
  check(menus.length === 3, 'three menus');
  expectedMenus.forEach((want, m) => {
    const got = menus[m];
    check(got && got.title === want.title && got.access === want.access && !got.disabled, `menu ${want.title}`);
    want.items.forEach(([caption, access, keys], i) => {
      const it = got?.items[i];
      check(it && it.caption === caption && it.access === access && it.keys === keys,
        `item ${caption}: ${JSON.stringify(it)}`);
    });
  });
  check(menus[0].items[1].disabled && !menus[0].items[0].disabled, 'Stop Game greyed, New Game not, at start');
  check(menus[1].items.every((it, i) => (it.tick !== '') === (i === 0)), 'level 1 alone ticked at start');
  check(await intervals() === 0, 'no clock before a game');

  // ---- About: modal, Esc keeps it, Enter closes it -------------------

  step = 'about';
  check(await clickMenu('Help', 'About'), 'Help menu opens');
  check(await openDialog() === 'about', 'About opens from the Help menu');
  let d = await dialogState('about');
  check(d.caption === 'About' && sized(d, 272, 105), `About: ${JSON.stringify(d)}`);
  check(d.offCentre[0] <= 1 && d.offCentre[1] <= 1, `About centred over the window: ${d.offCentre}`);
  check(d.focused === 'OK' && /Quorvane for Windows/.test(d.text) && /V 1\.0/.test(d.text), 'About texts, OK focused');
  await shot('02-about');
  await page.keyboard.press('Escape');
  await page.keyboard.press('Escape');
  await page.keyboard.press('F2');  // nothing behind a dialog takes input
  check(await openDialog() === 'about', 'Esc leaves About open');
  await page.keyboard.press('Enter');
  check(await openDialog() === null, 'Enter closes About');
  check((await probe()).running === 0, 'F2 pressed behind About dealt nothing');

  // ---- levels from the menu and the keys -----------------------------

  step = 'levels';
  await clickMenu('CPU Level', '3');
  check((await probe()).slowness === 8, 'the menu sets level 3');
  // The access keys: Alt+C opens CPU Level, 5 chooses its "&5".
  await page.keyboard.down('Alt');
  await page.keyboard.press('c');
  await page.keyboard.up('Alt');
  check(await page.evaluate(() => document.querySelector('#menubar .menu.open')?.firstChild.textContent) === 'CPU Level',
    'Alt+C opens the CPU Level menu');
  await page.keyboard.press('5');
  check((await probe()).slowness === 6 && await page.evaluate(() => !document.querySelector('#menubar .menu.open')),
    'its access key 5 sets level 5 and closes the menu');
  await page.keyboard.down('Control');
  await page.keyboard.press('1');
  await page.keyboard.up('Control');
  menus = await menuTexts();
  check((await probe()).slowness === 10 && menus[1].items[0].tick && !menus[1].items[2].tick,
    'Ctrl+1 sets level 1 and moves the tick');

  // ---- F2 deals -------------------------------------------------------

  step = 'deal';
  await page.keyboard.press('F2');
  let s = await probe();
  check(s.running === 1 && s.clock === 1, 'F2 deals a round');
  check(await intervals() === 1, 'one clock while a round runs');
  menus = await menuTexts();
  check(menus[0].items[0].disabled && !menus[0].items[1].disabled && menus[1].disabled && menus[2].disabled,
    'the menus in their playing state');
  await canvasMatches('dealt');
  await shot('03-dealt');

  // ---- the right button turns the stock, with no context menu ------

  // A turn moves the stock's position; the card shown may by chance be the
  // same after a reshuffle.
  step = 'stock';
  let before = (await probe()).stockPos;
  await rightClick(300, 250);
  s = await probe();
  check(s.stockPos !== before, 'the right button turned the stock');
  const menusSeen = await page.evaluate(() => window.__t.contextMenus);
  check(menusSeen.length > 0 && menusSeen.every((p) => p), 'the context menu is suppressed over the table');
  await canvasMatches('stock turned');

  // ---- a card dragged onto its pile is taken ------------------------

  step = 'drag lands';
  let move = await layACard(mouseDrag, () => rightClick(30, 40));
  if (move) {
    await canvasMatches('after a drag that lands');
    await shot('04-landed');
  }

  // ---- a wrong card bounces back -------------------------------------

  step = 'drag bounces';
  const wrong = fitting(s = await probe(), false);
  check(wrong !== null, 'a card that fits nowhere');
  if (wrong) {
    const [ax, ay] = await tableToPage(...grab(wrong.slot));
    await page.mouse.move(ax, ay);
    await page.mouse.down();
    const [bx, by] = await tableToPage(...drop(PilePos[16]));
    await page.mouse.move(bx, by, { steps: 5 });
    await canvasMatches('card held over a pile');
    await shot('05-held');
    await page.mouse.up();
    s = await probe();
    check(s.offered[wrong.slot] === wrong.card && s.dragging === 0, 'the wrong card went back');
    await canvasMatches('after a bounce');

    // Released outside the canvas, even outside the page's window: the
    // pointer is captured, so the release still ends the drag.
    await mouseDrag(grab(wrong.slot), null, { release: [3, 597] });
    s = await probe();
    check(s.offered[wrong.slot] === wrong.card && s.dragging === 0, 'a release outside the canvas ends the drag');
    await canvasMatches('after a release outside');
  }

  // ---- a finger: a tap on the stock turns it, a drag plays -----------

  step = 'touch';
  before = (await probe()).stockPos;
  const [tx, ty] = await tableToPage(30, 40);
  await page.touchscreen.tap(tx, ty);
  s = await probe();
  check(s.stockPos !== before && s.dragging === 0, 'a tap on the stock turns it');
  await canvasMatches('after a tap');
  const [ux, uy] = await tableToPage(...grab(4));
  await page.touchscreen.tap(ux, uy);
  check((await probe()).stockPos === s.stockPos, 'a tap on a row card does not turn the stock');
  const fingerDrag = async (from, to) => {
    const [ax, ay] = await tableToPage(...from);
    const [bx, by] = await tableToPage(...to);
    await page.touchscreen.touchStart(ax, ay);
    for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(ax + (bx - ax) * i / 6, ay + (by - ay) * i / 6);
    await page.touchscreen.touchEnd();
  };
  if (await layACard(fingerDrag, () => page.touchscreen.tap(tx, ty))) await canvasMatches('after a finger drag');

  // ---- Ctrl+F2 stops; no clock, no frames ---------------------------

  step = 'stop';
  await page.keyboard.down('Control');
  await page.keyboard.press('F2');
  await page.keyboard.up('Control');
  s = await probe();
  check(s.running === 0 && s.clock === 0 && await intervals() === 0, 'Ctrl+F2 stops the round and the clock');
  await canvasMatches('stopped');
  menus = await menuTexts();
  check(!menus[0].items[0].disabled && menus[0].items[1].disabled && !menus[1].disabled, 'idle menus after Stop');
  check(await page.evaluate(() => window.__t.frames) === 0, 'no animation frames were asked for');

  // ---- crisp at other device pixel ratios ----------------------------

  step = 'scale';
  // A whole scale below a ratio of 2 (1.5 x 806 CSS px is too narrow for
  // two), the width filled from 2 up.
  for (const [ratio, k] of [[2, null], [1.5, 1], [1.25, 1], [3, null], [1, 1]]) {
    await viewport(ratio);
    await T.fitted(page, ratio, check, `ratio ${ratio}`);
    const f = await T.fitCheck(page, check, `ratio ${ratio}`);
    await canvasMatches(`ratio ${ratio}`);
    if (k) check(f.k === k, `ratio ${ratio}: ${f.k} device pixels per table pixel (want ${k})`);
    if (ratio === 2) await shot('06-ratio-2');
  }

  // ---- a round at level 10 to its end --------------------------------

  step = 'round end';
  await page.keyboard.down('Control');
  await page.keyboard.press('0');
  await page.keyboard.up('Control');
  check((await probe()).slowness === 1, 'Ctrl+0 sets level 10');
  await page.keyboard.press('F2');
  // The human plays what fits and turns the stock otherwise, as fast as
  // the mouse goes, until a Results dialog opens.
  const deadline = Date.now() + 150000;
  while (await openDialog() === null && Date.now() < deadline) {
    s = await probe();
    if (!s) break;
    move = s.running ? fitting(s) : null;
    if (move) await mouseDrag(grab(move.slot), drop(move.target), { steps: 2 });
    else await rightClick(30, 40);
  }
  check(await openDialog() === 'results', 'the round ended with Results');
  d = await dialogState('results');
  check(d.caption === 'Results' && sized(d, 430, 344), `Results: ${JSON.stringify(d)}`);
  check(d.offCentre[0] <= 1 && d.offCentre[1] <= 1, `Results centred: ${d.offCentre}`);
  check(d.focused === 'Continue', 'Continue has the focus');
  check(/^[1-4]$/.test(d.values[0]) && d.values.slice(1).every((v) => /^: -?\d+$/.test(v)) && d.values.length === 17,
    `Results values: ${d.values}`);
  check(['Player', 'has Quorvane', 'Human', 'CPU 1', 'CPU 2', 'CPU 3', 'Total Points'].every((t) => d.text.includes(t)),
    'Results texts');
  // While it is open the table shows its bare background, and ticks do nothing.
  const during = await page.evaluate(() => {
    const c = document.getElementById('table');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.slice(0, 4 * 612 * 80));
  });
  const ticked = await page.waitForFunction(() => window.__t.ticksInDialog >= 2, { timeout: 60000, polling: 50 })
    .then(() => true, () => false);
  check(ticked, 'the clock ticked while the dialog was open');
  const after = await page.evaluate(() => {
    const c = document.getElementById('table');
    return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.slice(0, 4 * 612 * 80));
  });
  check(during.every((v, i) => v === after[i]), 'ticks during the dialog changed nothing');
  await shot('07-results');
  // A ratio that changes under a dialog is taken up once the game can be
  // called again.
  await viewport(2);
  await page.keyboard.press('Escape');
  check(await openDialog() === 'results', 'Esc leaves Results open');
  await page.keyboard.press('Enter');
  check(await openDialog() === 'question', 'then the question');
  d = await dialogState('question');
  check(d.caption === 'Bestätigen' && d.values[0] === 'Continue Game ?' && d.focused === 'Ja',
    `the question: ${JSON.stringify(d)}`);
  await shot('08-question');
  await page.keyboard.press('Enter');
  check(await openDialog() === null, 'Yes closes the question');
  s = await probe();
  check(s.running === 1 && s.rounds === 1 && await intervals() === 1, 'Yes deals the next round');
  await canvasMatches('next round');
  const next = await T.fitCheck(page, check, 'the ratio changed under the dialogs, after them');
  check(next.ratio === 2, `the ratio changed under the dialogs is taken up after them: ${next.ratio}`);
  await shot('09-next-round');
  await viewport(1);
  await page.waitForFunction(() => document.getElementById('table').width === 612, { polling: 50 });

  // ---- the Score dialog: a game to 100 is a dozen rounds, so the page
  // shows it here with sample texts the way the game hands them over.

  step = 'score';
  await page.keyboard.down('Control');
  await page.keyboard.press('F2');
  await page.keyboard.up('Control');
  await page.evaluate(() => {
    window.__closed = false;
    Module.page.showDialog('score', [': 1504', ': -400', ': 0', ': 12'], 40, 40, () => { window.__closed = true; });
  });
  d = await dialogState('score');
  check(d.caption === 'Score' && sized(d, 251, 182) && d.focused === 'OK',
    `Score: ${JSON.stringify(d)}`);
  check(d.values.join('|') === ': 1504|: -400|: 0|: 12', 'Score values');
  await shot('10-score');
  await page.keyboard.press('Escape');
  check(await openDialog() === 'score', 'Esc leaves Score open');
  await page.keyboard.press('Enter');
  check(await openDialog() === null && await page.evaluate(() => window.__closed), 'Enter closes Score');

  // ---- the question's Esc is No --------------------------------------

  step = 'question esc';
  await page.evaluate(() => {
    window.__answer = null;
    Module.page.showDialog('question', ['Continue Game ?'], -1, -1, (yes) => { window.__answer = yes; });
  });
  await page.keyboard.press('Escape');
  check(await page.evaluate(() => window.__answer) === false, 'Esc answers No to the question');

  // ---- Exit ------------------------------------------------------------

  step = 'exit';
  await page.keyboard.press('F2');
  await clickMenu('Game', 'Exit');
  const ended = await page.evaluate(() => ({
    ended: document.body.classList.contains('ended'),
    tableShown: document.getElementById('table').getBoundingClientRect().width > 0,
    keysShown: getComputedStyle(document.getElementById('keys')).display !== 'none',
  }));
  check(ended.ended && !ended.tableShown && await intervals() === 0, 'Exit ends the game and its clock');
  check(!ended.keysShown, 'the line of keys stayed after Exit');
  await shot('11-exit');

  // ---- nothing else loaded, nothing stored ---------------------------

  step = 'network and storage';
  const stored = await page.evaluate(async () => ({
    local: localStorage.length, session: sessionStorage.length, cookie: document.cookie,
    databases: (await indexedDB.databases()).length, caches: await caches.keys(),
  }));
  // At most the service worker's one cache of the page's files (load_test.mjs looks into it).
  check(stored.local === 0 && stored.session === 0 && stored.cookie === '' && stored.databases === 0
    && stored.caches.every((c) => /^quorvane-[0-9a-f]{16}$/.test(c)) && stored.caches.length <= 1,
    `storage used: ${JSON.stringify(stored)}`);
  const files = new Set(requests.map((u) => (u.startsWith(site.url) ? u.slice(site.url.length) : u)));
  const pageFiles = ['/', '/load.js', '/quorvane.js', '/quorvane.wasm', '/manifest.json', '/icon-192.png',
    '/icon-512.png', '/worker.js'];
  check([...files].every((f) => pageFiles.includes(f) || f.startsWith('data:')), `requests: ${[...files]}`);
  check(problems.length === 0, `console errors: ${problems.join('; ')}`);
} finally {
  await close();
}

finish(failures(), `all checks passed; screenshots in ${shotDir}`);
