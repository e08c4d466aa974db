// The page's side of the game: it shows the menus, the table and the dialogs,
// and turns the browser's events into the game's calls (the exports in
// exports.cpp). It decides nothing about the game. The files of web/page
// each add their part to Module.page, through which they call one another.
// This one and fit.js run while the wasm loads, and start.js puts the table
// picture on the canvas; the others run in turn after that, when start.js
// starts the game (web/CMakeLists.txt says which). Ahead of them all,
// game_tables.js (written at build time) has made Module.page with what the
// game's tables say (P.game). This one holds what they share: the state of
// the page and the table.
(function (P) {
  'use strict';
  var W = P.game.tableWidth, H = P.game.tableHeight;
  var doc = document;
  var canvas = doc.getElementById('table');
  // Made when the table is first put on it, in the same task, so its black
  // never shows: until then the canvas has no pixels of its own and shows
  // its felt background. A context made while the page loads costs the
  // first paint its making and a frame of its own.
  var ctx = null;
  var painted = false;

  P.W = W;
  P.H = H;
  P.doc = doc;
  P.body = doc.body;
  P.frame = doc.getElementById('window');
  P.bar = doc.getElementById('menubar');
  P.canvas = canvas;
  P.coarse = matchMedia('(pointer: coarse)');
  // A phone: a finger on a screen under 500 CSS px across its shorter side
  // (a tablet's is 600 or more).
  P.phone = function () {
    var root = doc.documentElement;
    return P.coarse.matches && Math.min(root.clientWidth, root.clientHeight) < 500;
  };
  P.C = null;         // the game's exports, once the wasm is ready
  P.started = false;  // the session is built: the table picture shows before it
  P.modal = null;     // the open dialog, the game's or the page's own question
  P.ended = false;    // after Exit nothing calls into the game

  // Whether the session is there to be called: built, and not ended by Exit.
  P.live = function () {
    return P.started && !P.ended;
  };

  P.present = function (rgba, x, y, w, h) {
    // A fresh view each time: growing wasm memory would detach an old one.
    if (ctx === null) ctx = canvas.getContext('2d', { alpha: false });
    ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), x, y);
    if (!painted) {
      // When the table first reaches the screen, for the benchmark and tests;
      // the loading word goes with it.
      painted = true;
      performance.mark('quorvane-first-paint');
      P.body.classList.add('loaded');
    }
  };
})(Module.page);
