// Starts the game's script and says what happens meanwhile: "Loading" when
// it takes more than a moment (index.html), and in one sentence why
// when the game cannot be fetched or started, with a button to try again.
// Runs before quorvane.js, which takes its Module from here; the files of web/page/ add to it.
var Module = (function () {
  'use strict';
  var body = document.body;
  // No byte of the game for this long while loading: the server is not
  // answering. Well above a slow connection's wait for its first byte.
  var StallMs = 20000;
  // The whole load, however steadily its bytes come: a server that sends a
  // byte now and then never stalls, yet the game would take hours. The
  // page's 170 KB take well under a minute even at GPRS speed.
  var DeadlineMs = 300000;
  // The load test shortens it; the page itself never sets this.
  if (window.QuorvaneLoadDeadlineMs > 0) DeadlineMs = window.QuorvaneLoadDeadlineMs;
  var state = 'loading';  // then 'ready' once the table is up, or 'failed'
  var stall = 0;
  var deadline = setTimeout(function () { notLoaded('the server is sending the game too slowly'); }, DeadlineMs);

  function fail(sentence) {
    if (state === 'failed') return;
    state = 'failed';
    clearTimeout(stall);
    clearTimeout(deadline);
    document.getElementById('failed-why').textContent = sentence;
    body.classList.add('failed');
    document.getElementById('retry').focus();
  }

  function notLoaded(why) {
    fail('Quorvane could not be loaded: ' + why + '.');
  }

  function progress() {
    clearTimeout(stall);
    if (state === 'loading') stall = setTimeout(function () { notLoaded('the server stopped answering'); }, StallMs);
  }

  function byStatus(status) {
    if (status === 404 || status === 410) return 'part of the game is missing on the server (error ' + status + ')';
    if (status >= 500) return 'the server failed to send the game (error ' + status + ')';
    return 'the server refused to send the game (error ' + status + ')';
  }

  function lostConnection() {
    return navigator.onLine === false ? 'this device is offline' : 'the connection to the server failed';
  }

  // A server that answers a path it does not have with a page of its own
  // (an index for every path) sends that in place of the game's files.
  var SentPage = 'the server sent a web page in place of the game';
  function isPage(response) {
    return /^text\/html\b/i.test(response.headers.get('Content-Type') || '');
  }

  document.getElementById('retry').addEventListener('click', function () { location.reload(); });

  // A browser fetches nothing for a page opened from disk.
  if (location.protocol === 'file:') {
    fail('Quorvane cannot start from a file on disk: serve it with ./run.sh --web and open the address it shows.');
  } else if (typeof WebAssembly !== 'object' || !window.fetch) {
    fail('Quorvane cannot run in this browser, which lacks WebAssembly.');
  }
  progress();

  window.addEventListener('error', function (e) {
    if (state !== 'loading') return;
    var script = e.target;
    if (script && script.tagName === 'SCRIPT') {
      // The browser does not say why a script could not be fetched: ask again.
      fetch(script.src, { method: 'HEAD', cache: 'no-store' }).then(function (r) {
        notLoaded(r.ok ? lostConnection() : byStatus(r.status));
      }, function () {
        notLoaded(lostConnection());
      });
      return;
    }
    // Thrown while the game's script starts (a file cut short fails to
    // parse); what other scripts in the window throw is none of ours.
    var file = new URL(e.filename || '', location.href);
    if (!/\/(quorvane|load)\.js$/.test(file.pathname)) return;
    if (e.error instanceof SyntaxError) damaged(file.href);
    else notLoaded('this browser could not start it');
  }, true);

  // A script that does not parse, or stops short: cut off, or not the
  // game's at all.
  function damaged(url) {
    fetch(url, { method: 'HEAD', cache: 'no-store' }).then(function (r) {
      notLoaded(isPage(r) ? SentPage : 'the game arrived incomplete or damaged');
    }, function () {
      notLoaded('the game arrived incomplete or damaged');
    });
  }

  // A file cut short where its text still parses runs up to the cut and
  // stops without an error; the runtime sets its run only at its very end.
  document.addEventListener('load', function (e) {
    var script = e.target;
    if (state !== 'loading' || !script || script.tagName !== 'SCRIPT') return;
    if (!/\/quorvane\.js$/.test(new URL(script.src, location.href).pathname)) return;
    if (typeof Module.run !== 'function') damaged(script.src);
  }, true);

  // The wasm, asked for by index.html's head and compiled there as it
  // arrives, in the background while quorvane.js loads and runs; a failure
  // can be told apart. Resolves to the module, or to null once the page has
  // said why there is none.
  function compile() {
    if (state !== 'loading') return Promise.resolve(null);
    return QuorvaneWasm.then(function (wasm) {
      var response = wasm.response;
      if (!response.ok) throw { why: byStatus(response.status) };
      progress();
      countChunks(wasm.copy.body.getReader());
      // A server that does not know the type still sends the right bytes.
      return (wasm.module || response.arrayBuffer().then(function (bytes) { return WebAssembly.compile(bytes); }))
        .catch(function (e) {
          throw { why: e instanceof WebAssembly.CompileError ? (isPage(response) ? SentPage : 'the game arrived incomplete or damaged')
            : e instanceof TypeError ? lostConnection() : 'this browser could not start it' };
        });
    }, function () {
      throw { why: lostConnection() };
    }).catch(function (e) {
      notLoaded(e && e.why ? e.why : 'this browser could not start it');
      return null;
    });
  }

  // Every chunk of the wasm that arrives counts as progress. They are read
  // from a copy, so the compiler takes its bytes straight from the network
  // rather than through this thread, busy with the page's script meanwhile.
  function countChunks(reader) {
    reader.read().then(function (chunk) {
      if (chunk.done) return;
      progress();
      countChunks(reader);
    }, function () {});
  }
  var compiled = compile();

  function instantiateWasm(imports, receive) {
    compiled.then(function (module) {
      if (!module) return;
      return WebAssembly.instantiate(module, imports).then(function (instance) {
        receive(instance, module);
      });
    }).catch(function () {
      notLoaded('this browser could not start it');
    });
    return {};
  }

  // Only a page that can keep its files offline registers the worker that
  // keeps them (localhost or HTTPS), and only once the table is up and the
  // page has loaded: the worker fetches every file again as it installs.
  function registerWorker() {
    if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('worker.js').catch(function () {});
  }

  return {
    instantiateWasm: instantiateWasm,
    postRun: [function () {
      if (state !== 'loading') return;
      state = 'ready';
      clearTimeout(stall);
      clearTimeout(deadline);
      if (document.readyState === 'complete') setTimeout(registerWorker, 0);
      else window.addEventListener('load', registerWorker);
    }],
    onAbort: function () {
      if (state === 'ready') fail('Quorvane stopped after an error inside the game.');
      else notLoaded('this browser could not start it');
    },
  };
})();
