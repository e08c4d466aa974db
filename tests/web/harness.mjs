// What every browser test starts with: Debian's Chromium driven by
// puppeteer-core (the test is skipped, status 77, when either is missing),
// a fresh profile, the page served on 127.0.0.1, and a tally of checks
// that prints each failure with the step it came in.
import { existsSync, mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from './server.mjs';

const Chromium = '/usr/bin/chromium';

// keepThrottling: launch Chromium as a browser is, with the background
// throttling that puppeteer turns off; serveDir: null to serve nothing.
export async function openBrowser({ serveDir = null, shotDir = null, keepThrottling = false } = {}) {
  if (!existsSync(Chromium)) {
    console.log('Chromium is not installed: skipped');
    process.exit(77);
  }
  let puppeteer;
  try {
    puppeteer = (await import('puppeteer-core')).default;
  } catch {
    console.log('puppeteer-core is not installed (npm ci --prefix tests/web): skipped');
    process.exit(77);
  }
  if (shotDir) mkdirSync(shotDir, { recursive: true });
  const site = serveDir ? await serve(serveDir) : null;
  const profile = mkdtempSync(join(tmpdir(), 'quorvane-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: Chromium,
    headless: true,
    ...(keepThrottling ? { ignoreDefaultArgs: ['--disable-background-timer-throttling',
      '--disable-renderer-backgrounding', '--disable-backgrounding-occluded-windows'] } : {}),
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`],
  });
  return {
    browser,
    site,
    async close() {
      await browser.close();
      if (site) await site.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// check(ok, what) counts and prints a failure under the step stepNow() names.
export function tally(stepNow = () => '') {
  let failures = 0;
  const check = (ok, what) => {
    if (ok) return;
    failures++;
    const step = stepNow();
    console.log(step ? `FAIL [${step}] ${what}` : `FAIL ${what}`);
  };
  return { check, failures: () => failures };
}

// The closing line and the exit status.
export function finish(failures, passed = 'all checks passed') {
  console.log(failures ? `${failures} checks failed` : passed);
  process.exit(failures ? 1 : 0);
}

// Collects the page's console errors and uncaught exceptions into `problems`.
export function watchProblems(page, problems) {
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
}
