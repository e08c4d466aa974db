// A static server for the page on 127.0.0.1, for the browser tests and the
// benchmark: it serves one folder and remembers every path asked of it. A
// path set in faults fails as asked: 'missing' (404), 'error' (500),
// 'truncate' (the first half of the file, as if that were all of it),
// 'hang' (never answers) or a number (answers after that many ms).
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
};

export async function serve(root) {
  const requests = [];
  const faults = new Map();
  const server = createServer(async (req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname));
    requests.push(path);
    const fault = faults.get(path);
    if (fault === 'hang') return;
    if (typeof fault === 'number') await new Promise((ok) => setTimeout(ok, fault));
    if (fault === 'missing' || fault === 'error') {
      res.writeHead(fault === 'missing' ? 404 : 500);
      return res.end();
    }
    const file = join(root, path.endsWith('/') ? path + 'index.html' : path);
    try {
      let body = await readFile(file);
      if (fault === 'truncate') body = body.subarray(0, body.length >> 1);
      res.writeHead(200, { 'Content-Type': Types[extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}`, requests, faults, server,
           close: () => { server.closeAllConnections(); return new Promise((ok) => server.close(ok)); } };
}
