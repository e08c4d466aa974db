// The dialogs: About, Results, Score and the question, each a <dialog> of
// index.html named as the game names it, with the desktop's client size.
// The game's call that opens one returns while it shows; its closing is
// reported to the game (qv_dialog_closed), which may open the next.
(function (P) {
  'use strict';
  var doc = P.doc;
  var TitleHeight = 23, Border = 1;  // the .title bar with its line, the frame
  var TouchSize = 40;  // CSS pixels: the least height a finger hits well
  var dialogs = {};
  Array.prototype.forEach.call(doc.querySelectorAll('dialog.form'), function (d) {
    var client = d.querySelector('.client');
    client.style.width = d.dataset.width + 'px';
    client.style.height = d.dataset.height + 'px';
    dialogs[d.id] = d;
  });

  // The OK buttons' check mark, the desktop's glyph.
  Array.prototype.forEach.call(doc.querySelectorAll('button.ok'), function (b) {
    b.insertAdjacentHTML('afterbegin', '<svg width="16" height="16" viewBox="0 0 16 16" aria-hidden="true">' +
      '<path d="M1.5 8.5 4.5 5.5 6.5 8 12.5 1.5 15 4 6.5 13.5Z" fill="#00a000" stroke="#005000"/></svg>');
  });

  // The Results dialog's four boxes, one per player, laid out from the
  // game's table of them, as the desktop's are.
  (function (layout) {
    var client = dialogs.results.querySelector('.client');
    var continueButton = client.querySelector('button');
    layout.boxes.forEach(function (b) {
      var box = doc.createElement('div');
      box.className = 'box';
      box.setAttribute('role', 'group');
      box.setAttribute('aria-label', b.title);
      box.style.cssText = 'left: ' + b.x + 'px; top: ' + b.y + 'px; width: ' + layout.width + 'px; height: ' +
        layout.height + 'px';
      box.innerHTML = '<span class="cap">' + b.title + '</span>';
      layout.lines.forEach(function (line) {
        box.insertAdjacentHTML('beforeend',
          '<span class="l" style="left: ' + layout.captionLeft + 'px; top: ' + line.top + 'px">' + line.caption +
          '</span><span class="l" style="left: ' + layout.valueLeft + 'px; top: ' + line.top + 'px" data-value>:</span>');
      });
      client.insertBefore(box, continueButton);
    });
  })(P.game.results);

  // A reader names a dialog and the button that takes the focus: what the
  // dialog says (the winner, each player's figures) is its description, in
  // the order it is laid out.
  // A Results box is named for its player, and a name would stand for all
  // it holds: its lines are described one by one.
  Object.keys(dialogs).forEach(function (name) {
    var said = [];
    (function add(parent) {
      Array.prototype.forEach.call(parent.children, function (el) {
        if (el.tagName === 'BUTTON' || el.getAttribute('aria-hidden') === 'true') return;
        if (el.getAttribute('role') === 'group') return add(el);
        el.id = el.id || name + '-' + said.length;
        said.push(el.id);
      });
    })(dialogs[name].querySelector('.client'));
    dialogs[name].setAttribute('aria-describedby', said.join(' '));
  });

  // Each button's height as laid out for a mouse, and each dialog's client height.
  Object.keys(dialogs).forEach(function (name) {
    Array.prototype.forEach.call(dialogs[name].querySelectorAll('button.push'), function (b) {
      b.dataset.height = parseInt(b.style.height, 10);
    });
  });

  // On a phone the Results boxes are narrowed to fit: upright two a row as
  // ever, the same lines only closer together; turned all four in one row.
  var results = dialogs.results, continueButton = results.querySelector('button');
  var wide = { width: Number(results.dataset.width), height: Number(results.dataset.height), boxes: [],
    box: P.game.results.width, captionLeft: P.game.results.captionLeft, valueLeft: P.game.results.valueLeft,
    shift: 0, button: [parseInt(continueButton.style.left, 10), parseInt(continueButton.style.top, 10)] };
  P.game.results.boxes.forEach(function (b) { wide.boxes.push([b.x, b.y]); });
  var Narrow = { width: 312, height: wide.height, boxes: [[8, 48], [160, 48], [8, 176], [160, 176]], box: 144,
    captionLeft: 8, valueLeft: 88, shift: -64, button: [114, wide.button[1]] };
  var Row = { width: 550, height: 210, boxes: [[6, 48], [142, 48], [278, 48], [414, 48]], box: 130, captionLeft: 6,
    valueLeft: 84, shift: 60, button: [233, 177] };
  Array.prototype.forEach.call(results.querySelectorAll('.headline'), function (el) {
    el.dataset.left = parseInt(el.style.left, 10);
  });
  var laid = wide;
  function layResults(l) {
    laid = l;
    results.dataset.width = l.width;
    results.dataset.height = l.height;
    results.querySelector('.client').style.width = l.width + 'px';
    Array.prototype.forEach.call(results.querySelectorAll('.box'), function (box, i) {
      box.style.left = l.boxes[i][0] + 'px';
      box.style.top = l.boxes[i][1] + 'px';
      box.style.width = l.box + 'px';
      Array.prototype.forEach.call(box.querySelectorAll('.l'), function (el, k) {
        el.style.left = (k % 2 ? l.valueLeft : l.captionLeft) + 'px';
      });
    });
    Array.prototype.forEach.call(results.querySelectorAll('.headline'), function (el) {
      el.style.left = Number(el.dataset.left) + l.shift + 'px';
    });
    continueButton.style.left = l.button[0] + 'px';
    continueButton.style.top = l.button[1] + 'px';
  }

  // The least scale at which a dialog's smallest text is MinText CSS px.
  var MinText = 12;
  function readable(d) {
    var least = Infinity;
    Array.prototype.forEach.call(d.querySelectorAll('.title, .l, .cap, button.push'), function (el) {
      least = Math.min(least, parseFloat(getComputedStyle(el).fontSize));
    });
    return MinText / least;
  }

  // A dialog grows with the window, and shrinks only as far as the viewport
  // needs. Under a finger its buttons are made tall enough to hit, the client
  // area growing below them; shrinking it to fit may call for taller ones.
  // On a phone its text is also never under MinText where the screen has
  // room for that, the Results boxes narrowed on a phone standing upright.
  function shapeDialog(d) {
    var root = doc.documentElement;
    var coarse = P.coarse.matches, phone = P.phone();
    if (d === results) {
      // Its button grows under a finger to TouchSize.
      var z1 = readable(d), grown = Math.max(0, TouchSize - Number(continueButton.dataset.height));
      var room = function (l) {
        return (l.width + 2 * Border) * z1 <= root.clientWidth &&
          (l.height + TitleHeight + 2 * Border + grown) * z1 <= root.clientHeight;
      };
      var l = !phone || room(wide) ? wide : root.clientWidth >= root.clientHeight ? Row : Narrow;
      if (l !== laid) layResults(l);
    }
    var w = Number(d.dataset.width) + 2 * Border, h = Number(d.dataset.height) + TitleHeight + 2 * Border;
    var buttons = d.querySelectorAll('button.push');
    var lowest = Math.min.apply(null, Array.prototype.map.call(buttons, function (b) {
      return Number(b.dataset.height);
    }));
    var grow = 0, z = 1, least = phone ? readable(d) : 0;
    for (var i = 0; i < 4; i++) {
      z = Math.min(Math.max(P.scale, 1), root.clientWidth / w, root.clientHeight / (h + grow));
      if (least * w <= root.clientWidth && least * (h + grow) <= root.clientHeight) z = Math.max(z, least);
      var need = coarse ? Math.max(0, Math.ceil(TouchSize / z + 1e-6) - lowest) : 0;
      if (need <= grow) break;
      grow = need;
    }
    d.querySelector('.client').style.height = Number(d.dataset.height) + grow + 'px';
    Array.prototype.forEach.call(buttons, function (b) { b.style.height = Number(b.dataset.height) + grow + 'px'; });
    d.style.transform = z === 1 ? '' : 'scale(' + z + ')';
    return [w * z, (h + grow) * z];
  }

  P.mainFrame = function () {
    var r = P.frame.getBoundingClientRect();
    return [Math.round(r.left), Math.round(r.top), Math.round(r.width), Math.round(r.height)];
  };

  P.dialogFrame = function (name) {
    return shapeDialog(dialogs[name]).map(Math.round);
  };

  // Where a dialog stands: its centre as a fraction of the window, so that
  // it keeps its place over the window when the window is fitted anew.
  P.placeDialog = function (d) {
    var size = shapeDialog(d);
    var f = P.frame.getBoundingClientRect();
    var ratio = window.devicePixelRatio || 1;
    var root = doc.documentElement;
    var x = f.left + d.at[0] * f.width - size[0] / 2, y = f.top + d.at[1] * f.height - size[1] / 2;
    // Kept inside the page, so its button can always be reached.
    x = Math.max(0, Math.min(x, root.clientWidth - size[0]));
    y = Math.max(0, Math.min(y, root.clientHeight - size[1]));
    d.style.left = Math.round(x * ratio) / ratio + 'px';
    d.style.top = Math.round(y * ratio) / ratio + 'px';
  };

  // At an online table the players' names stand where "Human" and "CPU n"
  // do, cut short where they would reach the figures; an empty name leaves
  // the dialog's own label.
  var nameLabels = {
    results: Array.prototype.slice.call(dialogs.results.querySelectorAll('.box > .cap')),
    score: Array.prototype.slice.call(dialogs.score.querySelectorAll('.arial:not([data-value])')),
  };
  function showNames(name) {
    var names = P.dialogNames || [];
    P.dialogNames = null;
    (nameLabels[name] || []).forEach(function (el, i) {
      el.dataset.label = el.dataset.label || el.textContent;
      el.textContent = names[i] || el.dataset.label;
      el.classList.toggle('named', !!names[i]);
      if (el.parentNode.getAttribute('role') === 'group') el.parentNode.setAttribute('aria-label', el.textContent);
    });
  }

  // texts fill the dialog's value labels in order; done(answer) runs when
  // it closes. x, y place its frame, -1 centres it over the window.
  P.showDialog = function (name, texts, x, y, done) {
    var d = dialogs[name];
    var values = d.querySelectorAll('[data-value]');
    texts.forEach(function (t, i) { if (values[i]) values[i].textContent = t; });
    showNames(name);
    if (x < 0) {
      d.at = [0.5, 0.5];
    } else {
      var size = shapeDialog(d);
      var f = P.frame.getBoundingClientRect();
      d.at = [(x + size[0] / 2 - f.left) / f.width, (y + size[1] / 2 - f.top) / f.height];
    }
    P.placeDialog(d);
    P.closeMenus();
    P.releasePointer();
    P.modal = { dialog: d, done: done };
    d.showModal();
    d.querySelector('button.default').focus();
  };

  // A dialog of the game's, its answer the game's. One that opens while the
  // page's own question is up (at a table the server's round goes on under
  // it) shows once that has closed.
  var waiting = null;
  P.showGameDialog = function (name, texts, x, y) {
    var names = P.dialogNames;
    var show = function () {
      P.dialogNames = names;
      P.showDialog(name, texts, x, y, function (yes) { P.C.dialogClosed(yes ? 1 : 0); });
    };
    if (P.modal) waiting = show;
    else show();
  };

  function closeDialog(answer) {
    var m = P.modal;
    m.dialog.close();
    P.modal = null;
    // The game may open the next dialog at once.
    m.done(answer);
    if (!P.modal && waiting) {
      var show = waiting;
      waiting = null;
      show();
    }
  }

  Object.keys(dialogs).forEach(function (name) {
    var d = dialogs[name];
    Array.prototype.forEach.call(d.querySelectorAll('button'), function (b) {
      b.addEventListener('click', function () {
        if (P.modal && P.modal.dialog === d) closeDialog(b.dataset.answer === '1');
      });
    });
    // Esc asks the browser to close a modal dialog: only the buttons do.
    d.addEventListener('cancel', function (e) { e.preventDefault(); });
  });

  // Enter presses the focused button, else the default one. Esc does
  // nothing, except that it answers No to the question.
  P.dialogKey = function (e) {
    var d = P.modal.dialog;
    // A key still held from before the dialog opened (the Enter that ended
    // the round) answers nothing: only a new press does.
    if (e.repeat) return e.preventDefault();
    if (e.key === 'Enter') {
      e.preventDefault();
      var focused = d.contains(doc.activeElement) && doc.activeElement.tagName === 'BUTTON';
      (focused ? doc.activeElement : d.querySelector('button.default')).click();
    } else if (e.key === 'Escape') {
      e.preventDefault();
      if (d.id === 'question') closeDialog(false);
    } else if (d.id === 'question' && !e.ctrlKey && !e.metaKey) {
      var b = d.querySelector('button[data-key="' + e.key.toLowerCase() + '"]');
      if (b) { e.preventDefault(); b.click(); }
    }
  };
})(Module.page);
