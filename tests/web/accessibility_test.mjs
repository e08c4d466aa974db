// The page as assistive technology reads it, in Debian's Chromium, headless:
// the table is a named, described application; Tab stops at the menu bar
// and the table; the menus say when they are open, take the focus and move
// it with the arrows past greyed items; a mouse player sees no focus at all.
// Usage: node accessibility_test.mjs PAGE_DIR
import { finish, openBrowser, tally, watchProblems } from './harness.mjs';

const [pageDir] = process.argv.slice(2);

let step = '';
const { check, failures } = tally(() => step);

function* walk(node) {
  if (!node) return;
  yield node;
  for (const child of node.children ?? []) yield* walk(child);
}
const find = (root, pred) => {
  for (const n of walk(root)) if (pred(n)) return n;
  return null;
};
const brief = (n) => n && `${n.role} "${n.name}"`;

const { browser, site, close } = await openBrowser({ serveDir: pageDir });
const problems = [];

try {
  const page = await browser.newPage();
  watchProblems(page, problems);
  await page.setViewport({ width: 800, height: 600 });

  const tree = () => page.accessibility.snapshot();
  // The node with the keyboard focus, below the document itself.
  async function focused() {
    const root = await tree();
    return find(root, (n) => n !== root && n.focused);
  }
  async function expectFocus(role, name, what) {
    const n = await focused();
    check(n && n.role === role && n.name === name, `${what}: focus on ${brief(n)}, want ${role} "${name}"`);
    return n;
  }
  const menuTitle = async (name) => find(await tree(), (n) => n.role === 'menuitem' && n.name === name
    && n.haspopup === 'menu');
  const press = (key) => page.keyboard.press(key);
  async function chord(modifier, key) {
    await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    await page.keyboard.up(modifier);
  }
  const shownFocus = () => page.evaluate(() => document.activeElement.matches(':focus-visible'));
  const probe = () => page.evaluate(() => JSON.parse(UTF8ToString(Module._qv_probe())));
  async function centreOf(selector) {
    return page.evaluate((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    }, selector);
  }
  async function click(selector, options) {
    const [x, y] = await centreOf(selector);
    await page.mouse.click(x, y, options);
  }

  // ---- what the page says it is ---------------------------------------

  step = 'load';
  await page.goto(`${site.url}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => performance.getEntriesByName('quorvane-first-paint').length > 0
    && document.querySelectorAll('#menubar .item').length > 0);
  let root = await tree();
  const table = find(root, (n) => n.name === 'Card table');
  check(table && table.role === 'application', `the table: ${brief(table)}`);
  check(/five cards/.test(table?.description) && /centre piles/.test(table?.description),
    `the table's description: ${table?.description}`);
  const bar = find(root, (n) => n.role === 'menubar');
  check(bar !== null, 'a menu bar');
  const titles = (bar?.children ?? []).map((n) => [n.role, n.name, n.haspopup, !!n.expanded, n.keyshortcuts]);
  check(JSON.stringify(titles) === JSON.stringify([['menuitem', 'Game', 'menu', false, 'Alt+G'],
    ['menuitem', 'CPU Level', 'menu', false, 'Alt+C'], ['menuitem', 'Help', 'menu', false, 'Alt+H']]),
  `the bar's menus: ${JSON.stringify(titles)}`);

  // ---- a mouse player sees what the page always showed -----------------

  // The mouse takes no focus: a press on the table or a title leaves it
  // where it was. An open menu has it, for a screen reader to follow, and
  // gives it back.
  step = 'mouse';
  const before = await page.screenshot();
  await click('#table');
  await click('#menubar .menu:nth-child(3) > span');
  check((await menuTitle('Help'))?.expanded === true, 'Help says it is open');
  await expectFocus('menu', 'Help', 'a menu opened by the mouse');
  await page.mouse.click(700, 500);  // elsewhere: the menu closes
  check(!(await menuTitle('Help'))?.expanded, 'Help says it is closed');
  check(await focused() === null, `the focus back on the page: ${brief(await focused())}`);
  check(Buffer.compare(before, await page.screenshot()) === 0, 'the page looks as it did before the clicks');
  await click('#menubar .menu:nth-child(1) > span');
  await click('#menubar .menu:nth-child(1) .item:nth-child(1)');
  check((await probe()).running === 1 && !await shownFocus(), 'New Game from the mouse, with no focus outline');
  await press('F2');
  await chord('Control', 'F2');
  check((await probe()).running === 0 && !await shownFocus(), 'Ctrl+F2 after the mouse shows no focus outline');

  // ---- Tab order --------------------------------------------------------

  // From the top of a fresh page: a click sets where Tab starts.
  step = 'tab';
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => document.querySelectorAll('#menubar .item').length > 0);
  await press('Tab');
  await expectFocus('menuitem', 'Game', 'the first Tab');
  check(await shownFocus(), 'the Game title shows its focus');
  await press('Tab');
  await expectFocus('application', 'Card table', 'the second Tab');
  check(await shownFocus(), 'the table shows its focus');
  await chord('Shift', 'Tab');
  await expectFocus('menuitem', 'Game', 'Shift+Tab');

  // ---- the bar and its menus from the keyboard ------------------------

  step = 'bar';
  for (const [key, name] of [['ArrowRight', 'CPU Level'], ['ArrowRight', 'Help'], ['ArrowRight', 'Game'],
    ['ArrowLeft', 'Help'], ['ArrowLeft', 'CPU Level'], ['ArrowLeft', 'Game']]) {
    await press(key);
    await expectFocus('menuitem', name, key);
  }
  await press('Enter');
  check((await menuTitle('Game'))?.expanded === true, 'Enter opens Game, which says so');
  await expectFocus('menuitem', 'New Game', 'Enter on Game');
  const game = find(await tree(), (n) => n.role === 'menu' && n.name === 'Game');
  const items = (game?.children ?? []).map((n) => [n.name, !!n.disabled, n.keyshortcuts ?? '']);
  check(JSON.stringify(items) === JSON.stringify([['New Game', false, 'F2'], ['Stop Game', true, 'Control+F2'],
    ['Exit', false, '']]), `the Game menu: ${JSON.stringify(items)}`);
  // Stop Game is greyed before a round: the arrows pass it over.
  for (const [key, name] of [['ArrowDown', 'Exit'], ['ArrowDown', 'New Game'], ['ArrowUp', 'Exit'],
    ['ArrowUp', 'New Game']]) {
    await press(key);
    await expectFocus('menuitem', name, `${key} in Game`);
  }
  await press('Escape');
  check(!(await menuTitle('Game'))?.expanded, 'Esc closes Game, which says so');
  await expectFocus('menuitem', 'Game', 'Esc');

  step = 'levels';
  await press('ArrowRight');
  await press(' ');
  await expectFocus('menuitemcheckbox', '1', 'Space on CPU Level');
  check((await focused())?.checked === true, 'level 1 is checked');
  await press('ArrowDown');
  await press('ArrowDown');
  const three = await expectFocus('menuitemcheckbox', '3', 'two down');
  check(three && !three.checked && three.keyshortcuts === 'Control+3', `level 3: ${JSON.stringify(three)}`);
  await press('Enter');
  check((await probe()).slowness === 8, 'Enter chose level 3');
  await expectFocus('menuitem', 'CPU Level', 'after choosing, the title');
  await press('ArrowUp');
  await expectFocus('menuitemcheckbox', '10', 'the up arrow opens at the last item');
  check(find(await tree(), (n) => n.name === '3' && n.role === 'menuitemcheckbox')?.checked === true,
    'level 3 is checked now');
  // Across the bar with a menu open, and Esc back to the title of the one open.
  await press('ArrowRight');
  await expectFocus('menu', 'Help', 'the right arrow in an open menu');
  check((await menuTitle('Help'))?.expanded && !(await menuTitle('CPU Level'))?.expanded, 'Help open, CPU Level not');
  await press('Escape');
  await expectFocus('menuitem', 'Help', 'Esc from the menu the arrows opened');

  step = 'about';
  await press('Enter');
  await expectFocus('menuitem', 'About', 'Enter on Help');
  await press('Enter');
  await expectFocus('button', 'OK', 'the About dialog');
  check(find(await tree(), (n) => n.role === 'dialog')?.name === 'About', 'the dialog is named About');
  await press('Enter');
  await expectFocus('menuitem', 'Help', 'after About');

  // ---- a round: greyed menus and items are passed over ----------------

  step = 'playing';
  await press('F2');
  check((await probe()).running === 1, 'F2 dealt');
  await press('Tab');
  await expectFocus('application', 'Card table', 'Tab to the table');
  await chord('Alt', 'g');
  // As before, Alt+G marks the menu's first item, greyed or not.
  await expectFocus('menuitem', 'New Game', 'Alt+G while playing');
  check((await focused())?.disabled === true, 'New Game is greyed while playing');
  for (const name of ['Stop Game', 'Exit', 'Stop Game']) {
    await press('ArrowDown');
    await expectFocus('menuitem', name, 'down in Game while playing');
  }
  await press('Escape');
  await expectFocus('application', 'Card table', 'Esc gives the focus back to the table');
  check(await shownFocus(), 'the table shows the focus the keyboard gave it');
  root = await tree();
  const greyed = (find(root, (n) => n.role === 'menubar')?.children ?? []).map((n) => !!n.disabled);
  check(JSON.stringify(greyed) === '[false,true,true]', `CPU Level and Help greyed: ${greyed}`);
  await chord('Shift', 'Tab');
  await expectFocus('menuitem', 'Help', 'Shift+Tab to the bar');
  await press('ArrowRight');
  await expectFocus('menuitem', 'Game', 'the arrows pass greyed menus over');
  await press('ArrowRight');
  await expectFocus('menuitem', 'Game', 'Game alone is open to the arrows');
  await chord('Control', 'F2');
  check((await probe()).running === 0, 'Ctrl+F2 stopped the round');

  // ---- the table's places: the focus follows the cursor ---------------

  // After each table key, what the session said (the page's announce,
  // recorded on its way in) is either the name of the place the table's
  // active descendant now is, with the live region empty, or what the live
  // region says. A place's name is also checked against the game's state.
  step = 'places';
  await page.evaluate(() => {
    const announce = Module.page.announce;
    window.__said = [];
    Module.page.announce = function (text, place, arrived) {
      window.__said.push({ text, place, arrived });
      return announce.apply(this, arguments);
    };
  });
  const cdp = await page.createCDPSession();
  // The table's active descendant, its name and the live region's text,
  // from Chromium's own accessibility tree.
  async function heard() {
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    const table = nodes.find((n) => n.role?.value === 'application' && n.name?.value === 'Card table');
    const rel = table?.properties?.find((p) => p.name === 'activedescendant');
    const id = rel?.value?.relatedNodes?.[0]?.backendDOMNodeId;
    const active = id === undefined ? null : nodes.find((n) => n.backendDOMNodeId === id);
    const live = nodes.find((n) => n.properties?.some((p) => p.name === 'live' && p.value.value === 'polite'));
    const liveText = (live?.childIds ?? []).map((c) => nodes.find((n) => n.nodeId === c)?.name?.value ?? '').join('');
    return { active: active && { role: active.role.value, name: active.name?.value ?? '' }, live: liveText.trim(),
      focusedTable: table?.properties?.some((p) => p.name === 'focused' && p.value.value) ?? false };
  }
  const colours = ['blue', 'red', 'green', 'yellow'];
  const cardName = (c) => (c === 0 ? 'empty' : c === 41 ? 'closed' : `${colours[Math.floor((c - 1) / 10)]} ${(c - 1) % 10 + 1}`);
  // The place's name as the game's state gives it, read in one go with the
  // names the page holds, so no computer moves between the two.
  const namesAndState = () => page.evaluate(() => ({
    names: [...document.querySelectorAll('#table > [id^=place-]')].map((el) => el.getAttribute('aria-label')),
    active: document.getElementById('table').getAttribute('aria-activedescendant'),
    s: JSON.parse(UTF8ToString(Module._qv_probe())),
  }));
  function expectedName(i, s) {
    if (i >= 5) return `Pile ${i - 4}: ${cardName(s.piles[i - 5])}`;
    const shown = cardName(s.offered[i]);
    return [`Stock: ${shown}`, `Reserve: ${shown}, ${s.reserve} cards`, `Row 1: ${shown}`, `Row 2: ${shown}`,
      `Row 3: ${shown}`][i];
  }
  await press('F2');
  check((await probe()).running === 1, 'F2 dealt');
  await page.focus('#table');
  let h = await heard();
  check(h.active === null && h.live === '', `no active place before a table key: ${JSON.stringify(h)}`);
  const keys = ['ArrowRight', '3', 'ArrowDown', 'ArrowRight', 'ArrowDown', 'p', 'c', '2', 'Enter', 'ArrowDown',
    'Escape', '4', 'f', 'Escape', '5', 'Enter', 'ArrowDown', 'ArrowDown', 'ArrowLeft', 'Enter', '1', ' ', '3', '3',
    'ArrowUp', 'f', 'Enter', '2', 'f', 'Escape', 'ArrowLeft'];
  let arrivals = 0, others = 0;
  for (const key of keys) {
    const before = await page.evaluate(() => window.__said.length);
    await press(key);
    const last = await page.evaluate(() => window.__said.at(-1));
    const count = await page.evaluate(() => window.__said.length);
    if (count === before) continue;  // an Escape with nothing carried, a key at the edge
    h = await heard();
    check(h.focusedTable, `${key}: the table keeps the focus`);
    if (last.arrived) {
      arrivals++;
      check(h.active?.name === last.text && h.active.role === 'button' && h.live === '',
        `${key}: the focus on "${last.text}", got ${JSON.stringify(h)}`);
    } else {
      others++;
      check(h.live === last.text, `${key}: the live region says "${last.text}", got ${JSON.stringify(h)}`);
    }
    // Every place the focus is not on is named from the game as it stands
    // (the human's, while a card is carried, show what lies under it,
    // which the state read here does not give).
    const n = await namesAndState();
    const wrong = n.names.map((name, i) => (`place-${i}` !== n.active && !(n.s.dragging && i < 5)
      && name !== expectedName(i, n.s)
      ? `${name} / ${expectedName(i, n.s)}` : null)).filter((x) => x);
    check(wrong.length === 0, `${key}: places named apart from the game: ${wrong.join('; ')}`);
  }
  check(arrivals >= 10 && others >= 8, `both channels used: ${arrivals} places, ${others} other sentences`);
  // The digits move the focus as the arrows do, and the name is the place's.
  await press('3');
  let n = await namesAndState();
  h = await heard();
  check(h.active?.name === expectedName(2, n.s) || /^Row 1: /.test(h.live),
    `3 on row 1: ${JSON.stringify(h)}, want ${expectedName(2, n.s)}`);
  await press('ArrowDown');
  n = await namesAndState();
  h = await heard();
  check(h.active?.name === expectedName(7, n.s), `down to pile 3: ${JSON.stringify(h)}, want ${expectedName(7, n.s)}`);

  // A menu open over the round takes every key: the digits, F, P, C, Space
  // and the arrows' way to a place change nothing on the table and say nothing.
  step = 'menu open';
  for (const how of ['Alt+G', 'click']) {
    if (how === 'Alt+G') await chord('Alt', 'g');
    else await click('#menubar .menu:nth-child(1) > span');
    check((await menuTitle('Game'))?.expanded === true, `${how}: Game open`);
    const table = [null, await page.evaluate(() => UTF8ToString(Module._qv_probe()))];
    const saidBefore = await page.evaluate(() => window.__said.length);
    const ringBefore = await page.evaluate(() => document.getElementById('cursor').style.cssText);
    for (const key of ['1', '2', '3', '4', '5', 'f', 'p', 'c', 'F', ' ']) await press(key);
    const after = await page.evaluate(() => UTF8ToString(Module._qv_probe()));
    const s0 = JSON.parse(table[1]), s1 = JSON.parse(after);
    check(s1.stockPos === s0.stockPos && s1.dragging === 0 && JSON.stringify(s1.offered) === JSON.stringify(s0.offered),
      `${how}: the table keys did nothing to the hand: ${table[1]} / ${after}`);
    check(await page.evaluate(() => window.__said.length) === saidBefore, `${how}: nothing said`);
    check(await page.evaluate(() => document.getElementById('cursor').style.cssText) === ringBefore,
      `${how}: the cursor did not move`);
    check((await menuTitle('Game'))?.expanded === true, `${how}: Game still open`);
    await press('Escape');
    if (how === 'click') await page.focus('#table');
  }
  await chord('Control', 'F2');
  check((await probe()).running === 0, 'Ctrl+F2 stopped the round');
  check((await heard()).active === null, 'no active place once the round is over');

  // ---- the menus name items by caption, the shortcut apart -----------

  step = 'menu names';
  const entries = await page.evaluate(() => [...document.querySelectorAll('#menubar .item')].map((el) => [el.textContent, el.getAttribute('aria-keyshortcuts')]));
  const named = [];
  for (const x of walk(await tree())) if (/^menuitem/.test(x.role)) named.push(x.name);
  check(named.length > 0 && named.every((x) => !/\t|Strg|Ctrl/.test(x)), `item names: ${JSON.stringify(named)}`);
  check(entries.some(([text, k]) => /Stop Game/.test(text) && /Strg\+F2/.test(text) && k === 'Control+F2'),
    `Stop Game shows Strg+F2 and is given Control+F2: ${JSON.stringify(entries)}`);

  // ---- dialogs read with what they say --------------------------------

  step = 'results';
  const figures = ['3'];
  for (let p = 0; p < 4; p++) figures.push(`: ${p}1`, `: ${p}2`, `: ${p}3`, `: ${p}4`);
  await page.evaluate((f) => Module.page.showDialog('results', f, 40, 40, () => {}), figures);
  await expectFocus('button', 'Continue', 'Results');
  const results = find(await tree(), (x) => x.role === 'dialog' && x.name === 'Results');
  const said = results?.description ?? '';
  check(/^Player 3 has Quorvane /.test(said.replace(/\s+/g, ' ')), `Results says the winner: ${said}`);
  const order = ['Human', 'Cards', ': 01', 'Penalty', ': 02', 'Points', ': 03', 'Total', ': 04', 'CPU 1', ': 11',
    'CPU 3', ': 34'];
  let from = 0;
  const inOrder = order.every((w) => (from = said.indexOf(w, from)) >= 0);
  check(inOrder && !/Continue/.test(said), `Results describes each player's figures in order: ${said}`);
  await press('Enter');

  // ---- dialogs read in the order they show ----------------------------

  step = 'score';
  await page.evaluate(() => Module.page.showDialog('score', [': 1504', ': -400', ': 0', ': 12'], 40, 40, () => {}));
  const score = find(await tree(), (n) => n.role === 'dialog' && n.name === 'Score');
  const texts = [...walk(score)].filter((n) => n.role === 'StaticText').map((n) => n.name);
  const human = texts.indexOf('Human');
  check(JSON.stringify(texts.slice(human, human + 8)) === JSON.stringify(['Human', ': 1504', 'CPU 1', ': -400', 'CPU 2', ': 0',
    'CPU 3', ': 12']), `Score reads ${JSON.stringify(texts)}`);
  check(/^Score Human : 1504 CPU 1 : -400 CPU 2 : 0 CPU 3 : 12$/.test(score?.description ?? ''),
    `Score describes every score: ${score?.description}`);
  await press('Enter');

  check(problems.length === 0, `console errors: ${problems.join('; ')}`);
} finally {
  await close();
}

finish(failures());
