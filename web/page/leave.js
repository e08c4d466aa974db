// A round is not lost to a stray gesture: while one is in play, alone or at
// a table, the page keeps a history entry of its own on top, so the
// browser's back (a phone's edge swipe) comes back to the page, which asks
// the game's question, "Continue Game ?": Yes plays on, No leaves as the
// back meant to. A reload or a closed tab asks the browser's own question.
// Outside a round nothing is asked, and a back over the page's entry goes
// on back at once.
(function (P) {
  'use strict';
  var ours = history.state && history.state.quorvane === 'round';  // our entry is the current one
  var leaving = false;

  function arm() {
    if (ours) return;
    history.pushState({ quorvane: 'round' }, '');
    ours = true;
  }

  function leave() {
    leaving = true;
    history.back();
  }

  // Whether leaving now would lose a round: the session says, alone or at
  // a table.
  P.inRound = function () {
    return P.live() && P.C.roundInPlay() !== 0;
  };

  // A round may have begun: alone the clock starts with it (clock.js), at a
  // table the seat's phase changes (online.js).
  P.roundChanged = function () {
    if (P.inRound()) arm();
  };

  window.addEventListener('popstate', function (e) {
    ours = !!(e.state && e.state.quorvane === 'round');
    if (ours || leaving) return;  // forward onto our entry, or on our way out
    if (!P.inRound()) return leave();
    // A dialog of the game's is up already: the back is simply undone.
    if (P.modal) return arm();
    // A card the pointer holds goes home first, as before any dialog.
    P.C.mouseUp(0, -1, -1);
    P.showDialog('question', [], -1, -1, function (yes) {
      if (yes) arm();
      else leave();
    });
  });

  window.addEventListener('beforeunload', function (e) {
    if (leaving || !P.inRound()) return;
    e.preventDefault();
    e.returnValue = '';
  });
})(Module.page);
