// The page on phones, a tablet, zoomed and large desktop windows, in
// Debian's Chromium, headless: at each viewport the whole window fits with
// the table at its scale and on whole device pixels, a game is started from
// the menus and played by finger or mouse, and the canvas (and the screen)
// shows exactly the table bitmap the wasm holds. Also a phone turned
// mid-round, the dialogs on phones, the highest ratios, and the back button
// and Ctrl+1 during a round.
// Usage: node screens_test.mjs PAGE_DIR [SCREENSHOT_DIR]
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally } from './harness.mjs';
import * as T from './page_checks.mjs';

const [pageDir, shotDir = join(tmpdir(), 'quorvane-screens')] = process.argv.slice(2);

let step = '';
const { check, failures } = tally(() => step);

// The viewports in CSS pixels; touch ones are phones and tablets (a coarse
// pointer, the page's meta viewport honoured).
const Screens = [
  { name: 'phone-390x844', width: 390, height: 844, ratio: 3, touch: true },
  { name: 'phone-360x640', width: 360, height: 640, ratio: 2, touch: true },
  { name: 'phone-844x390', width: 844, height: 390, ratio: 3, touch: true },
  { name: 'tablet-768x1024', width: 768, height: 1024, ratio: 2, touch: true },
  { name: 'zoomed-853x423', width: 853, height: 423, ratio: 1.5, touch: false },
  { name: 'desktop-1920x1040', width: 1920, height: 1040, ratio: 1, touch: false },
  { name: 'small-320x320', width: 320, height: 320, ratio: 1, touch: false },
];
// A 1366 x 700 window at the zooms that used to split the table.
const Zooms = [1.1, 1.25, 1.75, 2.5];

const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const fits = [];

// The screen itself, from a screenshot: the canvas's device pixels must
// reach it unresampled, with no column or row doubled or lost. During a
// round a computer may move between the screenshot and the reading of the
// canvas: then it is taken again.
async function screenMatches(page, label) {
  let r;
  for (let attempt = 0; attempt < 5; attempt++) {
    await page.evaluate(() => {
      const c = document.getElementById('table');
      window.__shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    });
    const png = await page.screenshot({ encoding: 'base64' });
    r = await page.evaluate(async (png) => {
      const img = new Image();
      img.src = `data:image/png;base64,${png}`;
      await img.decode();
      const c = document.getElementById('table');
      const b = c.getBoundingClientRect();
      const shot = new OffscreenCanvas(c.width, c.height).getContext('2d');
      shot.drawImage(img, -Math.round(b.left * devicePixelRatio), -Math.round(b.top * devicePixelRatio));
      const got = shot.getImageData(0, 0, c.width, c.height).data;
      const want = window.__shown;
      const now = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      if (now.some((v, i) => v !== want[i])) return null;
      let bad = 0, first = null;
      for (let i = 0; i < want.length; i += 4) {
        if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
          if (!bad) first = [(i / 4) % c.width, Math.floor(i / 4 / c.width)];
          bad++;
        }
      }
      return { bad, first };
    }, png);
    if (r) break;
  }
  check(r !== null, `${label}: the table kept changing under the screenshot`);
  if (r) check(r.bad === 0, `${label}: ${r.bad} screen pixels differ from the canvas, first at ${r.first}`);
}

async function open(screen) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => check(false, `page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') check(false, `console: ${m.text()}`); });
  await page.setViewport({ width: screen.width, height: screen.height, deviceScaleFactor: screen.ratio,
    isMobile: screen.touch, hasTouch: screen.touch });
  // Somewhere to go back to, for the back button.
  await page.goto('about:blank');
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0);
  await T.fitted(page, screen.ratio, check, 'load');
  return page;
}

// Helpers on one page, by finger where it has touch, else by mouse.
function hands(page, touch) {
  const at = (x, y) => T.tableToPage(page, x, y);
  const tap = async (x, y) => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y));
  return {
    tap,
    // A press in the title box left of its word.
    async openMenu(title) {
      const p = await page.evaluate((title) => {
        const m = Array.from(document.querySelectorAll('#menubar .menu')).find((e) => e.firstChild.textContent === title);
        const r = m.getBoundingClientRect(), word = m.firstChild.getBoundingClientRect();
        return [(r.left + word.left) / 2, r.top + r.height / 2];
      }, title);
      await tap(p[0], p[1]);
      return page.evaluate(() => document.querySelector('#menubar .menu.open')?.firstChild.textContent ?? null);
    },
    async choose(caption) {
      const p = await page.evaluate((caption) => {
        const it = Array.from(document.querySelectorAll('#menubar .menu.open .item'))
          .find((i) => i.querySelector('.caption').textContent === caption);
        const r = it?.getBoundingClientRect();
        return r ? [r.left + r.width / 2, r.top + r.height / 2] : null;
      }, caption);
      check(p !== null, `the item ${caption} is shown`);
      if (p) await tap(p[0], p[1]);
    },
    async turn() {
      const [x, y] = await at(30, 40);
      if (touch) await page.touchscreen.tap(x, y);
      else await page.mouse.click(x, y, { button: 'right' });
    },
    async drag(from, to) {
      const [ax, ay] = await at(...from);
      const [bx, by] = await at(...to);
      if (!touch) {
        await page.mouse.move(ax, ay);
        await page.mouse.down();
        await page.mouse.move(bx, by, { steps: 6 });
        return page.mouse.up();
      }
      await page.touchscreen.touchStart(ax, ay);
      for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(ax + (bx - ax) * i / 6, ay + (by - ay) * i / 6);
      await page.touchscreen.touchEnd();
    },
  };
}

// Every menu title and item, and the open drop-down, inside the viewport;
// under a finger each at least 40 CSS px tall.
async function menusFit(page, touch, label) {
  const m = await page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    return { vw: document.documentElement.clientWidth, vh: document.documentElement.clientHeight,
      titles: Array.from(document.querySelectorAll('#menubar .menu')).map(box),
      items: Array.from(document.querySelectorAll('#menubar .menu.open .item')).map(box) };
  });
  const all = m.titles.concat(m.items);
  check(m.items.length > 0, `${label}: a menu is open`);
  check(all.every(([l, t, r, b]) => l >= 0 && t >= 0 && r <= m.vw && b <= m.vh), `${label}: a menu reaches out of the viewport`);
  if (touch) check(all.every(([, t, , b]) => b - t >= 40), `${label}: titles and items under 40 CSS px tall`);
}

// The open dialog: inside the viewport, and under a finger its buttons at
// least 40 CSS px tall. Its default button is pressed to close it.
async function dialogFits(page, h, touch, name) {
  const d = await page.evaluate(() => {
    const d = document.querySelector('dialog[open]');
    const r = d.getBoundingClientRect();
    const b = d.querySelector('button.default').getBoundingClientRect();
    return { id: d.id, box: [r.left, r.top, r.right, r.bottom], vw: document.documentElement.clientWidth,
      vh: document.documentElement.clientHeight, button: [b.left + b.width / 2, b.top + b.height / 2],
      heights: Array.from(d.querySelectorAll('button')).map((e) => e.getBoundingClientRect().height) };
  });
  const [l, t, r, b] = d.box;
  check(l >= 0 && t >= 0 && r <= d.vw + 0.01 && b <= d.vh + 0.01, `${d.id}: ${d.box} outside ${d.vw} x ${d.vh}`);
  if (touch) check(d.heights.every((x) => x >= 40), `${d.id}: buttons ${d.heights} CSS px tall`);
  await page.screenshot({ path: join(shotDir, `${name}.png`) });
  await h.tap(...d.button);
  check(await page.evaluate(() => !document.querySelector('dialog[open]')), `${d.id}: a tap on its button closes it`);
}

try {
  for (const screen of Screens) {
    step = screen.name;
    const page = await open(screen);
    const h = hands(page, screen.touch);
    const shot = (what) => page.screenshot({ path: join(shotDir, `${screen.name}-${what}.png`) });
    const f = await T.fitCheck(page, check, 'loaded');
    fits.push({ screen: screen.name, ratio: screen.ratio, k: f.k, css: [f.cssW, f.cssH] });
    await T.canvasMatches(page, check, 'loaded');
    await screenMatches(page, 'loaded');
    await shot('1-loaded');

    // A tap outside an open menu closes it and reaches nothing else.
    check(await h.openMenu('CPU Level') === 'CPU Level', 'the CPU Level title box opens its menu');
    await menusFit(page, screen.touch, 'CPU Level');
    await shot('2-menu');
    const [ox, oy] = await T.tableToPage(page, 300, 250);
    await h.tap(ox, oy);
    check(await page.evaluate(() => !document.querySelector('#menubar .menu.open')), 'a tap outside closes the menu');

    check(await h.openMenu('Game') === 'Game', 'the Game title box opens its menu');
    await menusFit(page, screen.touch, 'Game');
    await h.choose('New Game');
    let s = await T.probe(page);
    check(s.running === 1, 'New Game from the menu deals');
    await T.fitCheck(page, check, 'dealt');
    await T.canvasMatches(page, check, 'dealt');
    await screenMatches(page, 'dealt');
    await shot('3-dealt');

    const before = s.stockPos;
    await h.turn();
    check((await T.probe(page)).stockPos !== before, `a ${screen.touch ? 'tap on' : 'right click on'} the stock turns it`);
    if (await T.layACard(page, check, h.drag, h.turn)) await T.canvasMatches(page, check, 'after a drag');

    if (screen.name === 'phone-390x844') {
      // Turned mid-round: fitted anew, and the round goes on.
      step = `${screen.name} turned`;
      await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await T.fitted(page, 3, check, 'turned');
      await T.fitCheck(page, check, 'turned');
      const ticks = (await T.probe(page)).ticks;
      await T.sleep(600);
      s = await T.probe(page);
      check(s.running === 1 && s.ticks > ticks, `the round goes on after the turn: ${JSON.stringify(s)}`);
      await h.turn();
      check((await T.probe(page)).stockPos !== s.stockPos, 'a tap on the stock turns it after the turn');
      await T.canvasMatches(page, check, 'turned');
      await screenMatches(page, 'turned');
      await page.screenshot({ path: join(shotDir, `${screen.name}-4-turned.png`) });
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      await T.fitted(page, 3, check, 'turned back');
      await T.fitCheck(page, check, 'turned back');
      await T.canvasMatches(page, check, 'turned back');
    }

    if (screen.touch && screen.width < 900) {
      // Every dialog on a phone: About from its menu, the others as the
      // game hands them over.
      step = `${screen.name} dialogs`;
      await page.keyboard.down('Control');
      await page.keyboard.press('F2');
      await page.keyboard.up('Control');
      check(await h.openMenu('Help') === 'Help', 'the Help menu opens');
      await h.choose('About');
      await dialogFits(page, h, true, `${screen.name}-5-about`);
      const values = ['2'].concat(...[0, 1, 2, 3].map((i) => [`: ${i * 9}`, `: ${i}`, `: ${i * 7}`, `: ${i * 70}`]));
      if (screen.name === 'phone-390x844') {
        // Turned with a dialog open: the dialog stays inside the screen, and
        // the table fits again once it closes.
        await page.evaluate((texts) => Module.page.showDialog('results', texts, -1, -1, () => {}), values);
        await page.setViewport({ width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        await page.waitForFunction(() => {
          const r = document.querySelector('dialog[open]').getBoundingClientRect();
          return innerWidth === 844 && r.right <= innerWidth + 0.01 && r.bottom <= innerHeight + 0.01;
        }, { polling: 50, timeout: 60000 }).catch(() => check(false, 'the dialog was not placed anew in the turned screen'));
        await dialogFits(page, h, true, `${screen.name}-6-results-turned`);
        await T.fitted(page, 3, check, 'turned under a dialog');
        await T.fitCheck(page, check, 'turned under a dialog, after it');
        await T.canvasMatches(page, check, 'turned under a dialog, after it');
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        await T.fitted(page, 3, check, 'turned back');
      }
      for (const [name, texts] of [['results', values], ['question', ['Continue Game ?']],
        ['score', [': 104', ': -20', ': 0', ': 77']]]) {
        await page.evaluate((name, texts) => Module.page.showDialog(name, texts, -1, -1, () => {}), name, texts);
        await dialogFits(page, h, true, `${screen.name}-6-${name}`);
      }
    }

    if (screen.name === 'desktop-1920x1040') {
      // The back button over the table during a round: a held card is
      // dropped, as the middle button's release drops it, and the page
      // stays. Ctrl+1 and Ctrl+0 stay the game's, which ignores them.
      step = `${screen.name} stray input`;
      await page.evaluate(() => {
        window.__keys = [];
        window.addEventListener('keydown', (e) => window.__keys.push([e.key, e.defaultPrevented]));
      });
      const url = page.url();
      s = await T.probe(page);
      const card = T.fitting(s, false) ?? T.fitting(s);
      const [gx, gy] = await T.tableToPage(page, ...T.grab(card.slot));
      await page.mouse.move(gx, gy);
      await page.mouse.down();
      await page.mouse.move(gx + 40, gy + 200, { steps: 4 });
      check((await T.probe(page)).dragging === 1, 'a card held');
      await page.mouse.down({ button: 'back' });
      await page.mouse.up({ button: 'back' });
      await page.mouse.up();
      await page.mouse.click(gx, gy + 300, { button: 'forward' });
      await T.sleep(500);
      check(page.url() === url && await page.evaluate(() => Array.isArray(window.__keys)),
        `the back and forward buttons left the page: ${page.url()}`);
      s = await T.probe(page);
      check(s.dragging === 0 && s.offered[card.slot] === card.card, `the back button's release dropped the card: ${JSON.stringify(s)}`);
      for (const key of ['1', '0']) {
        await page.keyboard.down('Control');
        await page.keyboard.press(key);
        await page.keyboard.up('Control');
      }
      s = await T.probe(page);
      check(s.running === 1 && s.slowness === 10, `Ctrl+1, Ctrl+0 left the round and its level alone: ${JSON.stringify(s)}`);
      await page.keyboard.down('Control');
      await page.keyboard.press('F2');
      await page.keyboard.up('Control');
      // While no round runs a key the game does not use is the browser's.
      await page.keyboard.down('Control');
      await page.keyboard.press('F2');
      await page.keyboard.up('Control');
      const keys = await page.evaluate(() => window.__keys.filter(([k]) => k !== 'Control'));
      check(JSON.stringify(keys) === JSON.stringify([['1', true], ['0', true], ['F2', true], ['F2', false]]),
        `keys kept from the browser: ${JSON.stringify(keys)}`);
    }
    await page.close();
  }

  // The zooms where a canvas off the device pixel grid split the table.
  for (const ratio of Zooms) {
    step = `zoom ${Math.round(ratio * 100)} %`;
    const page = await open({ width: Math.round(1366 / ratio), height: Math.round(700 / ratio), ratio, touch: false });
    const f = await T.fitCheck(page, check, 'loaded');
    fits.push({ screen: `1366x700 at ${Math.round(ratio * 100)} %`, ratio, k: f.k, css: [f.cssW, f.cssH] });
    await T.canvasMatches(page, check, 'loaded');
    await screenMatches(page, 'loaded');
    await page.close();
  }

  // Ratios above the largest scale: the canvas holds 8 device pixels per
  // table pixel, all of the table, and the pointer still lands.
  for (const ratio of [9, 10]) {
    step = `ratio ${ratio}`;
    const page = await open({ width: 640, height: 420, ratio, touch: false });
    const f = await T.fitCheck(page, check, 'loaded');
    fits.push({ screen: `640x420 at ratio ${ratio}`, ratio, k: f.k, css: [f.cssW, f.cssH] });
    await page.keyboard.press('F2');
    const h = hands(page, false);
    await T.canvasMatches(page, check, 'dealt');
    if (await T.layACard(page, check, h.drag, h.turn)) await T.canvasMatches(page, check, 'after a drag');
    await page.close();
  }
} finally {
  await close();
}

for (const f of fits) {
  console.log(`${f.screen.padEnd(22)} ratio ${String(f.ratio).padEnd(5)} ${f.k.toFixed(3)} device px per table px, `
    + `table ${f.css[0].toFixed(1)} x ${f.css[1].toFixed(1)} CSS px`);
}
finish(failures(), `all checks passed; screenshots in ${shotDir}`);
