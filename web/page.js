// The page's side of the game: it shows the menus, the table and the dialogs,
// and turns the browser's events into the game's calls (main.cpp's exports).
// It decides nothing about the game. Runs before the wasm is loaded.
Module.page = (function () {
  'use strict';
  var W = 612, H = 413;
  var doc = document;
  var body = doc.body;
  var frame = doc.getElementById('window');
  var bar = doc.getElementById('menubar');
  var canvas = doc.getElementById('table');
  // Made while the wasm loads; felt rather than a new context's black until
  // the table is there.
  var ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#006633';
  ctx.fillRect(0, 0, W, H);
  var C = null;        // the game's exports, once the wasm is ready
  var started = false; // the session is built: the table picture shows before it
  var modal = null;    // the open dialog: while one is, nothing calls into the game
  var ended = false;   // after Exit nothing does
  var clock = 0;
  var painted = false;

  // Asyncify lets one call into the game be suspended, while a dialog is open;
  // no other call may start then, so every input path and the clock ask first.
  function ready() {
    return started && modal === null && !ended;
  }

  // ---- the table -------------------------------------------------------

  function present(rgba, x, y, w, h) {
    // A fresh view each time: growing wasm memory would detach an old one.
    ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), x, y);
    if (!painted) {
      // When the table first reaches the screen, for the benchmark and tests.
      painted = true;
      performance.mark('quorvane-first-paint');
    }
  }

  // Device pixels per table pixel: the nearest whole number to the device
  // pixel ratio (browser zoom included), at least one. The game scales the
  // pixels itself; the canvas's CSS size follows, so the browser does not
  // resample the table at all. While a dialog is open the game cannot be
  // called: the canvas keeps its pixels, scaled by the browser without
  // smoothing, until the dialog closes.
  var shownRatio = 0;
  var ratioQuery = null;
  var fitLater = false;
  function fit() {
    var ratio = window.devicePixelRatio || 1;
    if (ratio === shownRatio || ended) return;
    if (C === null || modal !== null) { fitLater = true; return; }
    shownRatio = ratio;
    var k = Math.max(1, Math.round(ratio));
    canvas.width = W * k;
    canvas.height = H * k;
    canvas.style.width = W * k / ratio + 'px';
    canvas.style.height = H * k / ratio + 'px';
    C.scale(k);
    // The ratio changes with the screen the window is on and with zoom;
    // zoom also resizes the viewport, which some browsers report first.
    if (ratioQuery) ratioQuery.removeEventListener('change', fit);
    ratioQuery = matchMedia('(resolution: ' + ratio + 'dppx)');
    ratioQuery.addEventListener('change', fit);
  }
  window.addEventListener('resize', fit);

  function tablePoint(e) {
    var r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * W / r.width), Math.floor((e.clientY - r.top) * H / r.height)];
  }

  // ---- mouse and touch -------------------------------------------------

  // DOM buttons 0 left, 1 middle, 2 right, as the game numbers them; the
  // bits of PointerEvent.buttons in the same order.
  var Bits = [1, 4, 2];
  var last = null;   // the last position sent, so a move without one is not sent
  var touch = null;  // the finger that plays: {id, x, y, moved, onStock}
  var captured = null;
  var TapSlop = 6;   // CSS pixels a finger may wander and still tap

  function down(b, p) { C.mouseDown(b, p[0], p[1]); last = p; }
  function up(b, p) { C.mouseUp(b, p[0], p[1]); last = p; }
  function move(p) {
    if (last && last[0] === p[0] && last[1] === p[1]) return;
    C.mouseMove(p[0], p[1]);
    last = p;
  }

  function onPointerDown(e) {
    if (!ready() || e.button > 2) return;
    e.preventDefault();
    closeMenus();
    // Every event of this pointer comes here until its buttons are up, so a
    // release off the table still ends the drag.
    canvas.setPointerCapture(e.pointerId);
    captured = e.pointerId;
    var p = tablePoint(e);
    if (e.pointerType === 'touch') {
      if (touch) return;  // one finger plays; the others are ignored
      touch = { id: e.pointerId, x: e.clientX, y: e.clientY, moved: false, onStock: C.onStock(p[0], p[1]) };
      return down(0, p);
    }
    down(e.button, p);
  }

  function onPointerMove(e) {
    if (!ready()) return;
    var p = tablePoint(e);
    if (e.pointerType === 'touch') {
      if (!touch || e.pointerId !== touch.id) return;
      if (Math.abs(e.clientX - touch.x) > TapSlop || Math.abs(e.clientY - touch.y) > TapSlop) touch.moved = true;
      return move(p);
    }
    // A second button pressed or released during a drag comes as a move.
    if (e.button >= 0 && e.button <= 2) {
      if (e.buttons & Bits[e.button]) down(e.button, p);
      else up(e.button, p);
    }
    // The table hears the pointer only while a button is down on it.
    if (e.buttons & 7) move(p);
  }

  function onPointerUp(e) {
    if (!ready()) return;
    var p = tablePoint(e);
    if (e.pointerType === 'touch') {
      if (!touch || e.pointerId !== touch.id) return;
      var tap = !touch.moved && touch.onStock && C.onStock(p[0], p[1]);
      touch = null;
      up(0, p);
      // A finger has no right button: a tap on the stock turns it.
      if (tap) { down(2, p); up(2, p); }
      return;
    }
    if (e.button >= 0 && e.button <= 2) up(e.button, p);
  }

  // The browser took the pointer away (a gesture, a lost window): the held
  // card goes home, as when a dialog cuts a drag short.
  function onPointerCancel(e) {
    if (e.pointerType === 'touch' && (!touch || e.pointerId !== touch.id)) return;
    touch = null;
    if (ready()) up(0, [-1, -1]);
  }

  canvas.addEventListener('pointerdown', onPointerDown);
  canvas.addEventListener('pointermove', onPointerMove);
  canvas.addEventListener('pointerup', onPointerUp);
  canvas.addEventListener('pointercancel', onPointerCancel);
  canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

  // ---- the clock -------------------------------------------------------

  function startClock(ms) {
    stopClock();
    clock = setInterval(function () {
      // Ticks while a dialog is open do nothing, as the round is over then.
      if (ready()) C.tick();
    }, ms);
  }

  function stopClock() {
    if (clock) clearInterval(clock);
    clock = 0;
  }

  // ---- the menus -------------------------------------------------------

  var items = [];      // by menu id: {entry, el}
  var menus = [];      // the bar's menus in order
  var shortcuts = {};  // "Ctrl+F2" -> menu id
  var openMenu = null;
  var activeItem = -1; // index into openMenu.items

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

  function buildMenus(tree) {
    var menu = null;
    tree.forEach(function (e) {
      var el = doc.createElement('div');
      if (e.id === e.parent) {
        el.className = 'menu';
        el.setAttribute('role', 'menuitem');
        var title = doc.createElement('span');
        menu = { id: e.id, el: el, key: caption(title, e.caption), items: [], drop: doc.createElement('div') };
        menu.drop.className = 'drop';
        menu.drop.setAttribute('role', 'menu');
        el.append(title, menu.drop);
        bar.append(el);
        menus.push(menu);
        title.addEventListener('mousedown', function (m) {
          return function (ev) { ev.preventDefault(); if (openMenu === m) closeMenus(); else open(m); };
        }(menu));
        el.addEventListener('mouseenter', function (m) {
          return function () { if (openMenu && openMenu !== m) open(m); };
        }(menu));
      } else {
        el.className = 'item';
        el.setAttribute('role', e.checkable ? 'menuitemcheckbox' : 'menuitem');
        var tick = doc.createElement('span');
        tick.className = 'tick';
        var text = doc.createElement('span');
        text.className = 'caption';
        var keys = doc.createElement('span');
        keys.className = 'keys';
        keys.textContent = e.shown;
        el.append(tick, text, keys);
        menu.items.push(e.id);
        menu.drop.append(el);
        e.key = caption(text, e.caption);
        if (e.keys) shortcuts[e.keys] = e.id;
        el.addEventListener('mouseenter', function (m, n) {
          return function () { setActive(m.items.indexOf(n)); };
        }(menu, e.id));
        el.addEventListener('click', function (n) {
          return function () { choose(n); };
        }(e.id));
      }
      items[e.id] = { entry: e, el: el };
      menuChanged(e.id, e.enabled, e.checked);
    });
  }

  function menuChanged(id, enabled, checked) {
    var it = items[id];
    if (!it) return;  // the bar is built from the game's states after start-up
    it.entry.enabled = enabled;
    it.entry.checked = checked;
    it.el.classList.toggle('disabled', !enabled);
    it.el.setAttribute('aria-disabled', String(!enabled));
    if (it.entry.checkable) {
      it.el.setAttribute('aria-checked', String(checked));
      it.el.querySelector('.tick').textContent = checked ? '\u2713' : '';
    }
    if (!enabled && openMenu && openMenu.id === id) closeMenus();
  }

  function open(m) {
    if (!items[m.id].entry.enabled) return;
    closeMenus();
    openMenu = m;
    m.el.classList.add('open');
    activeItem = -1;
  }

  function closeMenus() {
    if (!openMenu) return;
    openMenu.el.classList.remove('open');
    setActive(-1);
    openMenu = null;
  }

  function setActive(i) {
    if (!openMenu) return;
    openMenu.items.forEach(function (id, n) { items[id].el.classList.toggle('active', n === i); });
    activeItem = i;
  }

  function choose(id) {
    if (!ready() || !items[id].entry.enabled) return;
    closeMenus();
    C.command(id);
  }

  // A click anywhere else closes an open menu and does nothing more.
  doc.addEventListener('pointerdown', function (e) {
    if (openMenu && !bar.contains(e.target)) {
      e.preventDefault();
      e.stopPropagation();
      closeMenus();
    }
  }, true);

  function menuKey(e) {
    var n = openMenu.items.length;
    if (e.key === 'Escape') return closeMenus();
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      var step = e.key === 'ArrowDown' ? 1 : n - 1;
      return setActive(activeItem < 0 ? (step === 1 ? 0 : n - 1) : (activeItem + step) % n);
    }
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      var enabled = menus.filter(function (m) { return items[m.id].entry.enabled; });
      var at = enabled.indexOf(openMenu) + (e.key === 'ArrowRight' ? 1 : enabled.length - 1);
      return open(enabled[at % enabled.length]);
    }
    if (e.key === 'Enter' || e.key === ' ') {
      if (activeItem >= 0) choose(openMenu.items[activeItem]);
      return;
    }
    var hit = openMenu.items.filter(function (id) { return items[id].entry.key === e.key.toLowerCase(); });
    if (hit.length) choose(hit[0]);
  }

  // ---- keys ------------------------------------------------------------

  // The shortcut as MenuTree writes it: "F2", "Ctrl+F2", "Ctrl+1".
  function keysOf(e) {
    if (e.altKey || e.metaKey || e.shiftKey) return '';
    var key = /^F\d+$/.test(e.key) ? e.key : /^Digit\d$/.test(e.code) ? e.code.slice(5) : '';
    return key && (e.ctrlKey ? 'Ctrl+' : '') + key;
  }

  doc.addEventListener('keydown', function (e) {
    if (modal) return dialogKey(e);
    if (!ready()) return;
    if (openMenu) {
      e.preventDefault();
      return menuKey(e);
    }
    if (e.altKey && !e.ctrlKey && !e.metaKey) {
      var m = menus.filter(function (x) { return x.key === e.key.toLowerCase(); })[0];
      if (m && items[m.id].entry.enabled) {
        e.preventDefault();
        open(m);
        setActive(0);
      }
      return;
    }
    var id = shortcuts[keysOf(e)];
    // The game says whether it takes the key; every other stays the browser's.
    if (id !== undefined && C.active(id)) {
      e.preventDefault();
      C.command(id);
    }
  }, true);

  // ---- dialogs ---------------------------------------------------------

  var TitleHeight = 23, Border = 1;  // the .title bar with its line, the frame
  var DialogOrder = ['about', 'results', 'score'];  // TDialog's order
  var dialogs = {};
  ['about', 'results', 'score', 'question'].forEach(function (name) {
    var d = doc.getElementById(name);
    var client = d.querySelector('.client');
    client.style.width = d.dataset.width + 'px';
    client.style.height = d.dataset.height + 'px';
    dialogs[name] = d;
  });

  // The OK buttons' check mark, the desktop's glyph.
  Array.prototype.forEach.call(doc.querySelectorAll('button.ok'), function (b) {
    b.insertAdjacentHTML('afterbegin', '<svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">' +
      '<path d="M1.5 8.5 4.5 5.5 6.5 8 12.5 1.5 15 4 6.5 13.5Z" fill="#00a000" stroke="#005000"/></svg>');
  });

  // The Results dialog's four boxes, one per player, as the desktop lays them out.
  (function () {
    var client = dialogs.results.querySelector('.client');
    var continueButton = client.querySelector('button');
    [[8, 48, 'Human'], [224, 48, 'CPU 1'], [8, 176, 'CPU 2'], [224, 176, 'CPU 3']].forEach(function (b) {
      var box = doc.createElement('div');
      box.className = 'box';
      box.style.left = b[0] + 'px';
      box.style.top = b[1] + 'px';
      box.innerHTML = '<span class="cap">' + b[2] + '</span>';
      [[24, 'Cards'], [48, 'Penalty'], [72, 'Points'], [96, 'Total Points']].forEach(function (row) {
        box.insertAdjacentHTML('beforeend',
          '<span class="l" style="left: 16px; top: ' + row[0] + 'px">' + row[1] + '</span>' +
          '<span class="l" style="left: 112px; top: ' + row[0] + 'px" data-value>:</span>');
      });
      client.insertBefore(box, continueButton);
    });
  })();

  function frameOf(d) {
    return [Number(d.dataset.width) + 2 * Border, Number(d.dataset.height) + TitleHeight + 2 * Border];
  }

  function mainFrame() {
    var r = frame.getBoundingClientRect();
    return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
  }

  function dialogFrame(which) {
    return frameOf(dialogs[DialogOrder[which]]);
  }

  // texts fill the dialog's value labels in order; done(answer) runs when
  // it closes. x, y place its frame, -1 centres it over the window.
  function showDialog(name, texts, x, y, done) {
    var d = dialogs[name];
    var values = d.querySelectorAll('[data-value]');
    texts.forEach(function (t, i) { if (values[i]) values[i].textContent = t; });
    var size = frameOf(d);
    if (x < 0) {
      var f = mainFrame();
      x = f[0] + Math.trunc((f[2] - size[0]) / 2);
      y = f[1] + Math.trunc((f[3] - size[1]) / 2);
    }
    // Kept inside the page, so its button can always be reached.
    d.style.left = Math.max(0, Math.min(x, innerWidth - size[0])) + 'px';
    d.style.top = Math.max(0, Math.min(y, innerHeight - size[1])) + 'px';
    closeMenus();
    releasePointer();
    modal = { dialog: d, done: done };
    d.showModal();
    d.querySelector('button.default').focus();
  }

  // A drag cut short by a dialog has already been ended by the game; the
  // release the player makes meanwhile must not reach the table.
  function releasePointer() {
    touch = null;
    last = null;
    if (captured !== null && canvas.hasPointerCapture(captured)) canvas.releasePointerCapture(captured);
    captured = null;
  }

  function closeDialog(answer) {
    var m = modal;
    m.dialog.close();
    modal = null;
    // The game resumes here, and may open the next dialog at once.
    m.done(answer);
    if (fitLater && ready()) {
      fitLater = false;
      fit();
    }
  }

  Object.keys(dialogs).forEach(function (name) {
    var d = dialogs[name];
    Array.prototype.forEach.call(d.querySelectorAll('button'), function (b) {
      b.addEventListener('click', function () {
        if (modal && modal.dialog === d) closeDialog(b.dataset.answer === '1');
      });
    });
    // Esc asks the browser to close a modal dialog: only the buttons do.
    d.addEventListener('cancel', function (e) { e.preventDefault(); });
  });

  // Enter presses the focused button, else the default one. Esc does
  // nothing, except that it answers No to the question.
  function dialogKey(e) {
    var d = modal.dialog;
    if (e.key === 'Enter') {
      e.preventDefault();
      var focused = d.contains(doc.activeElement) && doc.activeElement.tagName === 'BUTTON';
      (focused ? doc.activeElement : d.querySelector('button.default')).click();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      if (d.id === 'question') closeDialog(false);
    } else if (d.id === 'question' && !e.ctrlKey && !e.metaKey) {
      var b = d.querySelector('button[data-key="' + e.key.toLowerCase() + '"]');
      if (b) { e.preventDefault(); b.click(); }
    }
  }

  // ---- start and exit --------------------------------------------------

  // A page cannot close its own tab: Exit ends the game as closing the
  // window would, and leaves a page from which it can be started again.
  function quit() {
    ended = true;
    stopClock();
    closeMenus();
    body.classList.add('ended');
    doc.getElementById('again').focus();
  }
  doc.getElementById('again').addEventListener('click', function () { location.reload(); });

  function setIcon() {
    var size = 32;
    var icon = doc.createElement('canvas');
    icon.width = icon.height = size;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, C.icon(size), size * size * 4);
    icon.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), size, size), 0, 0);
    doc.querySelector('link[rel=icon]').href = icon.toDataURL();
  }

  // The table picture goes to the canvas first; the rest of the game is
  // built once the browser has had the chance to show it.
  Module.onRuntimeInitialized = function () {
    C = {
      drawTable: Module._qv_draw_table,
      start: Module._qv_start,
      scale: Module._qv_scale,
      menuJson: Module._qv_menu_json,
      active: Module._qv_active,
      command: Module._qv_command,
      mouseDown: Module._qv_mouse_down,
      mouseMove: Module._qv_mouse_move,
      mouseUp: Module._qv_mouse_up,
      onStock: Module._qv_on_stock,
      tick: Module._qv_tick,
      icon: Module._qv_icon,
    };
    C.drawTable();
    fit();
    // Even a page never idle, or in a background tab, starts within 100 ms.
    if (window.requestIdleCallback) requestIdleCallback(start, { timeout: 100 });
    else setTimeout(start, 0);
  };

  function start() {
    C.start();
    started = true;
    buildMenus(JSON.parse(UTF8ToString(C.menuJson())));
    setTimeout(setIcon, 0);
  }

  return {
    present: present,
    menuChanged: menuChanged,
    startClock: startClock,
    stopClock: stopClock,
    mainFrame: mainFrame,
    dialogFrame: dialogFrame,
    showDialog: showDialog,
    quit: quit,
  };
})();
