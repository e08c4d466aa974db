// The page's functions the game calls (declared in front_end.cpp). Each
// hands its work to Module.page, which the files of page/ build; a dialog
// shows and returns at once, and the page reports its closing to the game.
mergeInto(LibraryManager.library, {
  js_menu_changed: function (item, enabled, checked) {
    Module.page.menuChanged(item, !!enabled, !!checked);
  },
  js_start_clock: function (intervalMs) {
    Module.page.startClock(intervalMs);
  },
  js_stop_clock: function () {
    Module.page.stopClock();
  },
  // rgba: w x h canvas pixels, packed, for the canvas at (x, y).
  js_present: function (rgba, x, y, w, h) {
    Module.page.present(rgba, x, y, w, h);
  },
  js_main_frame: function (frame) {
    HEAP32.set(Module.page.mainFrame(), frame >> 2);
  },
  js_dialog_frame: function (dialog, size) {
    HEAP32.set(Module.page.dialogFrame(UTF8ToString(dialog)), size >> 2);
  },
  // The dialog the game names, by its id in index.html; its answer goes to
  // qv_dialog_closed when the player closes it.
  js_show_dialog: function (dialog, lines, x, y) {
    Module.page.showGameDialog(UTF8ToString(dialog), UTF8ToString(lines).split('\n'), x, y);
  },
  js_quit: function () {
    Module.page.quit();
  },
  js_cursor: function (shown, x, y, w, h) {
    Module.page.cursor(!!shown, x, y, w, h);
  },
  js_announce: function (text, place, arrived) {
    Module.page.announce(UTF8ToString(text), place, !!arrived);
  },
  js_dialog_names: function (lines) {
    Module.page.dialogNames = UTF8ToString(lines).split('\n');
  },
  // The seat's side of an online table (online.js): the page reads what
  // changed once the game may be called again.
  js_table_changed: function () {
    Module.page.tableChanged();
  },
  js_online_send: function (data, size) {
    Module.page.online.send(HEAPU8.slice(data, data + size));
  },
  js_online_close: function () {
    Module.page.online.close();
  },
});
