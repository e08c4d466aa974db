// The page's colour-marks switch in Debian's Chromium: it sits beside the
// window without moving it, ?marks=1 starts with it on, switching it with a
// card in hand keeps the canvas equal to the table bitmap and the card in
// hand, a dialog keeps it from the game, and nothing of it is kept.
// Usage: node marks_test.mjs PAGE_DIR [SCREENSHOT_DIR]
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally, watchProblems } from './harness.mjs';
import * as T from './page_checks.mjs';

const [pageDir, shotDir = join(tmpdir(), 'quorvane-shots')] = process.argv.slice(2);

let step = '';
const { check, failures } = tally(() => step);

const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const problems = [];

try {
  const page = await browser.newPage();
  // The page asks before leaving a round (touch_test.mjs); this test's
  // navigations mean it.
  page.on('dialog', (d) => d.accept());
  watchProblems(page, problems);
  const probe = () => T.probe(page);
  const canvasMatches = (label) => T.canvasMatches(page, check, label);
  const shot = (name) => page.screenshot({ path: join(shotDir, `${name}.png`) });
  const box = () => page.evaluate(() => document.querySelector('#marks input').checked);
  const flip = () => page.evaluate(() => document.querySelector('#marks input').click());
  const table = () => page.evaluate(() => {
    const p = Module._qv_table_rgba();
    return Array.from(HEAPU8.slice(p, p + 612 * 413 * 4));
  });
  async function load(query) {
    await page.goto(`${site.url}/${query}`, { waitUntil: 'load' });
    await page.waitForFunction(() => document.getElementById('menubar').children.length > 0, { timeout: 60000 });
  }
  async function dealt() {
    await page.keyboard.press('F2');
    await page.waitForFunction(() => JSON.parse(UTF8ToString(Module._qv_probe())).running === 1, { timeout: 60000 });
  }

  step = 'placed';
  const rects = () => page.evaluate(() => {
    const rect = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const root = document.documentElement;
    const m = document.getElementById('marks');
    const keys = document.getElementById('keys');
    return { window: rect(document.getElementById('window')), canvas: rect(document.getElementById('table')),
      marks: rect(m), shown: getComputedStyle(m).visibility === 'visible', vw: root.clientWidth, vh: root.clientHeight,
      keys: keys && getComputedStyle(keys).visibility === 'visible' ? rect(keys) : null };
  });
  const overlap = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  // A wide screen, a phone held upright and on its side, a window the table
  // fills, and twice the device pixels.
  const sizes = [[800, 600, 1], [390, 844, 1], [844, 390, 1], [612, 433, 1], [640, 480, 2], [480, 700, 1],
    [560, 420, 1]];
  for (const [width, height, ratio] of sizes) {
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await load('');
    await T.fitted(page, ratio, check, `${width} x ${height}`);
    await T.sleep(100);  // the line of keys is placed once the canvas has its size
    const r = await rects();
    const label = `${width} x ${height} at ${ratio}`;
    check(r.shown && r.marks[0] >= 0 && r.marks[1] >= 0 && r.marks[2] <= r.vw && r.marks[3] <= r.vh,
      `${label}: the switch ${r.marks.map(Math.round)} is not shown inside the viewport`);
    check(!overlap(r.marks, r.canvas), `${label}: the switch ${r.marks.map(Math.round)} covers the table ${r.canvas}`);
    check(!r.keys || !overlap(r.marks, r.keys), `${label}: the switch ${r.marks.map(Math.round)} covers the keys ${r.keys}`);
    await shot(`marks-switch-${width}x${height}-${ratio}`);
    // The window is placed as if the switch were not there.
    await page.evaluate(() => {
      document.getElementById('marks').style.display = 'none';
      window.dispatchEvent(new Event('resize'));
    });
    const without = await rects();
    check(JSON.stringify(without.window) === JSON.stringify(r.window),
      `${label}: the window moves with the switch: ${r.window} against ${without.window}`);
  }

  step = 'off by default';
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });
  await load('');
  check(!(await box()) && (await probe()).marks === 0, 'the page starts without colour marks');

  // The switch stays as it was while a dialog is open.
  step = 'dialog';
  await page.keyboard.down('Alt');
  await page.keyboard.press('h');
  await page.keyboard.up('Alt');
  await page.keyboard.press('Enter');
  await page.waitForSelector('dialog#about[open]', { timeout: 60000 });
  await flip();
  check(!(await box()), 'the switch changed under the About dialog');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => !document.querySelector('dialog[open]'), { timeout: 60000 });
  check((await probe()).marks === 0, 'the About dialog switched the marks on');

  step = 'switched with a card in hand';
  await dealt();
  const s = await probe();
  const slot = s.offered.findIndex((c) => c > 0);
  const [ax, ay] = await T.tableToPage(page, ...T.grab(slot));
  const [bx, by] = await T.tableToPage(page, 300, 200);
  await page.mouse.move(ax, ay);
  await page.mouse.down();
  await page.mouse.move(bx, by, { steps: 4 });
  const plain = await table();
  await flip();
  let p = await probe();
  check(p.marks === 1 && p.dragging === 1 && (await box()), `marks ${p.marks}, card in hand ${p.dragging}`);
  const marked = await table();
  check(marked.some((v, i) => v !== plain[i]), 'switching the marks on changed nothing on the table');
  await canvasMatches('marks on with a card in hand');
  await shot('marks-on-card-in-hand');
  await page.mouse.move(bx + 120, by - 40, { steps: 4 });
  await canvasMatches('the held card moved on over the marked table');
  await flip();
  p = await probe();
  check(p.marks === 0 && p.dragging === 1, `marks ${p.marks}, card in hand ${p.dragging} after switching off`);
  await canvasMatches('marks off with a card in hand');
  await page.mouse.move(ax, ay, { steps: 4 });
  await page.mouse.up();
  p = await probe();
  check(p.dragging === 0 && p.offered[slot] === s.offered[slot], 'the card did not go home');
  await canvasMatches('the card home');

  // A click on the switch leaves the table its keys; Tab and Space keep
  // the focus on the switch.
  step = 'keys after the switch';
  const ringShown = () => page.evaluate(() => getComputedStyle(document.getElementById('cursor')).display !== 'none');
  await page.click('#marks input');
  await page.keyboard.press('ArrowRight');
  check((await probe()).marks === 1 && (await ringShown()), 'after a click on the switch an arrow showed no cursor');
  await page.focus('#marks input');
  await page.keyboard.press(' ');
  const focused = await page.evaluate(() => document.activeElement === document.querySelector('#marks input'));
  check((await probe()).marks === 0 && focused, 'Space on the focused switch did not switch it and keep the focus');

  step = 'from the address';
  await load('?marks=1');
  check((await box()) && (await probe()).marks === 1, '?marks=1 did not start with colour marks');
  await dealt();
  await canvasMatches('dealt with colour marks');
  await shot('marks-dealt-1');
  await page.setViewport({ width: 1300, height: 900, deviceScaleFactor: 1 });
  await T.fitted(page, 1, check, 'scale 2');
  await canvasMatches('dealt with colour marks at scale 2');
  await shot('marks-dealt-2');

  step = 'kept nowhere';
  await flip();
  check((await probe()).marks === 0, 'switched off');
  await flip();
  await load('');
  const kept = await page.evaluate(() => [localStorage.length, sessionStorage.length, document.cookie]);
  check(!(await box()) && (await probe()).marks === 0, 'a reload without ?marks=1 kept the colour marks');
  check(kept[0] === 0 && kept[1] === 0 && kept[2] === '', `something was kept: ${JSON.stringify(kept)}`);
} catch (e) {
  check(false, e.stack);
} finally {
  await close();
}
step = 'console';
for (const p of problems) check(false, p);
finish(failures(), `all checks passed; screenshots in ${shotDir}`);
