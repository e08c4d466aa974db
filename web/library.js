// The page's functions the game calls (declared in main.cpp). Each hands its
// work to Module.page, which page.js builds; the dialogs suspend the wasm
// with Asyncify until the player closes them.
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
    HEAP32.set(Module.page.dialogFrame(dialog), size >> 2);
  },
  js_show_about: function (x, y) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.showDialog('about', [], x, y, function () { wakeUp(0); });
    });
  },
  js_show_results: function (lines, x, y) {
    var texts = UTF8ToString(lines).split('\n');
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.showDialog('results', texts, x, y, function () { wakeUp(0); });
    });
  },
  js_show_score: function (lines, x, y) {
    var texts = UTF8ToString(lines).split('\n');
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.showDialog('score', texts, x, y, function () { wakeUp(0); });
    });
  },
  js_ask_continue: function (question) {
    var text = UTF8ToString(question);
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.showDialog('question', [text], -1, -1, function (yes) { wakeUp(yes ? 1 : 0); });
    });
  },
  js_quit: function () {
    Module.page.quit();
  },
  js_cursor: function (shown, x, y, w, h) {
    Module.page.cursor(!!shown, x, y, w, h);
  },
  js_announce: function (text) {
    Module.page.announce(UTF8ToString(text));
  },
});
