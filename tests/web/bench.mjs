// The page's figures in Chromium beside a bare canvas page: time to the
// first table paint on a first and a repeat visit, CPU over 10 s idle and during a level-10 game, and the
// cost of one drag step. scripts/web_bench.sh runs it and adds page weight.
// Usage: node bench.mjs PAGE_DIR [RUNS [FLOOR_DIR]]
// FLOOR_DIR is floor/ with fill.wasm built (scripts/web_bench.sh builds it):
// the least a wasm page with a worker does, loaded in turn with the others.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from './server.mjs';

const [pageDir, runsArg = '9', floorDir] = process.argv.slice(2);
const runs = Number(runsArg);
const here = dirname(fileURLToPath(import.meta.url));
const game = await serve(pageDir);
const bare = await serve(here);
const floor = floorDir ? await serve(floorDir) : null;
const profile = mkdtempSync(join(tmpdir(), 'quorvane-bench-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
});
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };
const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// CPU time in ms, to the nanosecond, from each thread's schedstat, of
// Chromium's whole process tree, of its renderers, and of the renderers'
// main threads (the pages' JavaScript, wasm, style, layout and paint): a map
// from thread to its time and kind, to be compared with a later one.
// Idle renderers of headless Chromium use some CPU of their own: the figures
// mean something beside the bare page's, measured the same way.
function cpuNow(root) {
  const parent = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const inTree = (pid) => { for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === root) return true; return false; };
  const threads = new Map();
  for (const pid of parent.keys()) {
    if (!inTree(pid)) continue;
    try {
      const renderer = readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
      for (const tid of readdirSync(`/proc/${pid}/task`)) {
        const ms = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]) / 1e6;
        threads.set(`${pid}/${tid}`, { ms, renderer, main: renderer && Number(tid) === pid });
      }
    } catch { /* gone */ }
  }
  return threads;
}

// What the threads used between two samples. A thread started between them
// counts whole; one that ended between them is left out, as its last time
// cannot be read (subtracting its first would come out negative).
function cpuBetween(a, b) {
  const total = { tree: 0, renderer: 0, main: 0 };
  for (const [id, t] of b) {
    const used = t.ms - (a.get(id)?.ms ?? 0);
    total.tree += used;
    if (t.renderer) total.renderer += used;
    if (t.main) total.main += used;
  }
  return total;
}

// One load's first paint in a fresh context, nothing cached.
async function firstPaint(url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setCacheEnabled(false);
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0);
  await sleep(200);
  const t = await page.evaluate(() => performance.getEntriesByName('quorvane-first-paint')[0].startTime);
  await context.close();
  return { t, byWorker: false };
}

// A repeat visit: the page visited once in a fresh context, then again once
// its service worker (the game's; the bare page has none) controls it.
async function repeatPaint(url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0);
  if (await page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r !== undefined))) {
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 10000 });
  }
  await sleep(200);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0);
  await sleep(200);
  const t = await page.evaluate(() => performance.getEntriesByName('quorvane-first-paint')[0].startTime);
  const byWorker = await page.evaluate(() => navigator.serviceWorker.controller !== null);
  await context.close();
  return { t, byWorker };
}

// The game's page and the bare page loaded in turn, so that both see the
// same machine: on a small shared one the time to a first paint drifts by
// a third from one minute to the next. Which of the two goes first swaps
// every run, as the second load of a pair finds the browser's processes
// warmer; and a pair is loaded and thrown away first, since Chromium's first
// navigations after it starts pay for its own start (fonts, the network
// service, V8's caches) whichever page they load.
// The floor page, when there is one, takes its turn with them.
async function inTurn(load, gameUrl, bareUrl, floorUrl) {
  const game = [], bare = [], floor = [], ratios = [], floorRatios = [];
  let byWorker = 0, floorByWorker = 0;
  const urls = [gameUrl, bareUrl, floorUrl].filter((u) => u);
  for (const url of urls) await load(url);
  for (let i = 0; i < runs; i++) {
    const t = new Map();
    // Each page goes first as often as the others.
    for (let k = 0; k < urls.length; k++) {
      const url = urls[(i + k) % urls.length];
      t.set(url, await load(url));
    }
    const g = t.get(gameUrl), b = t.get(bareUrl), f = t.get(floorUrl);
    game.push(g.t);
    bare.push(b.t);
    ratios.push(g.t / b.t);
    if (g.byWorker) byWorker++;
    if (f) {
      floor.push(f.t);
      floorRatios.push(f.t / b.t);
      if (f.byWorker) floorByWorker++;
    }
  }
  return { game: median(game), bare: median(bare), gameRuns: game, bareRuns: bare, ratios, byWorker,
    floor: floor.length ? median(floor) : null, floorRuns: floor, floorRatios, floorByWorker };
}

// A run's spread: its lowest, its quartiles around the median, its highest.
function spread(xs, digits = 1) {
  const s = [...xs].sort((a, b) => a - b);
  const at = (q) => s[Math.min(s.length - 1, Math.floor(q * s.length))].toFixed(digits);
  return `${at(0)} / ${at(0.25)} / ${at(0.5)} / ${at(0.75)} / ${s[s.length - 1].toFixed(digits)}`;
}

// CPU over 10 s with only the measured page open.
async function cpuOver10s() {
  const a = cpuNow(browser.process().pid);
  await sleep(10000);
  return cpuBetween(a, cpuNow(browser.process().pid));
}

try {
  // Only the measured page open while CPU is counted.
  for (const p of await browser.pages()) await p.close();
  const floorUrl = floor ? `${floor.url}/` : null;
  const first = await inTurn(firstPaint, `${game.url}/`, `${bare.url}/bare.html`, floorUrl);
  const repeat = await inTurn(repeatPaint, `${game.url}/`, `${bare.url}/bare.html`, floorUrl);

  const page = await browser.newPage();
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(`${game.url}/`);
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0);
  await sleep(3000);
  const idle = await cpuOver10s();

  // The drag step: pointer moves through the page's own listener, with the
  // card held; the floor is the page's two canvas calls for the same area.
  await page.keyboard.press('F2');
  const rect = await page.evaluate(() => { const b = document.getElementById('table').getBoundingClientRect(); return [b.left, b.top]; });
  await page.mouse.move(rect[0] + 140, rect[1] + 40);
  await page.mouse.down();
  const drag = await page.evaluate((x0, y0) => {
    const canvas = document.getElementById('table');
    const steps = 4000;
    const move = (i) => canvas.dispatchEvent(new PointerEvent('pointermove', {
      pointerId: 1, pointerType: 'mouse', buttons: 1, button: -1, bubbles: true,
      clientX: x0 + 140 + (i % 40) * 3, clientY: y0 + 200 + (i % 7) }));
    for (let i = 0; i < 200; i++) move(i);
    let t = performance.now();
    for (let i = 0; i < steps; i++) move(i);
    const step = (performance.now() - t) / steps;
    // The game's share: its exported move called directly, presenting included.
    t = performance.now();
    for (let i = 0; i < steps; i++) Module._qv_mouse_move(140 + (i % 40) * 3, 200 + (i % 7));
    const game = (performance.now() - t) / steps;
    // Floor: the same events on a bare canvas whose listener maps the point
    // and puts a rectangle of a step's size (the card's old and new places).
    const bare = document.createElement('canvas');
    bare.width = 612;
    bare.height = 413;
    document.body.append(bare);
    const bareCtx = bare.getContext('2d', { alpha: false });
    const pixels = new Uint8ClampedArray(48 * 67 * 4);
    bare.addEventListener('pointermove', (e) => {
      const r = bare.getBoundingClientRect();
      const x = Math.floor((e.clientX - r.left) * 612 / r.width), y = Math.floor((e.clientY - r.top) * 413 / r.height);
      bareCtx.putImageData(new ImageData(new Uint8ClampedArray(pixels.buffer, 0, pixels.length), 48, 67), x % 560, y % 340);
    });
    const bareMove = (i) => bare.dispatchEvent(new PointerEvent('pointermove', {
      pointerId: 1, pointerType: 'mouse', buttons: 1, button: -1, bubbles: true,
      clientX: 140 + (i % 40) * 3, clientY: 200 + (i % 7) }));
    for (let i = 0; i < 200; i++) bareMove(i);
    t = performance.now();
    for (let i = 0; i < steps; i++) bareMove(i);
    const floor = (performance.now() - t) / steps;
    bare.remove();
    return { step: step * 1000, game: game * 1000, floor: floor * 1000 };
  }, rect[0], rect[1]);
  await page.mouse.up();
  await page.keyboard.down('Control');
  await page.keyboard.press('F2');
  await page.keyboard.up('Control');

  // A level-10 game with the human idle, from 1 s after the deal.
  await page.keyboard.down('Control');
  await page.keyboard.press('0');
  await page.keyboard.up('Control');
  await page.keyboard.press('F2');
  await sleep(1000);
  const playing = await cpuOver10s();
  const stillPlaying = await page.evaluate(() => !document.querySelector('dialog[open]'));
  await page.close();

  const bareIdlePage = await browser.newPage();
  await bareIdlePage.goto(`${bare.url}/bare.html`);
  await sleep(3000);
  const bareIdle = await cpuOver10s();
  await bareIdlePage.close();
  const bareTickingPage = await browser.newPage();
  await bareTickingPage.goto(`${bare.url}/bare.html#ticking`);
  await sleep(1000);
  const bareTicking = await cpuOver10s();

  const ms = (v) => `${v.toFixed(1)} ms`;
  console.log(`| figure | the page | bare canvas page | ratio |`);
  console.log(`| --- | ---: | ---: | ---: |`);
  console.log(`| navigation to first table paint, first visit (median of ${runs}, in turn with the bare page) | ${ms(first.game)} | ${ms(first.bare)} | ${(first.game / first.bare).toFixed(2)} |`);
  console.log(`| the same, repeat visit (the page's served by its worker in ${repeat.byWorker} of ${runs}) | ${ms(repeat.game)} | ${ms(repeat.bare)} | ${(repeat.game / repeat.bare).toFixed(2)} |`);
  console.log();
  console.log(`| spread of the runs: lowest / lower quartile / median / upper quartile / highest | the page | bare canvas page | ratio, pair by pair |`);
  console.log(`| --- | ---: | ---: | ---: |`);
  for (const [label, r] of [['first visit', first], ['repeat visit', repeat]])
    console.log(`| ${label} (ms) | ${spread(r.gameRuns)} | ${spread(r.bareRuns)} | ${spread(r.ratios, 2)} |`);
  console.log();
  if (floor) {
    console.log(`| the floor: a 0.4 KB wasm page with a worker (floor/) | median | ratio of medians to the bare page | ratio, pair by pair: lowest / quartiles / highest |`);
    console.log(`| --- | ---: | ---: | ---: |`);
    console.log(`| first visit | ${ms(first.floor)} | ${(first.floor / first.bare).toFixed(2)} | ${spread(first.floorRatios, 2)} |`);
    console.log(`| repeat visit (served by its worker in ${repeat.floorByWorker} of ${runs}) | ${ms(repeat.floor)} | ${(repeat.floor / repeat.bare).toFixed(2)} | ${spread(repeat.floorRatios, 2)} |`);
    console.log();
  }
  const cpu = (label, g, b) => {
    for (const [part, name] of [['main', 'renderer main thread'], ['renderer', 'renderer, all threads'], ['tree', 'all of Chromium']])
      console.log(`| CPU over 10 s, ${label}: ${name} | ${ms(g[part])} | ${ms(b[part])} | |`);
  };
  cpu('no game', idle, bareIdle);
  cpu(`level 10, human idle${stillPlaying ? '' : ' (round ended)'}; bare: a 250 ms clock putting a card`, playing, bareTicking);
  console.log(`| one drag step, pointer event to canvas; bare: a listener that puts a rectangle of the step's size | ${drag.step.toFixed(1)} µs | ${drag.floor.toFixed(1)} µs | ${(drag.step / drag.floor).toFixed(2)} |`);
  console.log(`| the game's share of it: its exported move, presenting included | ${drag.game.toFixed(1)} µs | | |`);
} finally {
  await browser.close();
  await game.close();
  await bare.close();
  if (floor) await floor.close();
  rmSync(profile, { recursive: true, force: true });
}
