// What the page lays over or beside the window of its own: the keyboard's
// cursor ring, the line of keys, and what a screen reader hears of the table
// (its description, in the game's words, and the live region; the places
// are places.js's).
(function (P) {
  'use strict';
  var doc = P.doc, canvas = P.canvas;
  doc.getElementById('table-about').textContent = P.game.tableDescription;

  function overlay(tag, id, css) {
    var el = doc.createElement(tag);
    el.id = id;
    el.style.cssText = 'position: absolute; ' + css;
    P.body.append(el);
    return el;
  }

  // The cursor is a ring over the canvas, never drawn into it: the canvas
  // stays the table's own pixels. It follows the canvas wherever the page
  // lays it out, in table pixels scaled to the canvas's CSS size.
  var RingWidth = P.game.cursorRing;  // table pixels
  var ring = overlay('div', 'cursor', 'display: none; box-sizing: border-box; pointer-events: none; ' +
    'z-index: 1; border: solid #000; box-shadow: inset 0 0 0 0 #ffe000');
  ring.setAttribute('aria-hidden', 'true');
  var ringFrame = null;  // [x, y, w, h] in table pixels while it shows

  function placeRing() {
    if (!ringFrame || P.ended) { ring.style.display = 'none'; return; }
    var r = canvas.getBoundingClientRect();
    var s = r.width / P.W;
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
    P.placeTurn();
    if (!P.started || P.ended) {
      keyLine.style.display = 'none';
      return;
    }
    var r = P.frame.getBoundingClientRect();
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
  P.placeOverlays = placeOverlays;
  window.addEventListener('resize', placeOverlays);
  if (window.ResizeObserver) new ResizeObserver(placeOverlays).observe(canvas);

  P.cursor = function (shown, x, y, w, h) {
    ringFrame = shown ? [x, y, w, h] : null;
    placeRing();
    P.cursorPlace(shown);
  };

  // Said politely, after what is being said: only the keys' own moves speak,
  // never the computer players'.
  var spoken = overlay('div', 'spoken', 'width: 1px; height: 1px; overflow: hidden; ' +
    'clip-path: inset(50%); white-space: nowrap');
  spoken.setAttribute('aria-live', 'polite');

  P.speak = function (text) {
    // The same words again must still be heard: the region changes anyway.
    spoken.textContent = text && spoken.textContent === text ? text + '\u00a0' : text;
  };
})(Module.page);
