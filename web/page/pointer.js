// Mouse and touch on the table, in table pixels through the game's mapping.
(function (P) {
  'use strict';
  var canvas = P.canvas;
  // DOM buttons 0 left, 1 middle, 2 right, as the game numbers them, and
  // 3, 4 back and forward, which it takes as the desktop takes extra
  // buttons: as the middle one. Their bits in PointerEvent.buttons.
  var Bits = [1, 4, 2, 8, 16];
  var last = null;   // the last position sent, so a move without one is not sent
  var touch = null;  // the finger that plays: {id, x, y, moved, at, since}
  var captured = null;
  // A tap is a press and release that never wandered more than this many CSS
  // pixels from where it began, however long it was held: about a
  // fingertip's wobble (a phone's own touch slop is 8 dp), and far short of
  // any drag that could land, as the nearest pile lies 120 table pixels
  // (over 60 CSS pixels on a 320 px phone) from the human's places. How
  // long it was held goes with it: the game tells a held press from a tap.
  var TapSlop = 10;

  // The canvas device pixel under the pointer, in the game's table pixels.
  function tablePoint(e) {
    var r = canvas.getBoundingClientRect();
    return [P.C.tableX(Math.floor((e.clientX - r.left) * canvas.width / r.width)),
            P.C.tableY(Math.floor((e.clientY - r.top) * canvas.height / r.height))];
  }

  function down(b, p) { P.C.mouseDown(b, p[0], p[1]); last = p; }
  function up(b, p) { P.C.mouseUp(b, p[0], p[1]); last = p; }
  function move(p) {
    if (last && last[0] === p[0] && last[1] === p[1]) return;
    P.C.mouseMove(p[0], p[1]);
    last = p;
  }

  function onPointerDown(e) {
    if (!P.live() || !(e.button in Bits)) return;
    P.closeMenus();
    // Every event of this pointer comes here until its buttons are up, so a
    // release off the table still ends the drag.
    canvas.setPointerCapture(e.pointerId);
    captured = e.pointerId;
    var p = tablePoint(e);
    if (e.pointerType === 'touch') {
      if (touch) return;  // one finger plays; the others are ignored
      touch = { id: e.pointerId, x: e.clientX, y: e.clientY, moved: false, at: p, since: e.timeStamp };
      return down(0, p);
    }
    down(e.button, p);
  }

  function onPointerMove(e) {
    if (!P.live()) return;
    var p = tablePoint(e);
    if (e.pointerType === 'touch') {
      if (!touch || e.pointerId !== touch.id) return;
      if (Math.hypot(e.clientX - touch.x, e.clientY - touch.y) > TapSlop) touch.moved = true;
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
    if (!P.live()) return;
    var p = tablePoint(e);
    if (e.pointerType === 'touch') {
      if (!touch || e.pointerId !== touch.id) return;
      var from = touch.moved ? null : touch.at, held = Math.round(e.timeStamp - touch.since);
      touch = null;
      up(0, p);
      // A finger that did not wander tapped: what a tap does is the game's,
      // unless its release ended the round and a dialog has opened.
      if (from && !P.modal) P.C.tap(from[0], from[1], p[0], p[1], P.coarse.matches ? 1 : 0, held);
      return;
    }
    if (e.button in Bits) up(e.button, p);
  }

  // The browser took the pointer away (a gesture, a lost window): the held
  // card goes home, as when a dialog cuts a drag short.
  function onPointerCancel(e) {
    if (e.pointerType === 'touch' && (!touch || e.pointerId !== touch.id)) return;
    touch = null;
    if (P.live()) up(0, [-1, -1]);
  }

  // A drag cut short by a dialog has already been ended by the game; the
  // release the player makes meanwhile must not reach the table.
  P.releasePointer = function () {
    touch = null;
    last = null;
    if (captured !== null && canvas.hasPointerCapture(captured)) canvas.releasePointerCapture(captured);
    captured = null;
  };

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
})(Module.page);
