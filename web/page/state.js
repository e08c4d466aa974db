// The page's side of the game: it shows the menus, the table and the dialogs,
// and turns the browser's events into the game's calls (the exports in
// exports.cpp). It decides nothing about the game. The files of web/page run
// in turn before the wasm is loaded, each adding its part to Module.page,
// through which they call one another; start.js, the last, starts the game.
// This one holds what they share: the state of the page and the table.
Module.page = (function () {
  'use strict';
  var W = 612, H = 413;
  var doc = document;
  var canvas = doc.getElementById('table');
  // Made while the wasm loads; felt rather than a new context's black until
  // the table is there.
  var ctx = canvas.getContext('2d', { alpha: false });
  ctx.fillStyle = '#006633';
  ctx.fillRect(0, 0, W, H);
  var painted = false;

  var P = {
    W: W,
    H: H,
    doc: doc,
    body: doc.body,
    frame: doc.getElementById('window'),
    bar: doc.getElementById('menubar'),
    canvas: canvas,
    coarse: matchMedia('(pointer: coarse)'),
    C: null,         // the game's exports, once the wasm is ready
    started: false,  // the session is built: the table picture shows before it
    modal: null,     // the open dialog: while one is, nothing calls into the game
    ended: false,    // after Exit nothing does
  };

  // Asyncify lets one call into the game be suspended, while a dialog is open;
  // no other call may start then, so every input path and the clock ask first.
  P.ready = function () {
    return P.started && P.modal === null && !P.ended;
  };

  P.present = function (rgba, x, y, w, h) {
    // A fresh view each time: growing wasm memory would detach an old one.
    ctx.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), x, y);
    if (!painted) {
      // When the table first reaches the screen, for the benchmark and tests;
      // the loading word goes with it.
      painted = true;
      performance.mark('quorvane-first-paint');
      P.body.classList.add('loaded');
    }
  };

  return P;
})();
