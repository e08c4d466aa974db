// What serves the page serves only the page: scripts/serve_page.py (what
// ./run.sh --web serves with) and the tests' own server.mjs, over a copy of
// the page's folder with symlinks in it that lead out of it. No request,
// however its path is written, gets a file whose real path lies outside;
// the page's own files come with the types a browser needs of them.
// Usage: node serve_test.mjs PAGE_DIR
import { cpSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { serve, servePage } from './server.mjs';
import { finish, tally } from './harness.mjs';

const pageDir = resolve(process.argv[2] ?? '');
if (!existsSync(join(pageDir, 'index.html'))) {
  console.log(`no page in ${pageDir} (scripts/web_build.sh builds it): skipped`);
  process.exit(77);
}
const { check, failures } = tally();

// The copy, and beside it a file that must never be served.
const top = mkdtempSync(join(tmpdir(), 'quorvane-serve-'));
const site = join(top, 'page');
cpSync(pageDir, site, { recursive: true });
const Secret = 'not part of the page';
writeFileSync(join(top, 'outside.txt'), Secret);
symlinkSync('/etc', join(site, 'link'));
symlinkSync('/etc/passwd', join(site, 'passwd'));
symlinkSync('../outside.txt', join(site, 'escape.txt'));
symlinkSync('..', join(site, 'up'));
symlinkSync('load.js', join(site, 'again.js'));  // inside: served
mkdirSync(join(site, 'empty'));
const passwd = readFileSync('/etc/passwd', 'utf8').slice(0, 40);

// One request as written, with no normalising on the way.
const ask = (port, path, method = 'GET', headers = {}) => new Promise((ok) => {
  const req = request({ host: '127.0.0.1', port, path, method, headers }, (res) => {
    const chunks = [];
    res.on('data', (c) => chunks.push(c));
    res.on('end', () => ok({ status: res.statusCode, type: res.headers['content-type'] ?? '',
      headers: res.headers, body: Buffer.concat(chunks).toString('latin1') }));
  });
  req.on('error', (e) => ok({ status: 0, type: '', headers: {}, body: String(e) }));
  req.end();
});

// Paths that lead out of the folder, by a symlink or by how they are written.
const Outside = ['/link/passwd', '/passwd', '/escape.txt', '/up/outside.txt',
  '/../outside.txt', '/%2e%2e/outside.txt', '/%2E%2E%2Foutside.txt', '/..%2foutside.txt', '/.%2e/outside.txt',
  '/link/../../outside.txt', '/empty/../../outside.txt', '//etc/passwd', '/etc/passwd', '/..\\outside.txt',
  '/%2e%2e%5coutside.txt', '/%00/../outside.txt', '/link', '/up/', '/%ff'];

async function outsideRefused(name, port) {
  for (const path of Outside) {
    for (const method of ['GET', 'HEAD']) {
      const r = await ask(port, path, method);
      check(r.status >= 400 && r.status < 500 && !r.body.includes(Secret) && !r.body.includes(passwd),
        `${name}: ${method} ${path} answered ${r.status} ${JSON.stringify(r.body.slice(0, 60))}`);
    }
  }
  const inner = await ask(port, '/again.js');
  check(inner.status === 200 && inner.body === readFileSync(join(site, 'load.js'), 'latin1'),
    `${name}: a symlink to a file inside is served: ${inner.status}`);
}

let server = null;
try {
  // ---- scripts/serve_page.py -----------------------------------------------
  server = await servePage(site);
  const { port } = server;
  await outsideRefused('serve_page.py', port);

  // Each of the page's files with the type its use needs: a service worker
  // must be JavaScript, a streamed compile wants application/wasm.
  const Types = [
    ['/', /^text\/html\b/, 'index.html'],
    ['/index.html', /^text\/html\b/, 'index.html'],
    ['/load.js', /^text\/javascript\b/, 'load.js'],
    ['/quorvane.js', /^text\/javascript\b/, 'quorvane.js'],
    ['/worker.js', /^text\/javascript\b/, 'worker.js'],
    ['/quorvane.wasm', /^application\/wasm$/, 'quorvane.wasm'],
    ['/manifest.json', /^application\/manifest\+json$/, 'manifest.json'],
    ['/icon-192.png', /^image\/png$/, 'icon-192.png'],
    ['/index.html?marks=1', /^text\/html\b/, 'index.html'],
  ];
  for (const [path, type, file] of Types) {
    const r = await ask(port, path);
    check(r.status === 200 && type.test(r.type) && r.body === readFileSync(join(site, file), 'latin1'),
      `serve_page.py: GET ${path}: ${r.status} ${r.type}`);
  }
  // load.js asks again with HEAD to tell a missing file from a lost connection.
  const head = await ask(port, '/quorvane.js', 'HEAD');
  check(head.status === 200 && head.body === '' && /^text\/javascript\b/.test(head.type),
    `serve_page.py: HEAD of a file: ${head.status} ${head.type}`);
  const missing = await ask(port, '/nothing.js', 'HEAD');
  check(missing.status === 404, `serve_page.py: HEAD of a missing file: ${missing.status}`);
  // A revalidation of an unchanged file costs no body.
  const first = await ask(port, '/quorvane.wasm');
  const again = await ask(port, '/quorvane.wasm', 'GET', { 'If-Modified-Since': first.headers['last-modified'] });
  check(again.status === 304 && again.body === '', `serve_page.py: an unchanged file revalidated: ${again.status}`);

  // ---- tests/web/server.mjs ------------------------------------------------
  const test = await serve(site);
  try {
    await outsideRefused('server.mjs', new URL(test.url).port);
  } finally {
    await test.close();
  }
} finally {
  if (server) await server.close();
  rmSync(top, { recursive: true, force: true });
}

finish(failures());
