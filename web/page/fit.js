// Fitting the window to the screen. The window (menu bar over table) takes
// as much of the viewport as it may and sits on whole device pixels, so no
// table pixel is split between two. The canvas holds the device pixels it
// covers, filled by the game (TCanvasScale in front_end.h), so the browser
// resamples nothing; pointer positions map back through the game too. Below
// a ratio of 2 a table pixel gets the same whole number of device pixels
// each way, as uneven ones would show; from 2 up the table fills the
// limiting side, unless a whole number of 2 or more comes within 85 % of it.
(function (P) {
  'use strict';
  var W = P.W, H = P.H, doc = P.doc, canvas = P.canvas;
  var MaxScale = 8;  // device pixels per table pixel; more would cost memory no eye sees
  var ratioQuery = null;
  P.scale = 1;         // CSS pixels per table pixel, as the window is shown
  var unfilled = true;  // the canvas waits for the game to fill it

  function fit() {
    if (P.ended) return;
    var ratio = window.devicePixelRatio || 1;
    var root = doc.documentElement;
    var vw = root.clientWidth, vh = root.clientHeight;
    var barHeight = P.bar.getBoundingClientRect().height;
    var s = Math.min(vw * ratio / W, (vh - barHeight) * ratio / H);
    var k = Math.floor(s), w = W * k, h = H * k;
    if (!(k >= 1 && (ratio < 2 || (k >= 2 && k >= 0.85 * s)))) {
      // Filled, the canvas a whole number of CSS pixels each way as well,
      // since some browsers snap its box to those.
      w = Math.max(1, Math.round(onGrid(W * s / ratio, ratio) * ratio));
      h = Math.max(1, Math.round(onGrid(H * s / ratio, ratio) * ratio));
    }
    P.scale = w / ratio / W;
    // Centred, the canvas's corner on a point that is a whole CSS pixel and
    // a whole device pixel: browsers snap to either.
    var left = onGrid((vw - w / ratio) / 2, ratio);
    var top = onGrid((vh - h / ratio - barHeight) / 2 + barHeight, ratio, barHeight);
    P.frame.style.left = left + 'px';
    P.frame.style.top = top - barHeight + 'px';
    // A hair over, as layout rounds its units down: a canvas laid out a
    // fraction narrower than its pixels is resampled, one column doubled.
    canvas.style.width = (w + 1 / 128) / ratio + 'px';
    canvas.style.height = (h + 1 / 128) / ratio + 'px';
    if (P.started) P.placeMarks(left, top - barHeight, w / ratio, h / ratio + barHeight, vw, vh, barHeight);
    if (P.modal) P.placeDialog(P.modal.dialog);
    // The ratio changes with the screen the window is on and with zoom;
    // zoom also resizes the viewport, which some browsers report first.
    if (!ratioQuery || !ratioQuery.matches) {
      if (ratioQuery) ratioQuery.removeEventListener('change', fit);
      ratioQuery = matchMedia('(resolution: ' + ratio + 'dppx)');
      ratioQuery.addEventListener('change', fit);
    }
    if (P.C === null) { unfilled = true; return; }
    w = Math.min(w, W * MaxScale);
    h = Math.min(h, H * MaxScale);
    if (w === canvas.width && h === canvas.height && !unfilled) return;
    unfilled = false;
    canvas.width = w;
    canvas.height = h;
    P.C.canvas(w, h);
  }
  P.fit = fit;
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
  P.coarse.addEventListener('change', fit);
  fit();
})(Module.page);
