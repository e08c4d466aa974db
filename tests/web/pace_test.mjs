// The computers' pace in a hidden or frozen tab, in Debian's Chromium run
// as a browser is, with background throttling on (puppeteer turns it off):
// the desktop's clock ticks on every 250 ms while its window is hidden, so
// the page must make up the ticks the browser held back, counted against
// the wall clock, and stop making them up when the round ends.
// Usage: node pace_test.mjs PAGE_DIR
import { finish, openBrowser, tally } from './harness.mjs';
import * as T from './page_checks.mjs';

const [pageDir] = process.argv.slice(2);

let step = '';
const { check, failures } = tally(() => step);

const Period = 250;
const { browser, site, close } = await openBrowser({ serveDir: pageDir, keepThrottling: true });

try {
  const page = await browser.newPage();
  page.on('pageerror', (e) => check(false, `page error: ${e.message}`));
  // Counts the timer's runs; and lets the test move the page's clock on,
  // as a tab frozen for an hour would find it, without waiting an hour.
  await page.evaluateOnNewDocument(() => {
    window.__runs = 0;
    window.__skew = 0;
    const set = window.setInterval, now = performance.now.bind(performance);
    window.setInterval = (f, ms, ...a) => set(() => { window.__runs++; f(...a); }, ms);
    performance.now = () => now() + window.__skew;
  });
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => document.querySelectorAll('#menubar .item').length > 0);
  await page.keyboard.press('F2');
  const cdp = await page.createCDPSession();

  // The ticks the game has had, the timer's runs, and the page's clock.
  const count = () => page.evaluate(() => ({ ticks: JSON.parse(UTF8ToString(Module._qv_probe())).ticks,
    runs: window.__runs, at: performance.now(), hidden: document.hidden }));
  // The count once the timer has run again: the making up waits for that.
  async function countAfterRun() {
    const runs = await page.evaluate(() => window.__runs);
    await page.waitForFunction((runs) => window.__runs > runs, { polling: 20, timeout: 60000 }, runs)
      .catch(() => check(false, 'the timer did not run again'));
    return count();
  }
  // Over a span, the game must have had one tick per 250 ms of it (the
  // span's ends fall anywhere between two ticks).
  function paced(a, b, what) {
    const want = (b.at - a.at) / Period, got = b.ticks - a.ticks;
    check(Math.abs(got - want) <= 1.5, `${what}: ${got} ticks in ${Math.round(b.at - a.at)} ms, want ${want.toFixed(1)}`);
    return b.runs - a.runs;
  }

  step = 'hidden';
  await T.sleep(600);
  let a = await count();
  const other = await browser.newPage();
  await other.bringToFront();
  await T.sleep(4000);
  const hidden = await count();
  check(hidden.hidden, 'the tab is hidden behind another');
  // Shown again, it catches up.
  await page.bringToFront();
  let b = await countAfterRun();
  const runs = paced(a, b, 'hidden for 4 s');
  check(hidden.runs - a.runs <= 8, `the browser held the hidden tab's timer back (${hidden.runs - a.runs} runs in 4 s):`
    + ' without that this test shows nothing');
  check(runs < b.ticks - a.ticks, `the ticks were made up, not run one by one: ${runs} runs`);
  await other.close();
  await page.bringToFront();
  check(!(await count()).hidden, 'the tab is shown again');

  step = 'frozen';
  a = await count();
  await cdp.send('Page.setWebLifecycleState', { state: 'frozen' });
  await T.sleep(3000);
  await cdp.send('Page.setWebLifecycleState', { state: 'active' });
  b = await countAfterRun();
  // Up to three runs, none while frozen: one may fall between the count and
  // the freeze, the one held back comes on waking, and the run waited for
  // may be the next one.
  check(b.runs - a.runs <= 3, `the frozen page ran its timer ${b.runs - a.runs} times`);
  paced(a, b, 'frozen for 3 s');

  // An hour frozen at level 10: the round ends while its ticks are made up;
  // those left over pass with the round, and the next round keeps the pace.
  step = 'round end';
  await page.keyboard.down('Control');
  await page.keyboard.press('F2');
  await page.keyboard.press('0');
  await page.keyboard.up('Control');
  await page.keyboard.press('F2');
  check((await T.probe(page)).slowness === 1, 'level 10 for this round');
  // With the human idle about one deal in 500 never ends, the computers
  // waiting for the human's cards (the simulator counts them): a deal whose
  // whole hour is made up without an end is stopped and dealt again, once.
  const HourOfTicks = 3600e3 / Period;
  let ended = false;
  for (let deal = 1; deal <= 2 && !ended; deal++) {
    if (deal === 2) {
      await page.keyboard.down('Control');
      await page.keyboard.press('F2');
      await page.keyboard.up('Control');
      await page.keyboard.press('F2');
    }
    const before = await count();
    await page.evaluate(() => { window.__skew += 3600e3; });
    await page.waitForFunction((last) => document.querySelector('dialog[open]')?.id === 'results'
      || JSON.parse(UTF8ToString(Module._qv_probe())).ticks >= last,
    { polling: 100, timeout: 60000 }, before.ticks + HourOfTicks - 2).catch(() => {});
    ended = await page.evaluate(() => document.querySelector('dialog[open]')?.id === 'results');
  }
  check(ended, 'the round did not end within its made-up hour');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  a = await count();
  await T.sleep(1000);
  b = await count();
  const s = await T.probe(page);
  check(s.running === 1 && s.rounds === 1, `the next round runs, the first alone over: ${JSON.stringify(s)}`);
  paced(a, b, 'the next round');
} finally {
  await close();
}

finish(failures());
