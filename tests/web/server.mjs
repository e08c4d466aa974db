// A static server for the page on 127.0.0.1, for the browser tests and the
// benchmark: it serves one folder, never a file whose real path lies
// outside it, and remembers every path asked of it. A path set in faults
// (or '*' for every path) fails as asked: 'missing' (404), 'error' (500),
// 'truncate' (the first half of the file, as if that were all of it),
// 'hang' (never answers), 'html' (the folder's index.html in its place, as
// a server that answers every path with its page), 'untyped' (the right
// bytes as application/octet-stream), 'drip' (one byte a second) or a
// promise (answers once the test resolves it).
import { spawn } from 'node:child_process';
import { createServer, request } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { readFile, realpath } from 'node:fs/promises';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
};

// The file a path names, or null when there is none inside root.
async function inside(root, path) {
  try {
    const real = await realpath(join(root, path.endsWith('/') ? path + 'index.html' : path));
    return real.startsWith(root + sep) ? real : null;
  } catch {
    return null;
  }
}

const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));

export async function serve(folder) {
  const root = await realpath(folder);
  const requests = [];
  const faults = new Map();
  const server = createServer(async (req, res) => {
    let path;
    try {
      path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    } catch {
      res.writeHead(400);
      return res.end();
    }
    requests.push(path);
    const fault = faults.get(path) ?? faults.get('*');
    if (fault === 'hang') return;
    if (fault instanceof Promise) await fault;
    if (fault === 'missing' || fault === 'error') {
      res.writeHead(fault === 'missing' ? 404 : 500);
      return res.end();
    }
    const file = await inside(root, fault === 'html' ? '/index.html' : path);
    if (!file) {
      res.writeHead(404);
      return res.end();
    }
    let body = await readFile(file);
    if (fault === 'truncate') body = body.subarray(0, body.length >> 1);
    const type = fault === 'untyped' ? 'application/octet-stream' : Types[extname(file)] || 'application/octet-stream';
    res.writeHead(200, { 'Content-Type': type, 'Content-Length': body.length, 'Cache-Control': 'no-store' });
    if (fault !== 'drip') return res.end(body);
    let gone = false;
    res.on('close', () => { gone = true; });
    for (let i = 0; i < body.length && !gone; i++) {
      res.write(body.subarray(i, i + 1));
      await pause(1000);
    }
    res.end();
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, faults, server,
           close: () => { server.closeAllConnections(); return new Promise((ok) => server.close(ok)); } };
}

// The folder served by scripts/serve_page.py on 127.0.0.1, as ./run.sh --web
// serves the page, once it answers (for at most 30 s).
export async function servePage(folder) {
  const port = await new Promise((ok) => {
    const s = createNetServer().listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => ok(port)); });
  });
  const script = join(dirname(fileURLToPath(import.meta.url)), '../../scripts/serve_page.py');
  const child = spawn('python3', [script, '--bind', '127.0.0.1', '--port', String(port), folder],
    { stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  child.stderr.on('data', (d) => { log += d; });
  const answers = () => new Promise((ok) => {
    request({ host: '127.0.0.1', port, method: 'HEAD' }, (r) => { r.resume(); ok(true); })
      .on('error', () => ok(false)).end();
  });
  const until = Date.now() + 30000;
  while (!(await answers())) {
    if (child.exitCode !== null || Date.now() > until) {
      child.kill();
      throw new Error(`serve_page.py did not answer on port ${port}: ${log}`);
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return { url: `http://127.0.0.1:${port}`, port, log: () => log,
           close: () => new Promise((ok) => { child.once('exit', ok); child.kill(); }) };
}
