// The keyboard: a dialog's keys, the menus', the game's shortcuts, and the
// table's, in that order. The game names its own keys: the page hands it
// the browser's name for a key and keeps the key from the browser only when
// the game used it.
(function (P) {
  'use strict';
  var doc = P.doc, M = P.menus;

  // The shortcut as MenuTree writes it: "F2", "Ctrl+F2", "Ctrl+1".
  function keysOf(e) {
    if (e.altKey || e.metaKey || e.shiftKey) return '';
    var key = /^F\d+$/.test(e.key) ? e.key : /^Digit\d$/.test(e.code) ? e.code.slice(5) : '';
    return key && (e.ctrlKey ? 'Ctrl+' : '') + key;
  }

  // A control that has the focus keeps its own keys (Space on a switch,
  // Enter on a button); the table hears them from the page or the canvas.
  function tableFocused() {
    var a = doc.activeElement;
    return !a || a === P.body || a === doc.documentElement || a === P.canvas;
  }

  doc.addEventListener('keydown', function (e) {
    // During a round the desktop swallows its shortcuts even where they do
    // nothing (the levels), so Ctrl+1 must not switch tabs mid-round here.
    // While no round runs the browser keeps every key the game leaves.
    if (P.inRound() && M.shortcuts[keysOf(e)] !== undefined) e.preventDefault();
    if (P.modal) return P.dialogKey(e);
    if (!P.live()) return;
    if (M.open) {
      e.preventDefault();
      return P.menuKey(e);
    }
    if (P.barKey(e)) return e.preventDefault();
    if (P.accessKey(e)) return;
    var id = M.shortcuts[keysOf(e)];
    // The game says whether it takes the key; every other stays the browser's.
    if (id !== undefined && P.C.active(id)) {
      e.preventDefault();
      P.C.command(id);
      return;
    }
    if (e.ctrlKey || e.altKey || e.metaKey || e.shiftKey || !tableFocused()) return;
    // A key that ends the round opens Results within this call: it is the
    // table's, or the browser would take it on to the button that has just
    // taken the focus, and this very Enter would close Results. The places
    // are named anew once no dialog speaks over them.
    var used = P.C.key(e.key, e.repeat ? 1 : 0);
    if (used || P.modal) e.preventDefault();
    if (used && !P.modal) P.namePlaces();
  }, true);
})(Module.page);
