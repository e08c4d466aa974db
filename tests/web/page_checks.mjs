// What the browser tests share: the table's places, the game's state and
// bitmap read from the wasm, the canvas compared with that bitmap, and a
// card laid by whatever drags it (mouse or finger).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

// The table's size, the human's five places (stock, reserve, rows 1 to 3)
// and the sixteen piles (PilePos[1..16]) by their top-left corners, from the
// game's own tables: web/game_tables.cpp writes them beside the tests' page,
// whose folder every browser test is given first.
const places = JSON.parse(readFileSync(join(process.argv[2], 'places.json'), 'utf8'));
export const W = places.width, H = places.height;
export const SlotList = places.slots;
export const PilePos = places.piles;

export const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// The game's state while no dialog is open; null while one is, which is
// how the tests see that one has opened.
export const probe = (page) => page.evaluate(() => (document.querySelector('dialog[open]') ? null
  : JSON.parse(UTF8ToString(Module._qv_probe()))));

// Canvas pixels against the table bitmap: canvas pixel (x, y) shows table
// pixel (x * W / width, y * H / height) rounded down, k x k blocks at a
// whole scale k.
export async function canvasMatches(page, check, label) {
  const r = await page.evaluate((W, H) => {
    if (document.querySelector('dialog[open]')) throw new Error('compare while a dialog is open');
    const p = Module._qv_table_rgba();
    const want = HEAPU8.slice(p, p + W * H * 4);
    const c = document.getElementById('table');
    const got = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let bad = 0, first = null;
    for (let y = 0; y < c.height; y++) {
      const ty = Math.floor(y * H / c.height);
      for (let x = 0; x < c.width; x++) {
        const g = (y * c.width + x) * 4, w = (ty * W + Math.floor(x * W / c.width)) * 4;
        if (got[g] !== want[w] || got[g + 1] !== want[w + 1] || got[g + 2] !== want[w + 2] || got[g + 3] !== 255) {
          if (!bad) first = [x, y, Array.from(got.slice(g, g + 4)), Array.from(want.slice(w, w + 4))];
          bad++;
        }
      }
    }
    return { k: c.width / W, bad, first, width: c.width, height: c.height, cssWidth: c.getBoundingClientRect().width };
  }, W, H);
  check(r.bad === 0, `${label}: ${r.bad} canvas pixels differ from the table, first ${JSON.stringify(r.first)}`);
  return r;
}

// The CSS position of a table pixel's centre.
export async function tableToPage(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById('table').getBoundingClientRect();
    return [b.left, b.top, b.width, b.height];
  });
  return [r[0] + (x + 0.5) * r[2] / W, r[1] + (y + 0.5) * r[3] / H];
}

// A card of the human's that fits, with where to drop it (a one anywhere
// in the middle, any other on the pile that takes it); null if none.
export function fitting(s, wantFit = true) {
  for (let i = 0; i < 5; i++) {
    const card = s.offered[i];
    if (!card) continue;
    const one = card % 10 === 1;
    const pile = one ? 0 : s.piles.lastIndexOf(card - 1) + 1;
    if ((one || pile > 0) === wantFit) return { slot: i, card, target: one ? PilePos[1] : PilePos[pile || 16] };
  }
  return null;
}

export const grab = (slot) => [SlotList[slot][0] + 20, SlotList[slot][1] + 30];
export const drop = (target) => [target[0] + 20, target[1] + 30];

// Turn the stock until a card fits, then drag it onto its pile; it must
// leave its place. The computers play on meanwhile and hold the same
// cards: a drop beaten to its pile by one of them is tried again. A stock
// pass shows only every third card, so the card that fits may stay hidden
// for several passes; and it may be that none of the human's can fit until
// the computers have started piles (the human's ones under the reserve), so
// after a few passes the turns wait for the clock.
export async function layACard(page, check, dragWith, turn) {
  for (let attempt = 0; attempt < 3; attempt++) {
    let move = null, s = null;
    for (let i = 0; i < 240 && !(move = fitting(s = await probe(page))); i++) {
      if (i >= 30) await sleep(250);
      await turn();
    }
    check(move !== null, `a card to lay, in ${JSON.stringify(s)}`);
    if (!move) return null;
    await dragWith(grab(move.slot), drop(move.target));
    const after = await probe(page);
    check(after.dragging === 0, 'no card held after the drop');
    if (after.offered[move.slot] !== move.card) return move;
    const pile = PilePos.indexOf(move.target);
    const beaten = move.card % 10 !== 1 && after.piles[pile - 1] !== move.card - 1;
    if (!beaten) break;
  }
  check(false, 'a card that fits was not taken');
  return null;
}

// Waits until the page has fitted itself to the viewport set last: the
// ratio taken up and the canvas holding the device pixels it covers. It
// polls on a timer: puppeteer's default polls by animation frames, which
// browser_test.mjs counts as the page's own.
export async function fitted(page, ratio, check, label) {
  await page.waitForFunction((ratio) => {
    const c = document.getElementById('table');
    const r = c.getBoundingClientRect();
    return Math.abs(devicePixelRatio - ratio) < 1e-6 && c.width === Math.min(Math.round(r.width * ratio), 8 * 612)
      && r.bottom <= document.documentElement.clientHeight && r.right <= document.documentElement.clientWidth;
  }, { timeout: 60000, polling: 50 }, ratio).catch(() => check(false, `${label}: the page did not fit itself to the viewport`));
}

// The window fitted to the viewport: all of it on screen, nothing to
// scroll or zoomed, the canvas on whole device pixels and holding the
// device pixels it covers (up to 8 per table pixel), and the table as
// large as its scale allows: below a ratio of 2 the largest whole number
// of device pixels per table pixel that fits, from 2 up at least 85 % of
// the limiting side.
export async function fitCheck(page, check, label) {
  const f = await page.evaluate(() => {
    const rect = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const root = document.documentElement, c = document.getElementById('table');
    return { ratio: devicePixelRatio, vw: root.clientWidth, vh: root.clientHeight, scrollW: root.scrollWidth,
      scrollH: root.scrollHeight, zoom: visualViewport.scale, window: rect(document.getElementById('window')),
      bar: rect(document.getElementById('menubar')), canvas: rect(c), width: c.width, height: c.height };
  });
  const [l, t, r, b] = f.canvas;
  const cssW = r - l, cssH = b - t, barH = f.bar[3] - f.bar[1];
  const whole = (v) => Math.abs(v * f.ratio - Math.round(v * f.ratio)) < 0.02;
  const [wl, wt, wr, wb] = f.window;
  check(wl >= 0 && wt >= 0 && wr <= f.vw && wb <= f.vh && f.bar[1] >= 0,
    `${label}: the window ${f.window.map(Math.round)} is not inside the viewport ${f.vw} x ${f.vh}`);
  check(f.scrollW <= f.vw && f.scrollH <= f.vh && f.zoom === 1,
    `${label}: ${f.scrollW} x ${f.scrollH} to scroll in ${f.vw} x ${f.vh}, zoom ${f.zoom}`);
  check(whole(l) && whole(t), `${label}: the canvas at ${l * f.ratio}, ${t * f.ratio} device pixels`);
  check(f.width === Math.min(Math.round(cssW * f.ratio), 8 * W) && f.height === Math.min(Math.round(cssH * f.ratio), 8 * H),
    `${label}: canvas ${f.width} x ${f.height} for ${cssW * f.ratio} x ${cssH * f.ratio} device pixels`);
  const k = f.width / W;
  if (f.ratio < 2) {
    const fits = (n) => W * n / f.ratio <= f.vw && H * n / f.ratio + barH <= f.vh;
    check(Number.isInteger(k) ? f.height === H * k && !fits(k + 1) : !fits(1),
      `${label}: ${k} device pixels per table pixel at ratio ${f.ratio} in ${f.vw} x ${f.vh}`);
  } else {
    check(cssW >= 0.85 * f.vw || cssH >= 0.85 * (f.vh - barH),
      `${label}: ${cssW} x ${cssH} CSS px fill less than 85 % of ${f.vw} x ${f.vh - barH}`);
  }
  return { ratio: f.ratio, k, cssW, cssH, barH };
}
