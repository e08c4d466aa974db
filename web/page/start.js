// Start and exit: the game's exports once the wasm is ready, the table
// picture first, then the page's other files (P.later), the session, the
// menus and the icon; and the page left behind by Exit. Last of the page's
// files: every other part is there, or waits in P.later.
(function (P) {
  'use strict';
  var doc = P.doc;

  // A page cannot close its own tab: Exit ends the game as closing the
  // window would, and leaves a page from which it can be started again.
  P.quit = function () {
    P.ended = true;
    P.stopClock();
    P.closeMenus();
    P.body.classList.add('ended');
    P.placeOverlays();
    doc.getElementById('again').focus();
  };
  doc.getElementById('again').addEventListener('click', function () { location.reload(); });

  function setIcon() {
    var size = 32;
    var icon = doc.createElement('canvas');
    icon.width = icon.height = size;
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, P.C.icon(size), size * size * 4);
    icon.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(pixels), size, size), 0, 0);
    doc.querySelector('link[rel=icon]').href = icon.toDataURL();
  }

  // The table picture goes to the canvas first; the rest of the game is
  // built once the browser has had the chance to show it.
  Module.onRuntimeInitialized = function () {
    var keyName = Module._qv_key_name();
    P.C = {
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
      tap: Module._qv_tap,
      placesJson: Module._qv_places_json,
      tick: Module._qv_tick,
      dialogClosed: Module._qv_dialog_closed,
      roundInPlay: Module._qv_round_in_play,
      // The browser's name for a key (KeyboardEvent.key): whether the table used it.
      key: function (name, repeat) {
        stringToUTF8(name, keyName, P.game.keyNameBytes);
        return Module._qv_key(repeat);
      },
      icon: Module._qv_icon,
      onlineText: Module._qv_online_text,
      onlineOpen: Module._qv_online_open,
      onlineValidName: Module._qv_online_valid_name,
      onlineJoin: Module._qv_online_join,
      onlineRejoin: Module._qv_online_rejoin,
      onlineInbox: Module._qv_online_inbox,
      onlineReceive: Module._qv_online_receive,
      onlineLost: Module._qv_online_lost,
      onlineLeave: Module._qv_online_leave,
      onlineState: Module._qv_online_state,
    };
    P.C.drawTable();
    P.fit();
    // Even a page never idle, or in a background tab, starts within 100 ms.
    if (window.requestIdleCallback) requestIdleCallback(start, { timeout: 100 });
    else setTimeout(start, 0);
  };

  function start() {
    // The page's other files: the menus, dialogs, keys, pointer and the rest.
    P.later();
    P.C.start(P.marksOn() ? 1 : 0);
    P.started = true;
    P.buildMenus(JSON.parse(UTF8ToString(P.C.menuJson())));
    P.namePlaces();
    P.showMarks();
    P.fit();
    P.placeOverlays();
    P.friends();
    setTimeout(setIcon, 0);
  }
})(Module.page);
