// A phone held upright shows the table at a fraction of the size it would
// have turned: a short line above the window says so, and goes when the
// phone is turned. Only on a phone, and only where turning would make the
// table much larger.
(function (P) {
  'use strict';
  var doc = P.doc;
  var Gain = 1.25;  // how much larger, each way, counts as much larger
  var line = doc.createElement('p');
  line.id = 'turn';
  line.textContent = 'Turn your phone sideways for a larger table.';
  line.style.cssText = 'position: absolute; display: none; margin: 0; color: #ddd; font: 14px var(--ms-sans); ' +
    'text-align: center; left: 8px; right: 8px';
  P.body.append(line);

  // Measured only where it may show: the first text laid out costs the
  // page its fonts, and before the game is up that would hold back the
  // table's first paint (the first resize observation comes before it).
  P.placeTurn = function () {
    if (!P.started || P.ended || !P.phone()) {
      line.style.display = 'none';
      return;
    }
    var root = doc.documentElement, vw = root.clientWidth, vh = root.clientHeight;
    var bar = P.bar.getBoundingClientRect().height;
    var now = Math.min(vw / P.W, (vh - bar) / P.H), turned = Math.min(vh / P.W, (vw - bar) / P.H);
    var r = P.frame.getBoundingClientRect();
    line.style.display = 'block';
    var top = r.top - line.offsetHeight - 12;
    var shown = vh > vw && turned >= Gain * now && top >= 8;
    line.style.top = top + 'px';
    line.style.display = shown ? 'block' : 'none';
  };
})(Module.page);
