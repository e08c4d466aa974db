// The page's client for a table on the server it came from: the socket, whose
// binary messages go to and from the game's seat (the qv_online_* exports),
// the seat taken back after a lost connection with its token, kept for this
// tab only, and whether this server holds tables at all. What the socket
// brings goes to the seat at once: while a dialog is open the seat keeps it
// and shows it once the dialog has closed.
(function (P) {
  'use strict';
  var Key = 'quorvane-seat';  // sessionStorage: {code, token, name}
  // Tried again for as long as the server keeps a lost seat.
  var RetryMs = P.game.retryMs, RetryFor = P.game.awayMs;
  var socket = null, retry = 0, lostAt = 0;
  var O = P.online = { code: null, state: null, gone: false };

  // Only quorvane-server names itself on the page's files, so a static
  // server is never asked about tables; from the worker's cache with no
  // network the question fails, and nothing online shows either.
  O.detect = function () {
    var wasm = window.QuorvaneWasm;
    if (!wasm || !window.WebSocket || !window.sessionStorage) return Promise.resolve(false);
    return wasm.then(function (w) {
      return w.response.headers.get('Server') === 'Quorvane' &&
        fetch('online', { cache: 'no-store' }).then(function (a) { return a.status === 204; });
    }).catch(function () { return false; });
  };

  O.stored = function () {
    try { return JSON.parse(sessionStorage.getItem(Key)); } catch (e) { return null; }
  };
  function store(value) {
    try {
      if (value) sessionStorage.setItem(Key, JSON.stringify(value));
      else sessionStorage.removeItem(Key);
    } catch (e) { /* a tab that keeps nothing loses its seat on reload */ }
  }

  // A new table's code.
  O.create = function () {
    return fetch('tables', { method: 'POST', cache: 'no-store' }).then(function (r) {
      if (r.status === 201) return r.text();
      throw new Error(r.status === 429 ? 'You have too many tables open.'
        : r.status === 503 ? 'The server has no room for another table.' : 'The table could not be opened.');
    });
  };

  // Writes s for the seat; the bytes written.
  function text(s) {
    return stringToUTF8(s, P.C.onlineText(), P.game.textInBytes);
  }

  // Whether `name` may be a seat's, by the server's own rule.
  O.validName = function (name) {
    return P.C.onlineValidName(text(name)) !== 0;
  };

  // Sits at table `code` under `name`, or back in this tab's seat there
  // when `name` is null.
  O.sit = function (code, name) {
    O.code = code;
    O.gone = false;
    O.name = name;
    var url = new URL(location.href);
    url.searchParams.set('table', code);
    history.replaceState(history.state, '', url);
    connect();
  };

  // Under a new name (a token that came too late): on the socket still open,
  // or a new one, since the server closes a socket that holds no seat for
  // long.
  O.join = function (name) {
    O.name = name;
    store(null);
    if (!socket || socket.readyState !== WebSocket.OPEN) return connect();
    text(name);
    P.C.onlineJoin();
  };

  function connect() {
    clearTimeout(retry);
    retry = 0;
    var url = new URL('table?code=' + encodeURIComponent(O.code), location.href);
    url.protocol = url.protocol === 'https:' ? 'wss:' : 'ws:';
    var ws = socket = new WebSocket(url.href);
    ws.binaryType = 'arraybuffer';
    var opened = false;
    ws.onopen = function () {
      opened = true;
      lostAt = 0;
      if (ws !== socket) return;
      P.C.onlineOpen();
      var seat = O.stored();
      if (seat && seat.code === O.code && seat.token) {
        text(seat.token);
        P.C.onlineRejoin();
      } else {
        text(O.name || '');
        P.C.onlineJoin();
      }
    };
    ws.onmessage = function (e) {
      if (ws !== socket) return;
      var bytes = new Uint8Array(e.data);
      HEAPU8.set(bytes, P.C.onlineInbox(bytes.length));
      P.C.onlineReceive(bytes.length);
    };
    ws.onclose = function () {
      if (ws !== socket) return;
      socket = null;
      if (opened) P.C.onlineLost();
      var s = O.state;
      // A full table says so and closes; a socket refused at once is a
      // table that is gone. Anything else comes back as soon as it can.
      if (s && s.full) return O.changed();
      // A refused token is spent: nothing is tried again until a name is given.
      if (s && s.tokenRefused) {
        store(null);
        return O.changed();
      }
      if (!opened && !O.everSeated) {
        O.gone = true;
        return O.changed();
      }
      if (!lostAt) lostAt = Date.now();
      if (Date.now() - lostAt < RetryFor) retry = setTimeout(connect, opened ? 0 : RetryMs);
    };
  }

  // A tab shown again, or a network back, tries at once.
  function soon() {
    if (retry && P.doc.visibilityState === 'visible') connect();
  }
  P.doc.addEventListener('visibilitychange', soon);
  window.addEventListener('online', soon);

  // The game's seat sends one binary message (from js_online_send).
  O.send = function (bytes) {
    if (socket && socket.readyState === 1) socket.send(bytes);
  };
  // It found the server's message malformed.
  O.close = function () {
    if (socket) socket.close();
  };

  // Gives the seat up and plays alone again.
  O.leave = function () {
    var ws = socket;
    socket = null;
    clearTimeout(retry);
    retry = 0;
    P.C.onlineLeave();
    if (ws) ws.close();
    store(null);
    O.code = null;
    O.state = null;
    O.everSeated = false;
    var url = new URL(location.href);
    url.searchParams.delete('table');
    history.replaceState(history.state, '', url);
  };

  // What the seat says beside the table changed: read, kept with the token
  // for the tab, and shown. A round may have begun: the page's guards
  // against leaving follow it.
  P.tableChanged = function () {
    // Called from within the game: read once its call has returned.
    setTimeout(function () {
      if (!O.code) return;
      var s = O.state = JSON.parse(UTF8ToString(P.C.onlineState()));
      if (s.seat) {
        O.everSeated = true;
        store({ code: O.code, token: s.token, name: O.name || (O.stored() || {}).name || '' });
      }
      O.changed();
      P.roundChanged();
    }, 0);
  };
  O.changed = function () {};  // friends.js shows it
})(Module.page);
