// The page played from the keyboard in Debian's Chromium, headless: the
// cursor's ring shows only after a table key and goes at a mouse press; cards
// are picked up, carried, laid, bounced and sent home, the stock turned, a
// pile started, the page says where the cursor is, and the key that
// ends a round leaves its Results open. After every step the canvas must
// show exactly the table bitmap the wasm holds: the ring lies over the
// canvas, never in it. The browser keeps every key the game
// did not use.
// Usage: node keys_test.mjs PAGE_DIR [SCREENSHOT_DIR]
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { finish, openBrowser, tally, watchProblems } from './harness.mjs';
import { PilePos, SlotList, canvasMatches, fitted, fitting, layACard, probe, tableToPage } from './page_checks.mjs';

const [pageDir, shotDir = join(tmpdir(), 'quorvane-keys-shots')] = process.argv.slice(2);

let step = '';
const { check, failures } = tally(() => step);

const { browser, site, close } = await openBrowser({ serveDir: pageDir, shotDir });
const problems = [];

try {
  const page = await browser.newPage();
  watchProblems(page, problems);
  await page.setViewport({ width: 800, height: 600, deviceScaleFactor: 1 });

  const shot = (name) => page.screenshot({ path: join(shotDir, `${name}.png`) });
  const matches = (label) => canvasMatches(page, check, label);
  const press = async (...keys) => { for (const k of keys) await page.keyboard.press(k); };
  // The ring's frame in table pixels, or null while it is hidden.
  const ring = () => page.evaluate(() => {
    const r = document.getElementById('cursor');
    if (getComputedStyle(r).display === 'none') return null;
    const b = r.getBoundingClientRect(), c = document.getElementById('table').getBoundingClientRect();
    const s = c.width / 612;
    return [(b.left - c.left) / s, (b.top - c.top) / s, b.width / s, b.height / s].map(Math.round);
  });
  const ringOn = (pos) => [pos[0] - 3, pos[1] - 3, 51, 66];
  // What was said last: a place the cursor came to is named as the focus
  // goes to it (the live region emptied then); anything else is the live
  // region's. accessibility_test.mjs reads both from the accessibility tree.
  const said = () => page.evaluate(() => {
    const live = document.getElementById('spoken').textContent.trim();
    const at = document.getElementById(document.getElementById('table').getAttribute('aria-activedescendant'));
    return live || (at ? at.getAttribute('aria-label') : '');
  });
  // Whether the page kept a key from the browser.
  const kept = (key) => page.evaluate((key) => {
    const e = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true });
    document.body.dispatchEvent(e);
    return e.defaultPrevented;
  }, key);
  const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

  // The keys that carry the card at a human's place (0..4) to a pile.
  function path(slot, pile) {
    const keys = [String(slot + 1), 'Enter', 'ArrowDown'];
    if (pile > 8) keys.push('ArrowDown');
    const column = (pile - 1) % 8;
    for (let at = slot; at !== column; at += Math.sign(column - slot)) keys.push(column > slot ? 'ArrowRight' : 'ArrowLeft');
    return keys;
  }
  // Laid from the keyboard, for layACard: its drag's from and to name the
  // place and the pile.
  async function keyDrag(from, to) {
    const slot = SlotList.findIndex((p) => p[0] + 20 === from[0]);
    const pile = PilePos.findIndex((p) => p && p[0] + 20 === to[0] && p[1] + 30 === to[1]);
    await press(...path(slot, pile));
    check(same(await ring(), ringOn(PilePos[pile])), `the cursor on pile ${pile}`);
    await matches(`carried to pile ${pile}`);
    await press('Enter');
    await matches(`dropped on pile ${pile}`);
  }

  step = 'load';
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0);
  check(!(await kept('ArrowDown')) && !(await kept('Enter')), 'no round: the browser keeps the arrows and Enter');
  await press('ArrowDown');
  check(await ring() === null, 'no cursor before a round');

  step = 'deal';
  await press('F2');
  check((await probe(page)).running === 1, 'F2 deals');
  check(await ring() === null, 'no cursor before a table key');

  step = 'cursor';
  await press('ArrowRight');
  check(same(await ring(), ringOn(SlotList[0])), `the first arrow shows the cursor on the stock: ${await ring()}`);
  check((await said()).startsWith('Stock: '), `said: ${await said()}`);
  await matches('cursor shown');
  await shot('01-cursor-stock');
  await press('3');
  check(same(await ring(), ringOn(SlotList[2])), '3 puts the cursor on row 1');
  check((await said()).startsWith('Row 1: '), `said: ${await said()}`);

  step = 'carry and escape';
  const dealt = await probe(page);
  await press('Enter', 'ArrowDown');
  let s = await probe(page);
  check(s.dragging === 1, 'Enter picks up row 1');
  check(same(await ring(), ringOn(PilePos[3])), 'Down takes it over pile 3');
  await matches('carrying');
  await shot('02-carrying');
  await press('Escape');
  s = await probe(page);
  check(s.dragging === 0 && s.offered[2] === dealt.offered[2], 'Escape sends it home');
  check((await said()).endsWith(' back to row 1.'), `said: ${await said()}`);
  await matches('sent home');
  check(await kept('Escape'), 'Escape with nothing carried is the table\'s');
  check((await said()) === 'Nothing in hand.', `Escape with nothing carried: ${await said()}`);
  check(await kept('ArrowLeft') && !(await kept('x')), 'during a round the game keeps its keys and only those');

  // Before any card is laid, so that the human's ones are still to play.
  // Every pass through the stock shows only every third card, so a single
  // one left in it can stay hidden for several passes: turn for long enough
  // that missing it is out of the question, and take a one from any place.
  // A deal may bury every one under the reserve: then deal again.
  step = 'one';
  let started = false;
  for (let deal = 0; deal < 3 && !started; deal++) {
    if (deal > 0) {
      await page.keyboard.down('Control');
      await page.keyboard.press('F2');
      await page.keyboard.up('Control');
      await press('F2');
    }
    for (let i = 0; i < 200 && !started; i++) {
      s = await probe(page);
      const slot = s.offered.findIndex((card) => card % 10 === 1);
      if (slot < 0) { await press(' '); continue; }
      await press(...path(slot, 1), 'Enter');
      const after = await probe(page);
      started = after.pileCount > s.pileCount && after.offered[slot] !== s.offered[slot];
    }
  }
  check(started, `a one started a pile, in ${JSON.stringify(s)}`);
  await matches('one laid');

  step = 'lay';
  const turn = () => page.keyboard.press(' ');
  if (await layACard(page, check, keyDrag, turn)) await shot('03-laid');

  step = 'bounce';
  let wrong = null;
  for (let i = 0; i < 200 && !(wrong = fitting(await probe(page), false)); i++) await press(' ');
  check(wrong !== null, 'a card that fits nowhere');
  if (wrong) {
    await press(...path(wrong.slot, 16), 'Enter');
    s = await probe(page);
    check(s.dragging === 0 && s.offered[wrong.slot] === wrong.card, 'the wrong card went back');
    await matches('bounced');
  }

  step = 'stock';
  const before = (await probe(page)).stockPos;
  await press(' ');
  check((await probe(page)).stockPos !== before, 'Space turns the stock');
  await matches('stock turned');


  step = 'mouse';
  const [fx, fy] = await tableToPage(page, 300, 390);
  await page.mouse.click(fx, fy);
  check(await ring() === null, 'a mouse press hides the cursor');
  await matches('after the mouse');

  step = 'ratio 2';
  await page.setViewport({ width: 1400, height: 1000, deviceScaleFactor: 2 });
  await fitted(page, 2, check, 'ratio 2');
  await press('ArrowDown', '4');
  check(same(await ring(), ringOn(SlotList[3])), `the cursor on row 2 at ratio 2: ${await ring()}`);
  await matches('cursor at ratio 2');
  await shot('04-ratio-2-row');
  await press('Enter', 'ArrowDown', 'ArrowDown', 'ArrowRight');
  check(same(await ring(), ringOn(PilePos[13])), 'the cursor on pile 13 at ratio 2');
  await matches('carrying at ratio 2');
  await shot('05-ratio-2-carrying');
  await press('Escape');

  step = 'stop';
  await page.keyboard.down('Control');
  await page.keyboard.press('F2');
  await page.keyboard.up('Control');
  check((await probe(page)).running === 0 && await ring() === null, 'Ctrl+F2 stops the round; the cursor goes');

  // The Enter that lays the last reserve card ends the round and opens
  // Results; that same key press must not close it (the dialog's button
  // takes the focus during the keydown). The test page's hook leaves the
  // human one reserve card, a one, which starts a pile wherever it lands.
  step = 'round end by keys';
  await press('F2');
  const one = await page.evaluate(() => Module._qv_test_last_reserve_card());
  check(one % 10 === 1 && (await probe(page)).reserve === 1, `the reserve down to one card, a one: ${one}`);
  await press('2', 'Enter', 'ArrowDown');
  check((await probe(page)).dragging === 1, 'the last reserve card carried to the piles');
  await page.keyboard.press('Enter');
  // Whatever that key press did has been done once the page has had a frame and a task.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  const shown = () => page.evaluate(() => {
    const open = [...document.querySelectorAll('dialog[open]')].map((d) => d.id);
    const results = document.getElementById('results');
    return { open, visible: results.checkVisibility() && results.getBoundingClientRect().width > 0,
      winner: results.querySelector('[data-value]').textContent };
  });
  let d = await shown();
  check(same(d.open, ['results']) && d.visible && d.winner === '1',
    `Results open and showing, the human the winner, after the key that ended the round: ${JSON.stringify(d)}`);
  await shot('06-results-after-last-key');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('question').open, { timeout: 60000 })
    .catch(() => check(false, 'a new Enter did not close Results and ask to continue'));
  d = await shown();
  check(same(d.open, ['question']), `a new Enter closed Results: ${JSON.stringify(d)}`);
  await press('Escape');
  await page.waitForFunction(() => !document.querySelector('dialog[open]'), { timeout: 60000 })
    .catch(() => check(false, 'Esc did not answer Nein'));
  check((await probe(page)).running === 0, 'Nein: no round runs');
  check(problems.length === 0, `console errors: ${problems.join('; ')}`);
} finally {
  await close();
}

finish(failures(), `all checks passed; screenshots in ${shotDir}`);
