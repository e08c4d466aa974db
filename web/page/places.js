// The table's places for a screen reader: the canvas holds one named
// element for each of the human's five places and the sixteen piles, and
// its aria-activedescendant follows the keyboard's cursor, so a reader
// reads a place's name as the focus comes to it, the way it follows focus
// through any widget. The names are the game's sentences; the live region
// (overlays.js) keeps what is not a place: a card picked up, laid or sent
// home, the piles read, a turn of the stock.
(function (P) {
  'use strict';
  var doc = P.doc, canvas = P.canvas;
  var places = [];
  for (var i = 0; i < 21; i++) {
    var el = doc.createElement('div');
    el.id = 'place-' + i;
    el.setAttribute('role', 'button');
    places.push(el);
  }
  canvas.append.apply(canvas, places);
  var at = -1;  // the place the focus is on, or -1 while the cursor is hidden

  function focusOn(place) {
    at = place;
    if (place < 0) canvas.removeAttribute('aria-activedescendant');
    else canvas.setAttribute('aria-activedescendant', places[place].id);
  }

  // Every place named afresh but the one the focus is on, whose name is
  // what was said when it came there; the computers change the piles
  // between keys.
  P.namePlaces = function () {
    JSON.parse(UTF8ToString(P.C.placesJson())).forEach(function (name, i) {
      if (i !== at) places[i].setAttribute('aria-label', name);
    });
  };

  // A place is named before the focus goes to it, so the reader reads the
  // new name. The live region is emptied meanwhile, so that what was said
  // last is always in one of the two.
  P.announce = function (text, place, arrived) {
    if (place >= 0) places[place].setAttribute('aria-label', text);
    if (arrived) {
      focusOn(place);
      P.speak('');
    } else {
      P.speak(text);
    }
  };

  P.cursorPlace = function (shown) {
    if (!shown) focusOn(-1);
  };
})(Module.page);
