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

  // ---- dialogs read in the order they show ----------------------------

  step = 'score';
  await page.evaluate(() => Module.page.showDialog('score', [': 1504', ': -400', ': 0', ': 12'], 40, 40, () => {}));
  const score = find(await tree(), (n) => n.role === 'dialog' && n.name === 'Score');
  const texts = [...walk(score)].filter((n) => n.role === 'StaticText').map((n) => n.name);
  const human = texts.indexOf('Human');
  check(JSON.stringify(texts.slice(human, human + 8)) === JSON.stringify(['Human', ': 1504', 'CPU 1', ': -400', 'CPU 2', ': 0',
    'CPU 3', ': 12']), `Score reads ${JSON.stringify(texts)}`);
  await press('Enter');

  check(problems.length === 0, `console errors: ${problems.join('; ')}`);
} finally {
  await close();
}

finish(failures());
