// The page's loading in Debian's Chromium, headless: what a player sees when
// loading is slow or fails (each failure names its cause, with a button that
// tries again, and never leaves a blank table), and the installed page: no
// installability error, a reload with no network plays, and a new build
// replaces the cached one on the next visit.
// Usage: node load_test.mjs PAGE_DIR [SCREENSHOT_DIR]
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { serve, servePage } from './server.mjs';
import { finish, openBrowser, tally, watchProblems } from './harness.mjs';

const [pageArg, shotDir = join(tmpdir(), 'quorvane-load-shots')] = process.argv.slice(2);
const pageDir = resolve(pageArg);
const here = dirname(fileURLToPath(import.meta.url));

const { check, failures } = tally();
// How long a state the test waits for may take to come: the test command
// runs beside other work, where a navigation alone has taken half a minute.
const Patience = 90000;
const PageFiles = ['index.html', 'load.js', 'quorvane.js', 'quorvane.wasm', 'manifest.json', 'icon-192.png', 'icon-512.png'];

// A copy of the page, so that a new build can be made of it here.
const siteDir = mkdtempSync(join(tmpdir(), 'quorvane-site-'));
cpSync(pageDir, siteDir, { recursive: true });
const { browser, close } = await openBrowser({ shotDir });
const servers = [];

// What the player sees: the loading word, the failure's sentence and
// button, whether the window (the table) shows, and whether the table was
// painted by the game.
const view = (page) => page.evaluate(() => {
  const shown = (id) => {
    const el = document.getElementById(id);
    if (!el) return false;  // not parsed yet
    const s = getComputedStyle(el);
    const r = el.getBoundingClientRect();
    return s.display !== 'none' && s.visibility === 'visible' && r.width > 0 && r.height > 0
      && r.right > 0 && r.bottom > 0 && r.left < innerWidth && r.top < innerHeight;
  };
  return {
    loading: shown('loading'), failed: shown('failed'), window: shown('window'),
    why: document.getElementById('failed-why').textContent,
    retryFocused: document.activeElement === document.getElementById('retry') && shown('retry'),
    painted: performance.getEntriesByName('quorvane-first-paint').length > 0,
  };
});

// The page's state now, and a screenshot of it brought to the front, one
// page at a time: a page among many in the background may not have drawn a
// frame since it was last in front. Waiting for the front may take a while
// on a busy machine, so the state is not read from the screenshot's moment.
let inFront = Promise.resolve();
async function seen(page, name) {
  const state = await view(page);
  const shot = inFront.then(async () => {
    await page.bringToFront();
    await page.screenshot({ path: join(shotDir, `${name}.png`) });
  });
  inFront = shot.catch(() => {});
  await shot;
  return state;
}

// Until the page says it is loading: on a busy machine the navigation
// itself may take many seconds before the page's half-second wait begins.
// Polled on a timer (a page in the background runs no animation frames),
// often enough to catch the word before a silent server's 20 s are out.
const loadingShown = (page) => page.waitForFunction(() => {
  const el = document.getElementById('loading');
  return el !== null && getComputedStyle(el).display !== 'none' && getComputedStyle(el).visibility === 'visible';
}, { timeout: Patience, polling: 100 }).catch(() => {});

// deadline: the page's whole-load deadline in ms instead of its own.
async function freshPage(phone = false, deadline = 0) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  page.on('error', (e) => check(false, `renderer crashed: ${e.message}`));
  page.setDefaultTimeout(Patience);
  if (deadline) await page.evaluateOnNewDocument((ms) => { window.QuorvaneLoadDeadlineMs = ms; }, deadline);
  await page.setViewport(phone ? { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true }
    : { width: 800, height: 600 });
  return page;
}

// Each failure in a fresh context of its own, all at once: the hanging
// ones wait out the page's 20 s without a byte. The dripping wasm never
// stalls, so only the whole load's deadline ends it (shortened here).
const WebPage = /the server sent a web page in place of the game/;
const Cases = [
  { name: 'wasm-missing', path: '/quorvane.wasm', fault: 'missing', why: /missing on the server \(error 404\)/ },
  { name: 'wasm-500', path: '/quorvane.wasm', fault: 'error', why: /server failed .*\(error 500\)/ },
  { name: 'wasm-truncated', path: '/quorvane.wasm', fault: 'truncate', why: /incomplete or damaged/ },
  { name: 'wasm-hangs', path: '/quorvane.wasm', fault: 'hang', why: /server stopped answering/ },
  { name: 'script-missing', path: '/quorvane.js', fault: 'missing', why: /missing on the server \(error 404\)/ },
  { name: 'script-500', path: '/quorvane.js', fault: 'error', why: /server failed .*\(error 500\)/, phone: true },
  { name: 'script-truncated', path: '/quorvane.js', fault: 'truncate', why: /incomplete or damaged/ },
  { name: 'script-hangs', path: '/quorvane.js', fault: 'hang', why: /server stopped answering/ },
  { name: 'every-path-html', path: '*', fault: 'html', why: WebPage },
  { name: 'wasm-html', path: '/quorvane.wasm', fault: 'html', why: WebPage },
  { name: 'script-html', path: '/quorvane.js', fault: 'html', why: WebPage },
  { name: 'wasm-drips', path: '/quorvane.wasm', fault: 'drip', deadline: 4000, why: /sending the game too slowly/ },
  { name: 'from-disk', file: true, why: /cannot start from a file on disk: serve it with \.\/run\.sh --web/ },
];

async function failedLoad(c) {
  const page = await freshPage(c.phone, c.deadline);
  let url = pathToFileURL(join(pageDir, 'index.html')).href;
  let site = null;
  if (!c.file) {
    site = await serve(pageDir);
    servers.push(site);
    site.faults.set(c.path, c.fault);
    url = `${site.url}/`;
  }
  // A script that never comes holds the document's parsing for good.
  const loading = page.goto(url, { waitUntil: 'domcontentloaded' }).catch(() => {});
  if (c.fault !== 'hang') await loading;
  if (c.fault === 'hang') {
    await loadingShown(page);
    const meanwhile = await seen(page, `loading-${c.name}`);
    check(meanwhile.loading && !meanwhile.failed, `${c.name}: says it is loading while it waits: ${JSON.stringify(meanwhile)}`);
  }
  await page.waitForFunction(() => document.body.classList.contains('failed'), { timeout: Patience, polling: 100 })
    .catch(() => {});
  const v = await seen(page, `failed-${c.name}`);
  check(v.failed && c.why.test(v.why), `${c.name}: says why: ${JSON.stringify(v.why)}`);
  check(/^Quorvane [^.]*\.$/.test(v.why.replace('./run.sh', 'run')), `${c.name}: one sentence: ${v.why}`);
  check(!v.window && !v.loading && v.retryFocused, `${c.name}: only the sentence and Try again show: ${JSON.stringify(v)}`);
  if (c.phone) {
    // Whole on a phone's screen, with a button a finger can hit.
    const fit = await page.evaluate(() => {
      const r = document.getElementById('failed').getBoundingClientRect();
      return { inside: r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight,
        button: document.getElementById('retry').getBoundingClientRect().height };
    });
    check(fit.inside && fit.button >= 40, `${c.name} on a phone: ${JSON.stringify(fit)}`);
  }
  return { page, site };
}

try {
  // ---- slow and failed loads ---------------------------------------------

  const slow = (async () => {
    // A wasm held until the page says it is loading, then the game as usual.
    const page = await freshPage();
    const site = await serve(pageDir);
    servers.push(site);
    let release;
    site.faults.set('/quorvane.wasm', new Promise((ok) => { release = ok; }));
    await page.goto(`${site.url}/`, { waitUntil: 'domcontentloaded' });
    await loadingShown(page);
    const early = await seen(page, 'loading-slow-wasm');
    release();
    check(early.loading && !early.failed && !early.painted, `slow wasm: says it is loading: ${JSON.stringify(early)}`);
    await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
      && document.querySelectorAll('#menubar .item').length > 0, { timeout: Patience, polling: 100 }).catch(() => {});
    const later = await view(page);
    check(later.painted && later.window && !later.loading && !later.failed,
      `slow wasm: plays once it arrives: ${JSON.stringify(later)}`);
    await page.keyboard.press('F2');
    const running = await page.evaluate(() => JSON.parse(UTF8ToString(Module._qv_probe())).running);
    check(running === 1, 'slow wasm: F2 deals');
  })().catch((e) => check(false, `slow wasm: ${e.stack}`));

  // Without load.js the page says it is loading, nothing can say why a
  // load failed, and the game starts all the same: the word goes once the
  // table is up.
  const noLoader = (async () => {
    const page = await freshPage();
    const site = await serve(pageDir);
    servers.push(site);
    site.faults.set('/load.js', 'missing');
    let release;
    site.faults.set('/quorvane.js', new Promise((ok) => { release = ok; }));
    // The late script holds the document's parsing: not waited for here.
    const navigated = page.goto(`${site.url}/`, { waitUntil: 'domcontentloaded' }).catch(() => {});
    await loadingShown(page);
    const early = await seen(page, 'loading-no-load-js');
    check(early.loading && !early.painted, `no load.js: says it is loading: ${JSON.stringify(early)}`);
    release();
    await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0,
      { timeout: Patience, polling: 100 }).catch(() => {});
    await navigated;
    const later = await view(page);
    check(later.painted && later.window && !later.loading, `no load.js: plays, the word gone: ${JSON.stringify(later)}`);
  })().catch((e) => check(false, `no load.js: ${e.stack}`));

  // A wasm that a server sends with another type than application/wasm
  // (one that does not know the type) compiles from its bytes and plays.
  const untyped = (async () => {
    const page = await freshPage();
    const site = await serve(pageDir);
    servers.push(site);
    site.faults.set('/quorvane.wasm', 'untyped');
    await page.goto(`${site.url}/`, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => document.body.classList.contains('failed')
      || (performance.getEntriesByName('quorvane-first-paint').length > 0
        && document.querySelectorAll('#menubar .item').length > 0), { timeout: Patience, polling: 100 }).catch(() => {});
    const v = await seen(page, 'wasm-untyped');
    check(v.painted && v.window && !v.loading && !v.failed, `untyped wasm: plays: ${JSON.stringify(v)}`);
    await page.keyboard.press('F2');
    const running = await page.evaluate(() => JSON.parse(UTF8ToString(Module._qv_probe())).running);
    check(running === 1, 'untyped wasm: F2 deals');
  })().catch((e) => check(false, `untyped wasm: ${e.stack}`));

  // A case that throws is one failed check, named, and the others go on.
  const failed = await Promise.all(Cases.map((c) => failedLoad(c).catch((e) => {
    check(false, `${c.name}: ${e.stack}`);
    return null;
  })));
  await slow;
  await noLoader;
  await untyped;

  // Try again loads afresh: with the files back, the game plays. The button
  // is load.js's, or the head's when load.js itself did not run.
  for (const name of ['wasm-missing', 'every-path-html']) {
    const retry = failed[Cases.findIndex((c) => c.name === name)];
    if (!retry) continue;
    retry.site.faults.clear();
    await retry.page.click('#retry');
    await retry.page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0,
      { timeout: Patience, polling: 100 }).catch(() => {});
    const back = await view(retry.page);
    check(back.painted && back.window && !back.failed, `${name}: Try again loads the game: ${JSON.stringify(back)}`);
  }

  // ---- installed and offline ---------------------------------------------

  // The default context: an incognito one does not install.
  const site = await serve(siteDir);
  servers.push(site);
  const page = await browser.newPage();
  page.setDefaultTimeout(Patience);
  await page.setViewport({ width: 800, height: 600 });
  const problems = [];
  watchProblems(page, problems);
  // The page asks before a reload mid-round (touch_test.mjs); this test's
  // reloads mean it.
  page.on('dialog', (d) => d.accept());
  const loaded = () => page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0, { timeout: Patience, polling: 100 });
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  await loaded();
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: Patience, polling: 100 }).catch(() => {});
  const cdp = await page.createCDPSession();
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  check(installabilityErrors.length === 0, `installability errors: ${JSON.stringify(installabilityErrors)}`);

  const hashOf = (dir) => readFileSync(join(dir, 'worker.js'), 'utf8').match(/'(quorvane-[0-9a-f]{16})'/)[1];
  const stored = () => page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) {
      out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname.slice(1)).sort();
    }
    return out;
  });
  const first = await stored();
  check(JSON.stringify(first) === JSON.stringify({ [hashOf(siteDir)]: [...PageFiles].sort() }),
    `the cache holds the page's files alone: ${JSON.stringify(first)}`);

  // No network: the page comes from the worker, and a round can be dealt.
  const asked = site.requests.length;
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await loaded().catch(() => {});
  await page.keyboard.press('F2');
  const offline = await page.evaluate(() => ({
    probe: JSON.parse(UTF8ToString(Module._qv_probe())), failed: document.body.classList.contains('failed') }));
  check(offline.probe.running === 1 && offline.probe.clock === 1 && !offline.failed,
    `offline reload deals: ${JSON.stringify(offline)}`);
  check(site.requests.length === asked, `offline reload asked the server: ${site.requests.slice(asked)}`);
  await page.screenshot({ path: join(shotDir, 'offline-dealt.png') });
  await page.setOfflineMode(false);

  // A new build: the next visit replaces the cache, the one after shows it.
  const oldCache = hashOf(siteDir);
  appendFileSync(join(siteDir, 'index.html'), '<!-- another build -->\n');
  execFileSync('cmake', [`-DPAGE_DIR=${siteDir}`, `-DTEMPLATE=${join(here, '../../web/worker.js.in')}`,
    '-P', join(here, '../../web/worker.cmake')]);
  const newCache = hashOf(siteDir);
  check(newCache !== oldCache, 'a changed file changes the cache name');
  await page.reload({ waitUntil: 'load' });
  await loaded();
  await page.waitForFunction((name) => caches.keys().then((k) => k.length === 1 && k[0] === name), { timeout: Patience, polling: 100 },
    newCache).catch(() => {});
  const second = await stored();
  check(JSON.stringify(second) === JSON.stringify({ [newCache]: [...PageFiles].sort() }),
    `the new build's cache alone: ${JSON.stringify(second)}`);
  await page.setOfflineMode(true);
  await page.reload({ waitUntil: 'load' });
  await loaded().catch(() => {});
  const html = await page.evaluate(() => document.documentElement.outerHTML + document.lastChild?.textContent);
  check(html.includes('another build'), 'offline, the page is the new build');
  await page.setOfflineMode(false);

  const files = new Set(site.requests);
  check([...files].every((f) => f === '/' || f === '/worker.js' || PageFiles.includes(f.slice(1))),
    `requests beyond the page's files: ${[...files]}`);
  check(problems.length === 0, `console errors: ${problems.join('; ')}`);

  // ---- served as ./run.sh --web serves it ----------------------------------

  // scripts/serve_page.py gives the page all it needs: the game plays, the
  // worker (which must come as JavaScript) takes the page over, and the
  // page can be installed.
  const own = await servePage(pageDir);
  servers.push(own);
  const served = await browser.newPage();
  served.setDefaultTimeout(Patience);
  await served.setViewport({ width: 800, height: 600 });
  const servedProblems = [];
  watchProblems(served, servedProblems);
  await served.goto(`${own.url}/`, { waitUntil: 'load' });
  await served.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0, { timeout: Patience, polling: 100 }).catch(() => {});
  await served.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: Patience, polling: 100 })
    .catch(() => {});
  await served.keyboard.press('F2');
  const ownView = await served.evaluate(() => ({
    running: typeof Module === 'object' && Module._qv_probe ? JSON.parse(UTF8ToString(Module._qv_probe())).running : null,
    worker: navigator.serviceWorker.controller !== null, failed: document.body.classList.contains('failed') }));
  check(ownView.running === 1 && ownView.worker && !ownView.failed, `served by serve_page.py: ${JSON.stringify(ownView)}`);
  const ownErrors = (await (await served.createCDPSession()).send('Page.getInstallabilityErrors')).installabilityErrors;
  check(ownErrors.length === 0, `served by serve_page.py, installability errors: ${JSON.stringify(ownErrors)}`);
  check(servedProblems.length === 0, `served by serve_page.py, console errors: ${servedProblems.join('; ')}`);
} finally {
  await close();
  for (const s of servers) await s.close();
  rmSync(siteDir, { recursive: true, force: true });
}

finish(failures(), `all checks passed; screenshots in ${shotDir}`);
