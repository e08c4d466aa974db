// The colour-marks switch: on from the start with ?marks=1, and switched at
// any moment but a dialog's; kept nowhere, so a reload without it is plain.
(function (P) {
  'use strict';
  var marks = P.doc.getElementById('marks');
  var box = marks.querySelector('input');
  box.checked = new URLSearchParams(location.search).get('marks') === '1';
  box.addEventListener('change', function () {
    // Clicked, the switch gives the table its keys back; reached with Tab,
    // it keeps the focus.
    if (!box.matches(':focus-visible')) box.blur();
    if (!P.started) return;  // the session is built with it
    // Not while a dialog is open, nor after Exit.
    if (P.modal || P.ended) {
      box.checked = !box.checked;
      return;
    }
    P.C.colourMarks(box.checked ? 1 : 0);
  });

  P.marksOn = function () { return box.checked; };

  // Shown with the menus, once the game has started.
  P.showMarks = function () { marks.classList.add('ready'); };

  // The switch goes where the window leaves room, which the window is placed
  // without: under its right end, else beside its foot, else over the empty
  // end of its menu bar.
  // Under a finger it keeps clear of the screen's edges, where a phone's
  // own gestures begin.
  P.placeMarks = function (x, y, w, h, vw, vh, barHeight) {
    if (!marks.classList.contains('ready')) return;
    var r = marks.getBoundingClientRect();
    var sw = Math.ceil(r.width), sh = Math.ceil(r.height), gap = 4;
    var edge = P.coarse.matches ? 12 : 0;
    var onBar = false, beside = false, sx, sy;
    if (y + h + gap + sh <= vh - edge) {
      sx = Math.min(x + w - sw, vw - edge - sw);
      sy = y + h + gap;
    } else if (x + w + gap + sw <= vw - edge) {
      beside = true;
      sx = x + w + gap;
      sy = Math.min(y + h - sh, vh - edge - sh);
    } else {
      // On a phone turned, with no room beside the window, the bar reaches
      // the screen's top: the switch keeps clear of its side at least.
      onBar = true;
      sx = Math.min(x + w - sw - gap, vw - edge - sw);
      sy = y + (barHeight - sh) / 2;
    }
    marks.classList.toggle('onbar', onBar);
    marks.style.left = Math.max(edge, sx) + 'px';
    marks.style.top = Math.max(0, sy) + 'px';
    marks.style.visibility = 'visible';
    P.placeFriends(Math.max(edge, sx), Math.max(0, sy), sh, edge,
      beside ? { right: x + w, top: y, barHeight: barHeight, vw: vw } : null);
  };
})(Module.page);
