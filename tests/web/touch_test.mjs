// A finger on phones 320, 360 and 390 CSS px wide, in Debian's Chromium,
// headless: a tap on one of the human's cards lays it where it fits (a
// held press on the stock, whose tap turns it), a tap on one that fits
// nowhere bounces, a realistic drag lands as before and one just past the
// tap's slop is a drag; the canvas shows exactly the table bitmap after
// each. The colour-marks switch, the line that suggests turning the phone
// and every dialog as a finger and an eye need them. During a round the
// back gesture and a reload ask first; outside one they do not. A mouse's
// click lays nothing.
// Usage: node touch_test.mjs PAGE_DIR [SCREENSHOT_DIR]
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally } from './harness.mjs';
import * as T from './page_checks.mjs';

const [pageDir, shotDir = join(tmpdir(), 'quorvane-touch')] = process.argv.slice(2);

let step = '';
const { check, failures } = tally(() => step);

const Phones = [
  { name: '320x568', width: 320, height: 568, ratio: 2 },
  { name: '360x640', width: 360, height: 640, ratio: 3 },
  { name: '390x844', width: 390, height: 844, ratio: 3 },
];
const LongPressMs = 500;  // TSession::LongPressMs

const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const tally_ = { taps: 0, held: 0, bounced: 0, drags: 0, beaten: 0 };

async function open(v, touch = true) {
  const page = await browser.newPage();
  page.on('pageerror', (e) => check(false, `page error: ${e.message}`));
  page.on('console', (m) => { if (m.type() === 'error') check(false, `console: ${m.text()}`); });
  await page.setViewport({ width: v.width, height: v.height, deviceScaleFactor: v.ratio, isMobile: touch, hasTouch: touch });
  // Somewhere to go back to.
  await page.goto('about:blank');
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0);
  await T.fitted(page, v.ratio, check, 'load');
  return page;
}

// Whether the page reaches `url` within 60 s (the back the page passes on
// is a second navigation after the first, same-document one).
async function leftFor(page, url) {
  for (let i = 0; i < 1200 && page.url() !== url; i++) await T.sleep(50);
  return page.url() === url;
}

const stopRound = async (page) => {
  await page.keyboard.down('Control');
  await page.keyboard.press('F2');
  await page.keyboard.up('Control');
};

// A finger on a table pixel: a tap (with a wobble of `wobble` CSS px
// before it lifts), a press held `ms`, or a drag in six moves.
function finger(page) {
  const at = (p) => T.tableToPage(page, p[0], p[1]);
  return {
    async tap(p, wobble = 0) {
      const [x, y] = await at(p);
      await page.touchscreen.touchStart(x, y);
      if (wobble) await page.touchscreen.touchMove(x + wobble, y);
      await page.touchscreen.touchEnd();
    },
    async hold(p, ms) {
      const [x, y] = await at(p);
      await page.touchscreen.touchStart(x, y);
      // The press itself lasts this long: it is the gesture, not a wait for a state.
      await T.sleep(ms);
      await page.touchscreen.touchEnd();
    },
    async drag(from, to) {
      const [ax, ay] = await at(from);
      const [bx, by] = await at(to);
      await page.touchscreen.touchStart(ax, ay);
      for (let i = 1; i <= 6; i++) await page.touchscreen.touchMove(ax + (bx - ax) * i / 6, ay + (by - ay) * i / 6);
      await page.touchscreen.touchEnd();
    },
  };
}

// Whether `card` fits anywhere in state s: a one always, else on a pile
// showing the card below it.
const fitsNow = (s, card) => card % 10 === 1 || s.piles.includes(card - 1);

// What a finger and an eye need of the page: the switch 40 px tall and
// clear of every edge, the turn line shown upright, gone turned.
async function looks(page, label, upright) {
  const l = await page.evaluate(() => {
    const box = (el) => { const r = el.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom]; };
    const turn = document.getElementById('turn');
    return { vw: document.documentElement.clientWidth, vh: document.documentElement.clientHeight,
      marks: box(document.getElementById('marks')), window: box(document.getElementById('window')),
      table: box(document.getElementById('table')), bar: box(document.getElementById('menubar')),
      onBar: document.getElementById('marks').classList.contains('onbar'),
      turn: getComputedStyle(turn).display !== 'none' ? box(turn) : null, turnText: turn.textContent };
  });
  const [ml, mt, mr, mb] = l.marks;
  check(mb - mt >= 40, `${label}: the switch is ${mb - mt} CSS px tall`);
  // Over the menu bar's empty end, where nothing else leaves room, it
  // shares the bar's top edge.
  const onBar = l.onBar && mt >= l.bar[1] && mb <= l.bar[3];
  check(ml >= 8 && (mt >= 8 || onBar) && l.vw - mr >= 8 && l.vh - mb >= 8,
    `${label}: the switch ${l.marks} touches an edge of ${l.vw} x ${l.vh}`);
  const overlaps = (a, b) => a[0] < b[2] && b[0] < a[2] && a[1] < b[3] && b[1] < a[3];
  check(!overlaps(l.marks, l.table) && (onBar || !overlaps(l.marks, l.window)), `${label}: the switch over the window`);
  if (upright) {
    check(l.turn !== null && /Turn your phone/.test(l.turnText), `${label}: no line suggests turning the phone`);
    if (l.turn) check(!overlaps(l.turn, l.window) && !overlaps(l.turn, l.marks) && l.turn[1] >= 0,
      `${label}: the turn line ${l.turn} over the window or the switch`);
  } else {
    check(l.turn === null, `${label}: the turn line still shows turned`);
  }
}

// Every dialog: its smallest text at least 12 CSS px as shown (scale and
// all), its buttons at least 40 px, inside the screen.
async function dialogsRead(page, label) {
  const values = ['2'].concat(...[0, 1, 2, 3].map((i) => [`: ${i * 9}`, `: ${i}`, `: ${i * 7}`, `: ${i * 700}`]));
  for (const [name, texts] of [['about', []], ['results', values], ['score', [': 104', ': -20', ': 0', ': 77']],
    ['question', ['Continue Game ?']]]) {
    await page.evaluate((name, texts) => Module.page.showDialog(name, texts, -1, -1, () => {}), name, texts);
    const d = await page.evaluate(() => {
      const d = document.querySelector('dialog[open]');
      const r = d.getBoundingClientRect(), z = r.width / d.offsetWidth;
      const texts = [...d.querySelectorAll('.title, .l, .cap, button.push')].filter((el) => el.textContent.trim());
      const clipped = texts.filter((el) => {
        const b = el.getBoundingClientRect();
        return b.left < r.left || b.right > r.right + 0.5 || b.bottom > r.bottom + 0.5;
      }).map((el) => el.textContent);
      return { id: d.id, z, box: [r.left, r.top, r.right, r.bottom], vw: innerWidth, vh: innerHeight, clipped,
        least: Math.min(...texts.map((el) => parseFloat(getComputedStyle(el).fontSize) * z)),
        buttons: [...d.querySelectorAll('button')].map((b) => b.getBoundingClientRect().height),
        button: (() => { const b = d.querySelector('button.default').getBoundingClientRect(); return [b.left + b.width / 2, b.top + b.height / 2]; })() };
    });
    // Measured through rounded boxes: a hair under is 12.
    check(d.least >= 11.99, `${label} ${d.id}: text ${d.least.toFixed(3)} CSS px`);
    check(d.buttons.every((b) => b >= 40), `${label} ${d.id}: buttons ${d.buttons} CSS px tall`);
    check(d.box[0] >= 0 && d.box[1] >= 0 && d.box[2] <= d.vw + 0.01 && d.box[3] <= d.vh + 0.01,
      `${label} ${d.id}: ${d.box} outside ${d.vw} x ${d.vh}`);
    check(d.clipped.length === 0, `${label} ${d.id}: text outside the dialog: ${d.clipped}`);
    await page.screenshot({ path: join(shotDir, `${label}-dialog-${name}.png`) });
    await page.touchscreen.tap(...d.button);
    check(await page.evaluate(() => !document.querySelector('dialog[open]')), `${label} ${d.id}: a tap on its button closes it`);
  }
}

try {
  for (const phone of Phones) {
    step = phone.name;
    const page = await open(phone);
    const f = finger(page);
    const matches = (what) => T.canvasMatches(page, check, `${phone.name} ${what}`);
    await page.keyboard.press('F2');
    check((await T.probe(page)).running === 1, 'F2 deals');
    await looks(page, `${phone.name} upright`, true);
    await page.screenshot({ path: join(shotDir, `${phone.name}-1-dealt.png`) });

    // Taps lay every card that fits. A quick tap on the stock turns it
    // until one does; the stock's own card is laid by a held press. The
    // computers play on: a card beaten to its pile fits nowhere when the
    // tap comes, and bounces.
    step = `${phone.name} taps`;
    if (process.env.TRACE) console.log(step);
    let laid = 0, byTap = 0, byHold = 0;
    for (let i = 0; i < 600 && (byTap < 2 || byHold < 1); i++) {
      const s = await T.probe(page);
      if (!s.running) break;
      const fits = [0, 1, 2, 3, 4].filter((k) => s.offered[k] && fitsNow(s, s.offered[k]));
      if (fits.length === 0) {
        const pos = s.stockPos;
        await f.tap(T.grab(0), 3);
        const t = await T.probe(page);
        check(t.stockPos !== pos || t.offered[0] !== s.offered[0] || !t.running, 'a quick tap on the stock turns it');
        if (i >= 60) await T.sleep(100);  // the stock's cards may all wait for the computers' piles
        continue;
      }
      // A row or reserve card first, as those lay by a tap.
      const slot = fits.find((k) => k !== 0) ?? 0;
      const card = s.offered[slot];
      if (slot === 0) {
        await f.hold(T.grab(0), LongPressMs + 150);
        tally_.held++;
      } else {
        await f.tap(T.grab(slot), i % 3 === 0 ? 4 : 0);
        tally_.taps++;
      }
      const t = await T.probe(page);
      if (t === null) break;  // the last reserve card ended the round
      check(t.dragging === 0, 'no card held after the tap');
      if (t.offered[slot] !== card || t.reserve !== s.reserve || t.stockPos !== s.stockPos) {
        laid++;
        if (slot === 0) byHold++;
        else byTap++;
      }
      else if (fitsNow(t, card)) check(false, `${card} fits but a tap on place ${slot} left it: ${JSON.stringify(t)}`);
      else tally_.beaten++;
      await matches(`after a tap on place ${slot}`);
    }
    check(byTap >= 2 && byHold >= 1, `${byTap} cards laid by taps, ${byHold} by a held press on the stock`);
    await page.screenshot({ path: join(shotDir, `${phone.name}-2-tapped.png`) });

    // A tap on a card that fits nowhere bounces: the card stays, nothing is held.
    step = `${phone.name} bounce`;
    if (process.env.TRACE) console.log(step);
    let bounced = false;
    for (let i = 0; i < 200 && !bounced; i++) {
      const s = await T.probe(page);
      const slot = [1, 2, 3, 4].find((k) => s.offered[k] && !fitsNow(s, s.offered[k]));
      if (slot === undefined) { await f.tap(T.grab(0)); continue; }
      await f.tap(T.grab(slot));
      const t = await T.probe(page);
      // A computer may have made it fit meanwhile: then it was laid.
      if (t.offered[slot] === s.offered[slot]) {
        bounced = true;
        check(t.dragging === 0, 'the card bounced home');
        await matches('bounced');
      }
    }
    check(bounced, 'a tap on a card that fits nowhere');
    tally_.bounced += bounced ? 1 : 0;

    // Drags: a realistic one lands as before; one just past the tap's slop
    // (14 CSS px) is a drag, which drops where it ends and bounces.
    step = `${phone.name} drags`;
    if (process.env.TRACE) console.log(step);
    if (await T.layACard(page, check, f.drag, () => f.tap(T.grab(0)))) {
      tally_.drags++;
      await matches('after a drag');
    }
    let s = await T.probe(page);
    const slot = [1, 2, 3, 4].find((k) => s.offered[k] && fitsNow(s, s.offered[k]) && s.offered[k] % 10 !== 1);
    if (slot !== undefined) {
      const [x, y] = await T.tableToPage(page, ...T.grab(slot));
      await page.touchscreen.touchStart(x, y);
      await page.touchscreen.touchMove(x, y + 7);
      await page.touchscreen.touchMove(x, y + 14);
      await page.touchscreen.touchEnd();
      const t = await T.probe(page);
      check(t.offered[slot] === s.offered[slot] && t.dragging === 0, `a short drag laid nothing: ${JSON.stringify(t)}`);
      await matches('after a short drag');
    }

    step = `${phone.name} dialogs`;
    if (process.env.TRACE) console.log(step);
    await stopRound(page);
    await dialogsRead(page, phone.name);

    step = `${phone.name} turned`;
    if (process.env.TRACE) console.log(step);
    await page.setViewport({ width: phone.height, height: phone.width, deviceScaleFactor: phone.ratio, isMobile: true, hasTouch: true });
    await T.fitted(page, phone.ratio, check, 'turned');
    await looks(page, `${phone.name} turned`, false);
    await page.screenshot({ path: join(shotDir, `${phone.name}-3-turned.png`) });
    await dialogsRead(page, `${phone.name}-turned`);
    await page.close();
  }

  // Back and reload during a round ask; outside one they do not.
  step = 'back';
  if (process.env.TRACE) console.log(step);
  let page = await open(Phones[2]);
  const dialogs = [];
  page.on('dialog', (d) => { dialogs.push(d.type()); d.dismiss(); });
  const question = () => page.waitForFunction(() => document.getElementById('question').open, { timeout: 60000 })
    .then(() => true, () => false);
  const tapButton = async (answer) => {
    const p = await page.evaluate((a) => {
      const r = document.querySelector(`#question button[data-answer="${a}"]`).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, answer);
    await page.touchscreen.tap(...p);
  };
  await page.keyboard.press('F2');
  check(await page.evaluate(() => history.state?.quorvane === 'round'), 'a round keeps a history entry of its own');
  await page.evaluate(() => history.back());
  check(await question(), 'the back gesture mid-round asks');
  check(await page.evaluate(() => document.querySelector('#question [data-value]').textContent) === 'Continue Game ?',
    'the game\'s question');
  await page.screenshot({ path: join(shotDir, 'back-asks.png') });
  await tapButton(1);
  await page.waitForFunction(() => history.state?.quorvane === 'round' && !document.querySelector('dialog[open]'),
    { timeout: 60000 }).catch(() => check(false, 'Ja did not keep the page and its entry'));
  let s = await T.probe(page);
  check(s.running === 1, `Ja plays on: ${JSON.stringify(s)}`);
  await T.canvasMatches(page, check, 'after Ja');
  await page.evaluate(() => history.back());
  check(await question(), 'a second back asks again');
  await tapButton(0);
  check(await leftFor(page, 'about:blank'), `Nein leaves as the back meant to: ${page.url()}`);
  await page.close();

  step = 'reload';
  if (process.env.TRACE) console.log(step);
  page = await open(Phones[2]);
  page.on('dialog', (d) => { dialogs.push(d.type()); d.dismiss(); });
  await page.keyboard.press('F2');
  await page.evaluate(() => { window.__stayed = true; setTimeout(() => location.reload(), 0); });
  for (let i = 0; i < 1200 && !dialogs.includes('beforeunload'); i++) await T.sleep(50);
  check(dialogs.includes('beforeunload'), `a reload mid-round asks: ${dialogs}`);
  check(await page.evaluate(() => window.__stayed === true) && (await T.probe(page)).running === 1,
    'dismissed, the round plays on');
  await stopRound(page);
  dialogs.length = 0;
  await page.reload({ waitUntil: 'load' });
  check(dialogs.length === 0 && await page.evaluate(() => window.__stayed === undefined),
    `outside a round a reload asks nothing: ${dialogs}`);
  await page.close();

  // A round played and stopped leaves its entry behind: one back still
  // leaves, asking nothing.
  step = 'back after a round';
  page = await open(Phones[0]);
  page.on('dialog', (d) => { dialogs.push(d.type()); d.dismiss(); });
  await page.keyboard.press('F2');
  await stopRound(page);
  await page.evaluate(() => history.back());
  check(await leftFor(page, 'about:blank') && dialogs.length === 0,
    `outside a round one back leaves, asking nothing: ${page.url()} ${dialogs}`);
  await page.close();

  // A mouse: a click on a card that fits lays nothing, and the page asks
  // nothing of it but what it always did.
  step = 'mouse';
  if (process.env.TRACE) console.log(step);
  page = await open({ width: 1024, height: 700, ratio: 1 }, false);
  await page.keyboard.press('F2');
  for (let i = 0; i < 200; i++) {
    s = await T.probe(page);
    const k = [1, 2, 3, 4].find((x) => s.offered[x] && fitsNow(s, s.offered[x]));
    if (k === undefined) {
      const [x, y] = await T.tableToPage(page, ...T.grab(0));
      await page.mouse.click(x, y, { button: 'right' });
      continue;
    }
    const [x, y] = await T.tableToPage(page, ...T.grab(k));
    await page.mouse.click(x, y);
    const t = await T.probe(page);
    check(t.offered[k] === s.offered[k] && t.pileCount === s.pileCount, `a click laid ${s.offered[k]}`);
    await T.canvasMatches(page, check, 'after a click');
    break;
  }
  check(await page.evaluate(() => getComputedStyle(document.getElementById('turn')).display) === 'none',
    'no turn line for a mouse');
  await page.close();
} finally {
  await close();
}

console.log(`taps ${tally_.taps}, held presses on the stock ${tally_.held}, bounces ${tally_.bounced}, ` +
  `drags ${tally_.drags}, cards beaten to their pile ${tally_.beaten}`);
finish(failures(), `all checks passed; screenshots in ${shotDir}`);
