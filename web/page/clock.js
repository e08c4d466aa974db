// The clock. The desktop's ticks on while its window is hidden; a browser
// holds a hidden or frozen tab's timers back. So every tick that has fallen
// due since the round began is made up, in order, whenever a timer runs. A
// tick that falls due while a dialog is open passes doing nothing: under the
// game's the round is over, and under the page's own question (leave.js) it
// waits for the answer. A tick that ends the round stops the clock, and with
// it the making up.
(function (P) {
  'use strict';
  var clock = 0, period = 0, due = 0;

  function catchUp() {
    if (!clock) return;
    var now = performance.now();
    while (clock && due <= now) {
      if (P.modal) {
        due += (Math.floor((now - due) / period) + 1) * period;
        return;
      }
      due += period;
      P.C.tick();
    }
  }

  P.startClock = function (ms) {
    P.stopClock();
    period = ms;
    due = performance.now() + ms;
    clock = setInterval(catchUp, ms);
    P.roundChanged();
  };

  P.stopClock = function () {
    if (clock) clearInterval(clock);
    clock = 0;
  };

  // A tab shown again, or thawed, catches up before it paints.
  P.doc.addEventListener('visibilitychange', catchUp);
  P.doc.addEventListener('resume', catchUp);
})(Module.page);
