// The keyboard's way through the menus: along the bar once Tab has reached
// it, inside an open menu, and Alt with a menu's underlined letter.
(function (P) {
  'use strict';
  var doc = P.doc, M = P.menus;

  // The bar, when Tab has brought the focus to a title and no menu is
  // open: the arrows move along the bar past greyed menus, and Enter, Space
  // or the down or up arrow open the menu at its first or last item.
  P.barKey = function (e) {
    var menus = M.bar;
    var at = menus.filter(function (m) { return m.title === doc.activeElement; })[0];
    if (!at || e.altKey || e.ctrlKey || e.metaKey) return false;
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      var step = e.key === 'ArrowRight' ? 1 : menus.length - 1;
      var i = menus.indexOf(at);
      do i = (i + step) % menus.length; while (!M.items[menus[i].id].entry.enabled && menus[i] !== at);
      P.focus(P.rove(menus[i]));
      return true;
    }
    if (e.key === 'Enter' || e.key === ' ' || e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      P.openMenu(at);
      if (M.open === at) {
        var up = e.key === 'ArrowUp';
        P.setActive(nextEnabled(up ? at.items.length : -1, up ? -1 : 1));
      }
      return true;
    }
    return false;
  };

  // The next enabled item from `from` in steps of `step` (1 or -1) around
  // the open menu; disabled items are passed over.
  function nextEnabled(from, step) {
    var n = M.open.items.length;
    for (var k = 1; k <= n; k++) {
      var i = ((from + step * k) % n + n) % n;
      if (M.items[M.open.items[i]].entry.enabled) return i;
    }
    return from;
  }

  // A key while a menu is open: every key is the menu's.
  P.menuKey = function (e) {
    var open = M.open, n = open.items.length;
    if (e.key === 'Escape') return P.closeMenus();
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      var step = e.key === 'ArrowDown' ? 1 : -1;
      return P.setActive(nextEnabled(M.active < 0 ? (step === 1 ? -1 : n) : M.active, step));
    }
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      var enabled = M.bar.filter(function (m) { return M.items[m.id].entry.enabled; });
      var at = enabled.indexOf(open) + (e.key === 'ArrowRight' ? 1 : enabled.length - 1);
      return P.openMenu(enabled[at % enabled.length]);
    }
    if (e.key === 'Enter' || e.key === ' ') {
      if (M.active >= 0) P.choose(open.items[M.active]);
      return;
    }
    var hit = open.items.filter(function (id) { return M.items[id].entry.key === e.key.toLowerCase(); });
    if (hit.length) P.choose(hit[0]);
  };

  // Alt and a menu's letter open it at its first item, greyed or not.
  // Returns whether the key was Alt with a letter, used or not.
  P.accessKey = function (e) {
    if (!e.altKey || e.ctrlKey || e.metaKey) return false;
    var m = M.bar.filter(function (x) { return x.key === e.key.toLowerCase(); })[0];
    if (m && M.items[m.id].entry.enabled) {
      e.preventDefault();
      P.openMenu(m);
      P.setActive(0);
    }
    return true;
  };
})(Module.page);
