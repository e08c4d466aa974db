// The menu bar, built from the game's MenuTree with the states the game
// gives its items: opening and closing the menus, the mouse and the focus.
// The keyboard's way through them is menu_keys.js.
(function (P) {
  'use strict';
  var doc = P.doc, bar = P.bar;
  var M = P.menus = {
    items: [],      // by menu id: {entry, el, named}
    bar: [],        // the bar's menus in order
    shortcuts: {},  // "Ctrl+F2" -> menu id
    open: null,     // the open menu
    active: -1,     // index into open.items
  };
  var focusBack = null;  // what had the keyboard focus before a menu opened

  // "&New Game": the letter after "&" is underlined and is the access key.
  function caption(el, text) {
    var i = text.indexOf('&');
    el.textContent = '';
    if (i < 0) { el.textContent = text; return ''; }
    var u = doc.createElement('u');
    u.textContent = text.charAt(i + 1);
    el.append(text.slice(0, i), u, text.slice(i + 2));
    return text.charAt(i + 1).toLowerCase();
  }

  P.buildMenus = function (tree) {
    var menu = null;
    tree.forEach(function (e) {
      var el = doc.createElement('div');
      var named = el;  // what assistive technology is told about
      if (e.id === e.parent) {
        el.className = 'menu';
        el.setAttribute('role', 'none');
        var title = doc.createElement('span');
        menu = { id: e.id, el: el, title: title, key: caption(title, e.caption), items: [], drop: doc.createElement('div') };
        // The bar is one stop for Tab; the arrows move along it.
        named = title;
        title.id = 'menu-' + e.id;
        title.setAttribute('role', 'menuitem');
        title.setAttribute('aria-haspopup', 'menu');
        title.setAttribute('aria-expanded', 'false');
        title.setAttribute('aria-keyshortcuts', 'Alt+' + menu.key.toUpperCase());
        title.tabIndex = M.bar.length ? -1 : 0;
        menu.drop.className = 'drop';
        menu.drop.setAttribute('role', 'menu');
        menu.drop.setAttribute('aria-labelledby', title.id);
        menu.drop.tabIndex = -1;
        el.append(title, menu.drop);
        bar.append(el);
        M.bar.push(menu);
        // The whole title box opens its menu, not just the word.
        el.addEventListener('mousedown', function (m) {
          return function (ev) {
            if (m.drop.contains(ev.target)) return;
            ev.preventDefault();
            if (M.open === m) P.closeMenus(); else P.openMenu(m);
          };
        }(menu));
        // Only a mouse slides from menu to menu: a finger's tap on another
        // title enters it too, and the tap itself then opens it.
        el.addEventListener('pointerenter', function (m) {
          return function (ev) { if (ev.pointerType === 'mouse' && M.open && M.open !== m) P.openMenu(m); };
        }(menu));
      } else {
        el.className = 'item';
        el.setAttribute('role', e.checkable ? 'menuitemcheckbox' : 'menuitem');
        el.tabIndex = -1;
        // The tick and the keys as shown are said as the checked state and
        // the shortcut instead.
        var tick = doc.createElement('span');
        tick.className = 'tick';
        tick.setAttribute('aria-hidden', 'true');
        var text = doc.createElement('span');
        text.className = 'caption';
        var keys = doc.createElement('span');
        keys.className = 'keys';
        keys.textContent = e.shown;
        keys.setAttribute('aria-hidden', 'true');
        if (e.keys) el.setAttribute('aria-keyshortcuts', e.keys.replace('Ctrl+', 'Control+'));
        el.append(tick, text, keys);
        menu.items.push(e.id);
        menu.drop.append(el);
        e.key = caption(text, e.caption);
        if (e.keys) M.shortcuts[e.keys] = e.id;
        el.addEventListener('mouseenter', function (m, n) {
          return function () { P.setActive(m.items.indexOf(n)); };
        }(menu, e.id));
        el.addEventListener('click', function (n) {
          return function () { P.choose(n); };
        }(e.id));
      }
      M.items[e.id] = { entry: e, el: el, named: named };
      P.menuChanged(e.id, e.enabled, e.checked);
    });
  };

  P.menuChanged = function (id, enabled, checked) {
    var it = M.items[id];
    if (!it) return;  // the bar is built from the game's states after start-up
    it.entry.enabled = enabled;
    it.entry.checked = checked;
    it.el.classList.toggle('disabled', !enabled);
    it.named.setAttribute('aria-disabled', String(!enabled));
    if (it.entry.checkable) {
      it.named.setAttribute('aria-checked', String(checked));
      it.el.querySelector('.tick').textContent = checked ? '\u2713' : '';
    }
    if (!enabled && M.open && M.open.id === id) P.closeMenus();
  };

  // Focus moves without scrolling the page: nothing a mouse player sees
  // may move with it.
  P.focus = function (el) {
    if (el && el !== doc.activeElement && doc.contains(el)) el.focus({ preventScroll: true });
  };

  // The keyboard focus goes into an open menu, to its active item or else to
  // the menu itself, and back to where it was when the menu closes.
  P.openMenu = function (m) {
    if (!M.items[m.id].entry.enabled) return;
    var back = M.open ? focusBack : doc.activeElement;
    // Opened from the bar, a menu gives the focus back to its own title.
    if (isTitle(back)) back = P.rove(m);
    P.closeMenus();
    focusBack = back;
    M.open = m;
    m.el.classList.add('open');
    placeDrop(m.drop);
    m.title.setAttribute('aria-expanded', 'true');
    M.active = -1;
    P.focus(m.drop);
  };

  // A drop-down kept inside the viewport: in two columns when it is too
  // tall (ten levels under a finger in landscape), moved left when too wide.
  function placeDrop(drop) {
    drop.classList.remove('columns');
    drop.style.left = '';
    var root = doc.documentElement;
    if (drop.getBoundingClientRect().bottom > root.clientHeight) {
      drop.style.gridTemplateRows = 'repeat(' + Math.ceil(drop.children.length / 2) + ', auto)';
      drop.classList.add('columns');
    }
    var over = drop.getBoundingClientRect().right - root.clientWidth;
    if (over > 0) drop.style.left = -over + 'px';
  }

  P.closeMenus = function () {
    if (!M.open) return;
    var m = M.open, back = focusBack;
    m.el.classList.remove('open');
    m.title.setAttribute('aria-expanded', 'false');
    P.setActive(-1);
    M.open = null;
    focusBack = null;
    if (back && back !== doc.body) P.focus(back);
    else if (m.drop.contains(doc.activeElement)) doc.activeElement.blur();
  };

  P.setActive = function (i) {
    if (!M.open) return;
    M.open.items.forEach(function (id, n) { M.items[id].el.classList.toggle('active', n === i); });
    M.active = i;
    if (i >= 0) P.focus(M.items[M.open.items[i]].el);
  };

  function isTitle(el) {
    return M.bar.some(function (m) { return m.title === el; });
  }

  // The one title Tab stops at; returns it.
  P.rove = function (m) {
    M.bar.forEach(function (x) { x.title.tabIndex = x === m ? 0 : -1; });
    return m.title;
  };

  P.choose = function (id) {
    if (!P.live() || P.modal || !M.items[id].entry.enabled) return;
    P.closeMenus();
    P.C.command(id);
  };

  // A click anywhere else closes an open menu and does nothing more.
  doc.addEventListener('pointerdown', function (e) {
    if (M.open && !bar.contains(e.target)) {
      e.preventDefault();
      e.stopPropagation();
      P.closeMenus();
    }
  }, true);
})(Module.page);
