// "Play with friends": a table on the page's own server, the link that
// brings friends to it, the name each sits under (kept for the tab only),
// and who is seated. Shown only where the server holds tables (online.js),
// beside the colour-marks switch.
(function (P) {
  'use strict';
  var doc = P.doc, O = P.online;
  var button = doc.createElement('button');
  button.id = 'friends';
  button.type = 'button';
  button.textContent = 'Play with friends';
  var sheet = doc.createElement('dialog');
  sheet.id = 'sheet';
  sheet.setAttribute('aria-labelledby', 'sheet-title');
  P.body.append(button, sheet);
  var mode = '';  // what the sheet shows: 'name', 'table' or 'note'

  function el(tag, text, parent, cls) {
    var e = doc.createElement(tag);
    if (text) e.textContent = text;
    if (cls) e.className = cls;
    parent.append(e);
    return e;
  }
  function open(title, m) {
    mode = m;
    sheet.textContent = '';
    el('h2', title, sheet).id = 'sheet-title';
    if (!sheet.open) sheet.showModal();
    return sheet;
  }
  function close() {
    mode = '';
    if (sheet.open) sheet.close();
  }
  sheet.addEventListener('close', function () { mode = ''; });
  function buttons(list) {
    var row = el('div', '', sheet, 'row');
    list.forEach(function (b) { el('button', b[0], row).addEventListener('click', b[1]); });
    return row;
  }

  // The name to sit under; code null opens a new table first.
  function ask(code, why) {
    open(code ? 'Join the table' : 'Play with friends', 'name');
    if (why) el('p', why, sheet);
    var form = el('form', '', sheet);
    var label = el('label', 'Your name ', form);
    var input = el('input', '', label);
    input.maxLength = P.game.maxNameBytes;
    input.required = true;
    input.autocomplete = 'off';
    input.value = (O.stored() || {}).name || '';
    var said = el('p', '', form, 'said');
    said.setAttribute('role', 'alert');
    var row = el('div', '', form, 'row');
    el('button', code ? 'Sit down' : 'Open a table', row).type = 'submit';
    el('button', 'Cancel', row).addEventListener('click', function (e) {
      e.preventDefault();
      close();
    });
    form.addEventListener('submit', function (e) {
      e.preventDefault();
      var name = input.value.trim();
      if (!O.validName(name)) {
        said.textContent = 'A name of 1 to ' + P.game.maxNameBytes + ' letters, please.';
        return;
      }
      if (O.state && O.state.tokenRefused) return O.join(name);
      if (code) return O.sit(code, name);
      O.create().then(function (c) { O.sit(c, name); }, function (err) { said.textContent = err.message; });
    });
    input.focus();
  }

  function note(title, text) {
    open(title, 'note');
    el('p', text, sheet);
    buttons([['Play alone', function () { close(); O.leave(); }]]);
  }

  function link() {
    return location.origin + location.pathname + '?table=' + O.code;
  }

  // The seats, the link and what happens next.
  function showTable() {
    var s = O.state;
    open('Your table', 'table');
    el('p', 'Send this link to up to three friends:', sheet);
    var field = el('input', '', sheet, 'link');
    field.readOnly = true;
    field.value = link();
    var actions = [['Copy', function () {
      field.select();
      var done = function () { copied.textContent = 'Copied.'; };
      if (navigator.clipboard && isSecureContext) navigator.clipboard.writeText(field.value).then(done, function () {});
      else if (doc.execCommand('copy')) done();
    }]];
    if (navigator.share) actions.push(['Share', function () {
      navigator.share({ title: 'Quorvane', text: 'Sit at my Quorvane table', url: field.value }).catch(function () {});
    }]);
    buttons(actions);
    var copied = el('p', '', sheet, 'said');
    copied.setAttribute('role', 'status');
    var list = el('ol', '', sheet);
    s.places.forEach(function (p, i) {
      var who = p[0] === 0 ? 'Computer' : p[1];
      var notes = [];
      if (i + 1 === s.hostPlace) notes.push('host');
      if (i === 0) notes.push('you');
      if (p[0] === 2) notes.push('away');
      // A name keeps its own direction: a right-to-left one never carries
      // the notes after it into its run.
      var li = el('li', '', list);
      el('bdi', who, li);
      if (notes.length) li.append(' (' + notes.join(', ') + ')');
    });
    el('p', status(s), sheet);
    buttons([['Close', close], ['Leave the table', function () { close(); O.leave(); P.friendsShown(); }]]);
  }

  function hostName(s) {
    var h = s.places[s.hostPlace - 1];
    return h ? h[1] : '';
  }
  function status(s) {
    if (!s.connected) return 'Connecting\u2026';
    if (s.phase === 1) return 'A round is in play.';
    if (s.host) return 'Start the game from the Game menu (F2) when everyone is seated.';
    return 'Waiting for ' + hostName(s) + ' to start the game.';
  }

  // What the seat said changed.
  O.changed = function () {
    var s = O.state;
    if (O.gone) return note('Play with friends', 'No table has this link: it may have closed.');
    if (!s) return P.friendsShown();
    if (s.full) return note('This table is full', 'All four seats are taken.');
    if (s.tokenRefused) return ask(O.code, 'The computer has taken your seat. Sit down again:');
    if (s.phase === 1 && mode === 'table') close();
    else if (s.seat && (mode === 'table' || (mode === 'name' && s.connected))) showTable();
    P.friendsShown();
  };

  // The button says where this tab is.
  P.friendsShown = function () {
    var s = O.state;
    button.textContent = !O.code ? 'Play with friends'
      : s && s.seat && !s.host && s.phase !== 1 ? 'Waiting for ' + hostName(s) : 'Your table';
    P.fit();
  };

  button.addEventListener('click', function () {
    if (!P.live() && !O.code) return;
    if (!button.matches(':focus-visible')) button.blur();
    if (O.state && O.state.seat) showTable();
    else if (!O.code) ask(null);
  });

  // Beside the switch, on its line: to its left. Where the switch stands
  // beside the window's foot, its line is the table's: the button goes above
  // the switch if that column holds it, else on the menu bar's empty end.
  P.placeFriends = function (sx, sy, sh, edge, beside) {
    if (!button.classList.contains('ready')) return;
    var r = button.getBoundingClientRect();
    var bw = Math.ceil(r.width), bh = Math.ceil(r.height);
    var left = sx - 8 - bw, top = sy + (sh - bh) / 2;
    if (beside && sx + bw <= beside.vw - edge) {
      left = sx;
      top = sy - 8 - bh;
    } else if (beside) {
      left = beside.right - 4 - bw;
      top = beside.top + (beside.barHeight - bh) / 2;
    }
    button.style.left = Math.max(edge, left) + 'px';
    button.style.top = Math.max(0, top) + 'px';
  };

  // Once the game has started: a link's table is sat at, back in this
  // tab's seat after a reload.
  P.friends = function () {
    O.detect().then(function (yes) {
      if (!yes || P.ended) return;
      button.classList.add('ready');
      P.fit();
      var code = new URLSearchParams(location.search).get('table');
      if (!code) return;
      var seat = O.stored();
      if (seat && seat.code === code && seat.token) O.sit(code, null);
      else ask(code);
    });
  };
})(Module.page);
