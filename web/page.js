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
      // When the table first reaches the screen, for the benchmark and tests;
      // the loading word goes with it.
      painted = true;
      performance.mark('quorvane-first-paint');
      body.classList.add('loaded');
    }
  }

  // ---- fitting the window to the screen ---------------------------------

  // The window (menu bar over table) takes as much of the viewport as it
  // may and sits on whole device pixels, so no table pixel is split between
  // two. The canvas holds the device pixels it covers, filled by the game
  // (TCanvasScale in main.cpp), so the browser resamples nothing; pointer
  // positions map back through the game too. Below a ratio of 2 a table
  // pixel gets the same whole number of device pixels each way, as uneven
  // ones would show; from 2 up the table fills the limiting side, unless a
  // whole number of 2 or more comes within 85 % of it. While a dialog is
  // open the game cannot be called: the canvas keeps its pixels, stretched
  // by the browser without smoothing, until the dialog closes.
  var MaxScale = 8;  // device pixels per table pixel; more would cost memory no eye sees
  var scale = 1;     // CSS pixels per table pixel, as the window is shown
  var ratioQuery = null;
  var fitLater = true;  // the canvas waits for the game to fill it
  var coarse = matchMedia('(pointer: coarse)');
  // Colour marks: on from the start with ?marks=1, and switched at any
  // moment but a dialog's; kept nowhere, so a reload without it is plain.
  var marks = doc.getElementById('marks');
  var marksBox = marks.querySelector('input');
  marksBox.checked = new URLSearchParams(location.search).get('marks') === '1';
  marksBox.addEventListener('change', function () {
    // Clicked, the switch gives the table its keys back; reached with Tab,
    // it keeps the focus.
    if (!marksBox.matches(':focus-visible')) marksBox.blur();
    if (!started) return;  // the session is built with it
    if (!ready()) {
      marksBox.checked = !marksBox.checked;
      return;
    }
    C.colourMarks(marksBox.checked ? 1 : 0);
  });

  function fit() {
    if (ended) return;
    var ratio = window.devicePixelRatio || 1;
    var root = doc.documentElement;
    var vw = root.clientWidth, vh = root.clientHeight;
    var barHeight = bar.getBoundingClientRect().height;
    var s = Math.min(vw * ratio / W, (vh - barHeight) * ratio / H);
    var k = Math.floor(s), w = W * k, h = H * k;
    if (!(k >= 1 && (ratio < 2 || (k >= 2 && k >= 0.85 * s)))) {
      // Filled, the canvas a whole number of CSS pixels each way as well,
      // since some browsers snap its box to those.
      w = Math.max(1, Math.round(onGrid(W * s / ratio, ratio) * ratio));
      h = Math.max(1, Math.round(onGrid(H * s / ratio, ratio) * ratio));
    }
    scale = w / ratio / W;
    // Centred, the canvas's corner on a point that is a whole CSS pixel and
    // a whole device pixel: browsers snap to either.
    var left = onGrid((vw - w / ratio) / 2, ratio);
    var top = onGrid((vh - h / ratio - barHeight) / 2 + barHeight, ratio, barHeight);
    frame.style.left = left + 'px';
    frame.style.top = top - barHeight + 'px';
    // A hair over, as layout rounds its units down: a canvas laid out a
    // fraction narrower than its pixels is resampled, one column doubled.
    canvas.style.width = (w + 1 / 128) / ratio + 'px';
    canvas.style.height = (h + 1 / 128) / ratio + 'px';
    placeMarks(left, top - barHeight, w / ratio, h / ratio + barHeight, vw, vh, barHeight);
    if (modal) placeDialog(modal.dialog);
    // The ratio changes with the screen the window is on and with zoom;
    // zoom also resizes the viewport, which some browsers report first.
    if (!ratioQuery || !ratioQuery.matches) {
      if (ratioQuery) ratioQuery.removeEventListener('change', fit);
      ratioQuery = matchMedia('(resolution: ' + ratio + 'dppx)');
      ratioQuery.addEventListener('change', fit);
    }
    if (C === null || modal !== null) { fitLater = true; return; }
    w = Math.min(w, W * MaxScale);
    h = Math.min(h, H * MaxScale);
    if (w === canvas.width && h === canvas.height && !fitLater) return;
    fitLater = false;
    canvas.width = w;
    canvas.height = h;
    C.canvas(w, h);
  }
  // The colour-marks switch goes where the window leaves room, which the
  // window is placed without: under its right end, else beside its foot,
  // else over the empty end of its menu bar.
  function placeMarks(x, y, w, h, vw, vh, barHeight) {
    if (!marks.classList.contains('ready')) return;
    var r = marks.getBoundingClientRect();
    var sw = Math.ceil(r.width), sh = Math.ceil(r.height), gap = 4;
    var onBar = false, sx, sy;
    if (y + h + gap + sh <= vh) {
      sx = x + w - sw;
      sy = y + h + gap;
    } else if (x + w + gap + sw <= vw) {
      sx = x + w + gap;
      sy = y + h - sh;
    } else {
      onBar = true;
      sx = x + w - sw - gap;
      sy = y + (barHeight - sh) / 2;
    }
    marks.classList.toggle('onbar', onBar);
    marks.style.left = Math.max(0, sx) + 'px';
    marks.style.top = Math.max(0, sy) + 'px';
    marks.style.visibility = 'visible';
  }
  window.addEventListener('resize', fit);
  window.addEventListener('orientationchange', fit);

  // The nearest whole CSS pixel at or before x, not before least, that
  // also falls on a device pixel, if one is near (ratio 1.1: every tenth).
  function onGrid(x, ratio, least) {
    var n = Math.floor(x);
    for (var m = n; m >= Math.max(least || 0, n - 20); m--) {
      if (Math.abs(m * ratio - Math.round(m * ratio)) < 1e-3) return m;
    }
    return Math.max(n, least || 0);
  }
  // A touch screen's larger menu bar comes and goes with the pointer.
  coarse.addEventListener('change', fit);
  fit();

  // The canvas device pixel under the pointer, in the game's table pixels.
  function tablePoint(e) {
    var r = canvas.getBoundingClientRect();
    return [C.tableX(Math.floor((e.clientX - r.left) * canvas.width / r.width)),
            C.tableY(Math.floor((e.clientY - r.top) * canvas.height / r.height))];
  }

  // ---- the keyboard's cursor and what is said ---------------------------

  // The cursor is a ring over the canvas, never drawn into it: the canvas
  // stays the table's own pixels. It follows the canvas wherever the page
  // lays it out, in table pixels scaled to the canvas's CSS size.
  // An element of the page's own, laid over or beside the window.
  function overlay(tag, id, css) {
    var el = doc.createElement(tag);
    el.id = id;
    el.style.cssText = 'position: absolute; ' + css;
    body.append(el);
    return el;
  }

  var RingWidth = 3;  // table pixels, as the game's CursorRing
  var ring = overlay('div', 'cursor', 'display: none; box-sizing: border-box; pointer-events: none; ' +
    'z-index: 1; border: solid #000; box-shadow: inset 0 0 0 0 #ffe000');
  ring.setAttribute('aria-hidden', 'true');
  var ringFrame = null;  // [x, y, w, h] in table pixels while it shows

  function placeRing() {
    if (!ringFrame || ended) { ring.style.display = 'none'; return; }
    var r = canvas.getBoundingClientRect();
    var s = r.width / W;
    ring.style.left = r.left + scrollX + ringFrame[0] * s + 'px';
    ring.style.top = r.top + scrollY + ringFrame[1] * s + 'px';
    ring.style.width = ringFrame[2] * s + 'px';
    ring.style.height = ringFrame[3] * s + 'px';
    ring.style.borderWidth = s + 'px';
    ring.style.boxShadow = 'inset 0 0 0 ' + (RingWidth - 1) * s + 'px #ffe000';
    ring.style.display = 'block';
  }
  // The keys, on a line of the page's own under the window's left end where
  // the viewport leaves room for it (a phone's seldom does); the window's
  // right end is left free.
  var keyLine = overlay('p', 'keys', 'display: none; margin: 0; visibility: hidden; white-space: nowrap; ' +
    'color: #d8d8d8; font: 12px var(--ms-sans)');
  keyLine.textContent = 'Keys: arrows, 1\u20135 \u00b7 Enter picks up, drops \u00b7 Esc back \u00b7 ' +
    'Space turns the stock';

  // The key line and the marks switch are laid out only once the game has
  // started: the first text on the page costs its fonts, and the table's
  // first paint should not wait for them.
  function placeOverlays() {
    placeRing();
    if (!started || ended) {
      keyLine.style.display = 'none';
      return;
    }
    var r = frame.getBoundingClientRect();
    var top = r.bottom + 4;
    // Measured where it cannot widen the page; a line with no room takes
    // none, so nothing ever scrolls.
    keyLine.style.left = keyLine.style.top = '0px';
    keyLine.style.display = 'block';
    var room = top + keyLine.offsetHeight <= doc.documentElement.clientHeight &&
      keyLine.offsetWidth <= 0.8 * r.width;
    keyLine.style.left = r.left + scrollX + 'px';
    keyLine.style.top = top + scrollY + 'px';
    keyLine.style.visibility = room ? 'visible' : 'hidden';
    keyLine.style.display = room ? 'block' : 'none';
  }
  window.addEventListener('resize', placeOverlays);
  if (window.ResizeObserver) new ResizeObserver(placeOverlays).observe(canvas);

  function cursor(shown, x, y, w, h) {
    ringFrame = shown ? [x, y, w, h] : null;
    placeRing();
  }

  // Said politely, after what is being said: only the keys' own moves speak,
  // never the computer players'.
  var spoken = overlay('div', 'spoken', 'width: 1px; height: 1px; overflow: hidden; ' +
    'clip-path: inset(50%); white-space: nowrap');
  spoken.setAttribute('aria-live', 'polite');

  function announce(text) {
    // The same words again must still be heard: the region changes anyway.
    spoken.textContent = spoken.textContent === text ? text + '\u00a0' : text;
  }

  // ---- mouse and touch -------------------------------------------------

  // DOM buttons 0 left, 1 middle, 2 right, as the game numbers them, and
  // 3, 4 back and forward, which it takes as the desktop takes extra
  // buttons: as the middle one. Their bits in PointerEvent.buttons.
  var Bits = [1, 4, 2, 8, 16];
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
    if (!ready() || !(e.button in Bits)) return;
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
    if (e.button in Bits) {
      if (e.buttons & Bits[e.button]) down(e.button, p);
      else up(e.button, p);
    }
    // The table hears the pointer only while a button is down on it.
    if (e.buttons & 31) move(p);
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
    if (e.button in Bits) up(e.button, p);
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
  // The back and forward buttons never take the page away from the game:
  // the browser goes back on their release unless the page keeps it. The
  // browser's own doings on a press on the table (focus, selection,
  // autoscroll) are kept off here too, not at pointerdown: a pointerdown
  // kept from the browser keeps every mouse event from the page until the
  // last button is up, the back button's release among them. Listening on
  // the window, not the canvas, leaves a finger's tap beside the menu bar
  // to the menus (the browser moves a tap to what listens for the mouse).
  ['mousedown', 'mouseup', 'auxclick'].forEach(function (type) {
    window.addEventListener(type, function (e) {
      if (e.button === 3 || e.button === 4 || (type === 'mousedown' && e.target === canvas)) e.preventDefault();
    }, true);
  });

  // ---- the clock -------------------------------------------------------

  // The desktop's clock ticks on while its window is hidden; a browser holds
  // a hidden or frozen tab's timers back. So every tick that has fallen due
  // since the round began is made up, in order, whenever a timer runs. A
  // tick that falls due while a dialog is open passes doing nothing, as the
  // round is over then; a tick that opens one ends the making up at once.
  var period = 0, due = 0;

  function catchUp() {
    if (!clock) return;
    var now = performance.now();
    while (clock && due <= now) {
      if (!ready()) {
        due += (Math.floor((now - due) / period) + 1) * period;
        return;
      }
      due += period;
      C.tick();
    }
  }

  function startClock(ms) {
    stopClock();
    period = ms;
    due = performance.now() + ms;
    clock = setInterval(catchUp, ms);
  }

  function stopClock() {
    if (clock) clearInterval(clock);
    clock = 0;
  }

  // A tab shown again, or thawed, catches up before it paints.
  doc.addEventListener('visibilitychange', catchUp);
  doc.addEventListener('resume', catchUp);

  // ---- the menus -------------------------------------------------------

  var items = [];      // by menu id: {entry, el}
  var menus = [];      // the bar's menus in order
  var shortcuts = {};  // "Ctrl+F2" -> menu id
  var openMenu = null;
  var activeItem = -1; // index into openMenu.items
  var focusBack = null; // what had the keyboard focus before a menu opened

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
        title.tabIndex = menus.length ? -1 : 0;
        menu.drop.className = 'drop';
        menu.drop.setAttribute('role', 'menu');
        menu.drop.setAttribute('aria-labelledby', title.id);
        menu.drop.tabIndex = -1;
        el.append(title, menu.drop);
        bar.append(el);
        menus.push(menu);
        // The whole title box opens its menu, not just the word.
        el.addEventListener('mousedown', function (m) {
          return function (ev) {
            if (m.drop.contains(ev.target)) return;
            ev.preventDefault();
            if (openMenu === m) closeMenus(); else open(m);
          };
        }(menu));
        // Only a mouse slides from menu to menu: a finger's tap on another
        // title enters it too, and the tap itself then opens it.
        el.addEventListener('pointerenter', function (m) {
          return function (ev) { if (ev.pointerType === 'mouse' && openMenu && openMenu !== m) open(m); };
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
        if (e.keys) shortcuts[e.keys] = e.id;
        el.addEventListener('mouseenter', function (m, n) {
          return function () { setActive(m.items.indexOf(n)); };
        }(menu, e.id));
        el.addEventListener('click', function (n) {
          return function () { choose(n); };
        }(e.id));
      }
      items[e.id] = { entry: e, el: el, named: named };
      menuChanged(e.id, e.enabled, e.checked);
    });
  }

  function menuChanged(id, enabled, checked) {
    var it = items[id];
    if (!it) return;  // the bar is built from the game's states after start-up
    it.entry.enabled = enabled;
    it.entry.checked = checked;
    it.el.classList.toggle('disabled', !enabled);
    it.named.setAttribute('aria-disabled', String(!enabled));
    if (it.entry.checkable) {
      it.named.setAttribute('aria-checked', String(checked));
      it.el.querySelector('.tick').textContent = checked ? '\u2713' : '';
    }
    if (!enabled && openMenu && openMenu.id === id) closeMenus();
  }

  // Focus moves without scrolling the page: nothing a mouse player sees
  // may move with it.
  function focus(el) {
    if (el && el !== doc.activeElement && doc.contains(el)) el.focus({ preventScroll: true });
  }

  // The keyboard focus goes into an open menu, to its active item or else to
  // the menu itself, and back to where it was when the menu closes.
  function open(m) {
    if (!items[m.id].entry.enabled) return;
    var back = openMenu ? focusBack : doc.activeElement;
    // Opened from the bar, a menu gives the focus back to its own title.
    if (isTitle(back)) back = rove(m);
    closeMenus();
    focusBack = back;
    openMenu = m;
    m.el.classList.add('open');
    placeDrop(m.drop);
    m.title.setAttribute('aria-expanded', 'true');
    activeItem = -1;
    focus(m.drop);
  }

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

  function closeMenus() {
    if (!openMenu) return;
    var m = openMenu, back = focusBack;
    m.el.classList.remove('open');
    m.title.setAttribute('aria-expanded', 'false');
    setActive(-1);
    openMenu = null;
    focusBack = null;
    if (back && back !== doc.body) focus(back);
    else if (m.drop.contains(doc.activeElement)) doc.activeElement.blur();
  }

  function setActive(i) {
    if (!openMenu) return;
    openMenu.items.forEach(function (id, n) { items[id].el.classList.toggle('active', n === i); });
    activeItem = i;
    if (i >= 0) focus(items[openMenu.items[i]].el);
  }

  function isTitle(el) {
    return menus.some(function (m) { return m.title === el; });
  }

  // The one title Tab stops at; returns it.
  function rove(m) {
    menus.forEach(function (x) { x.title.tabIndex = x === m ? 0 : -1; });
    return m.title;
  }

  // The bar, when Tab has brought the focus to a title and no menu is
  // open: the arrows move along the bar past greyed menus, and Enter, Space
  // or the down or up arrow open the menu at its first or last item.
  function barKey(e) {
    var at = menus.filter(function (m) { return m.title === doc.activeElement; })[0];
    if (!at || e.altKey || e.ctrlKey || e.metaKey) return false;
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      var step = e.key === 'ArrowRight' ? 1 : menus.length - 1;
      var i = menus.indexOf(at);
      do i = (i + step) % menus.length; while (!items[menus[i].id].entry.enabled && menus[i] !== at);
      focus(rove(menus[i]));
      return true;
    }
    if (e.key === 'Enter' || e.key === ' ' || e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      open(at);
      if (openMenu === at) {
        var up = e.key === 'ArrowUp';
        setActive(nextEnabled(up ? at.items.length : -1, up ? -1 : 1));
      }
      return true;
    }
    return false;
  }

  // The next enabled item from `from` in steps of `step` (1 or -1) around
  // the open menu; disabled items are passed over.
  function nextEnabled(from, step) {
    var n = openMenu.items.length;
    for (var k = 1; k <= n; k++) {
      var i = ((from + step * k) % n + n) % n;
      if (items[openMenu.items[i]].entry.enabled) return i;
    }
    return from;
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
      var step = e.key === 'ArrowDown' ? 1 : -1;
      return setActive(nextEnabled(activeItem < 0 ? (step === 1 ? -1 : n) : activeItem, step));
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
    // During a round the desktop swallows its shortcuts even where they do
    // nothing (the levels), so Ctrl+1 must not switch tabs mid-round here.
    // While no round runs the browser keeps every key the game leaves.
    if (clock && shortcuts[keysOf(e)] !== undefined) e.preventDefault();
    if (modal) return dialogKey(e);
    if (!ready()) return;
    if (openMenu) {
      e.preventDefault();
      return menuKey(e);
    }
    if (barKey(e)) return e.preventDefault();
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
      return;
    }
    var key = TableKeys[e.key];
    if (key !== undefined && !e.ctrlKey && !e.altKey && !e.metaKey && !e.shiftKey && tableFocused() &&
        C.key(key, e.repeat ? 1 : 0)) {
      e.preventDefault();
    }
  }, true);

  // The table's keys, numbered as the game's TKey: the arrows, Enter, Space,
  // Escape, and 1 to 5 for the human's own places.
  var TableKeys = { ArrowLeft: 0, ArrowRight: 1, ArrowUp: 2, ArrowDown: 3, Enter: 4, ' ': 5, Escape: 6,
                    1: 7, 2: 8, 3: 9, 4: 10, 5: 11 };

  // A control that has the focus keeps its own keys (Space on a switch,
  // Enter on a button); the table hears them from the page or the canvas.
  function tableFocused() {
    var a = doc.activeElement;
    return !a || a === body || a === doc.documentElement || a === canvas;
  }

  // ---- dialogs ---------------------------------------------------------

  var TitleHeight = 23, Border = 1;  // the .title bar with its line, the frame
  var TouchSize = 40;  // CSS pixels: the least height a finger hits well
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
      box.setAttribute('role', 'group');
      box.setAttribute('aria-label', b[2]);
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

  // Each button's height as laid out for a mouse, and each dialog's client height.
  Object.keys(dialogs).forEach(function (name) {
    Array.prototype.forEach.call(dialogs[name].querySelectorAll('button.push'), function (b) {
      b.dataset.height = parseInt(b.style.height, 10);
    });
  });

  // A dialog grows with the window, and shrinks only as far as the viewport
  // needs. Under a finger its buttons are made tall enough to hit, the client
  // area growing below them; shrinking it to fit may call for taller ones.
  function shapeDialog(d) {
    var root = doc.documentElement;
    var w = Number(d.dataset.width) + 2 * Border, h = Number(d.dataset.height) + TitleHeight + 2 * Border;
    var buttons = d.querySelectorAll('button.push');
    var lowest = Math.min.apply(null, Array.prototype.map.call(buttons, function (b) {
      return Number(b.dataset.height);
    }));
    var grow = 0, z = 1;
    for (var i = 0; i < 4; i++) {
      z = Math.min(Math.max(scale, 1), root.clientWidth / w, root.clientHeight / (h + grow));
      var need = coarse.matches ? Math.max(0, Math.ceil(TouchSize / z + 1e-6) - lowest) : 0;
      if (need <= grow) break;
      grow = need;
    }
    d.querySelector('.client').style.height = Number(d.dataset.height) + grow + 'px';
    Array.prototype.forEach.call(buttons, function (b) { b.style.height = Number(b.dataset.height) + grow + 'px'; });
    d.style.transform = z === 1 ? '' : 'scale(' + z + ')';
    return [w * z, (h + grow) * z];
  }

  function mainFrame() {
    var r = frame.getBoundingClientRect();
    return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
  }

  function dialogFrame(which) {
    return shapeDialog(dialogs[DialogOrder[which]]).map(Math.round);
  }

  // Where a dialog stands: its centre as a fraction of the window, so that
  // it keeps its place over the window when the window is fitted anew.
  function placeDialog(d) {
    var size = shapeDialog(d);
    var f = frame.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var root = doc.documentElement;
    var x = f.left + d.at[0] * f.width - size[0] / 2, y = f.top + d.at[1] * f.height - size[1] / 2;
    // Kept inside the page, so its button can always be reached.
    x = Math.max(0, Math.min(x, root.clientWidth - size[0]));
    y = Math.max(0, Math.min(y, root.clientHeight - size[1]));
    d.style.left = Math.round(x * ratio) / ratio + 'px';
    d.style.top = Math.round(y * ratio) / ratio + 'px';
  }

  // texts fill the dialog's value labels in order; done(answer) runs when
  // it closes. x, y place its frame, -1 centres it over the window.
  function showDialog(name, texts, x, y, done) {
    var d = dialogs[name];
    var values = d.querySelectorAll('[data-value]');
    texts.forEach(function (t, i) { if (values[i]) values[i].textContent = t; });
    if (x < 0) {
      d.at = [0.5, 0.5];
    } else {
      var size = shapeDialog(d);
      var f = frame.getBoundingClientRect();
      d.at = [(x + size[0] / 2 - f.left) / f.width, (y + size[1] / 2 - f.top) / f.height];
    }
    placeDialog(d);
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
    placeOverlays();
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
      colourMarks: Module._qv_colour_marks,
      canvas: Module._qv_canvas,
      tableX: Module._qv_table_x,
      tableY: Module._qv_table_y,
      menuJson: Module._qv_menu_json,
      active: Module._qv_active,
      command: Module._qv_command,
      mouseDown: Module._qv_mouse_down,
      mouseMove: Module._qv_mouse_move,
      mouseUp: Module._qv_mouse_up,
      onStock: Module._qv_on_stock,
      tick: Module._qv_tick,
      key: Module._qv_key,
      icon: Module._qv_icon,
    };
    C.drawTable();
    fit();
    // Even a page never idle, or in a background tab, starts within 100 ms.
    if (window.requestIdleCallback) requestIdleCallback(start, { timeout: 100 });
    else setTimeout(start, 0);
  };

  function start() {
    C.start(marksBox.checked ? 1 : 0);
    started = true;
    buildMenus(JSON.parse(UTF8ToString(C.menuJson())));
    marks.classList.add('ready');
    fit();
    placeOverlays();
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
    cursor: cursor,
    announce: announce,
  };
})();
