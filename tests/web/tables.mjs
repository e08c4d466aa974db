// Seats at a table of friends on quorvane-server, for the tests that sit
// pages (and the desktop window) at one: the server, a page seated by its
// link under a name, and a seat's play until its Results opens.
import { spawn } from 'node:child_process';
import { watchProblems } from './harness.mjs';
import * as T from './page_checks.mjs';

const { fitting, grab, drop, sleep } = T;

// The server on a port it picks, once it says where it listens.
export async function startServer(serverBin, pageDir) {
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

// What a test does with seats, each failure told to its `check`.
export function seats(check) {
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
    // A fast person's pace: the server closes a connection that sends more
    // than 30 messages a second, and over the loopback it answers a move
    // before the next could be made. At most 20 moves and turns a second.
    const acts = [];
    const paced = async () => {
      while (acts.length >= 20) {
        const wait = acts[0] + 1000 - Date.now();
        if (wait > 0) await sleep(wait);
        else acts.shift();
      }
      acts.push(Date.now());
    };
    s.move = async (move) => {
      await paced();
      if (how === 'keys') {
        await page.focus('#table');
        // F carries the card to where it fits on this screen, Enter lays it;
        // Esc sends it home if the table changed under it and it fits nowhere.
        // A key is a person's: one pressed as Results opens would close it, so
        // none is pressed once a dialog is open.
        for (const k of [String(move.slot + 1), 'f', 'Enter', 'Escape']) {
          if (await page.evaluate(() => !!document.querySelector('dialog[open]'))) break;
          await page.keyboard.press(k);
        }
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
      await paced();
      if (how === 'keys') {
        await page.focus('#table');
        if (!(await page.evaluate(() => !!document.querySelector('dialog[open]')))) await page.keyboard.press(' ');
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
    // Counts the times Results opens, however briefly: a key of the test's
    // pressed as it opens may close it again, as a person's would.
    await page.evaluate(() => {
      const results = document.getElementById('results');
      window.resultsOpened = 0;
      new MutationObserver(() => { if (results.open) window.resultsOpened++; })
        .observe(results, { attributes: true, attributeFilter: ['open'] });
    });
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
    const opened = () => page.evaluate(() => window.resultsOpened);
    const before = await opened();
    let tried = 0;
    while (Date.now() < end && (await opened()) === before) {
      const p = await T.probe(page);
      if (p === null) break;  // a dialog: Results
      if (!p.running) { await sleep(20); continue; }
      const move = fitting(p);
      if (move) {
        await s.move(move);
        tried++;
        continue;
      }
      const shown = JSON.stringify([p.offered[0], p.stockPos]);
      await s.turn();
      await page.waitForFunction((before) => {
        if (document.querySelector('dialog.form[open]')) return true;
        const q = JSON.parse(UTF8ToString(Module._qv_probe()));
        return JSON.stringify([q.offered[0], q.stockPos]) !== before || !q.running;
      }, { timeout: 3000, polling: 20 }, shown).catch(() => {});
    }
    const open = await page.evaluate(() => Array.from(document.querySelectorAll('dialog[open]'), (d) => d.id).join());
    check(open === 'results' || (await opened()) > before, `${label}: ${s.name}'s Results did not open (open: ${open || 'none'})`);
    return tried;
  }

  // Results names each place's player: this seat's name first, then the
  // others' in seat order from it, a computer's box its own label.
  async function resultsNames(s, want, label) {
    const got = await s.page.evaluate(() => Array.from(document.querySelectorAll('#results .box > .cap'), (c) => c.textContent));
    check(JSON.stringify(got) === JSON.stringify(want), `${label}: ${s.name}'s Results boxes ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
  }

  // A seat that opens a table by "Play with friends" and sits down as its
  // host; with the link it shares.
  async function openTable(browser, serverUrl, how, name) {
    const host = await seat(browser, how, name);
    await host.page.goto(`${serverUrl}/`);
    await loaded(host.page);
    await until(host.page, 'the friends button shows', () => getComputedStyle(document.getElementById('friends')).display !== 'none');
    await host.page.click('#friends');
    await sitDown(host);
    return { host, link: await host.page.$eval('#sheet .link', (i) => i.value) };
  }

  return { until, openDialog, seatState, seat, loaded, sitDown, playToResults, resultsNames, openTable };
}
