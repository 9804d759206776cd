// A static server for the browser build's site folder (build/web/site/), on the loopback address
// only. A file goes as its brotli or gzip form, made beside it at build time, to a browser that
// takes that encoding.
//   node scripts/web_serve.mjs DIR [PORT]    (PORT 0: any free port; the address goes to stdout)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The encodings of an Accept-Encoding header that the browser takes (a q of 0 refuses one).
function accepted(header = '') {
  const taken = new Set();
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    if (name && !(q && Number(q.slice(2)) === 0)) taken.add(name);
  }
  return taken;
}

function readFirst(candidates, done) {
  const [first, ...rest] = candidates;
  fs.readFile(first.file, (error, data) => {
    if (!error) done(first, data);
    else if (rest.length) readFirst(rest, done);
    else done(null);
  });
}

export function serve(root, port = 0) {
  const base = path.resolve(root);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
    const file = path.join(base, name === '/' ? 'index.html' : name);
    const servable = path.dirname(file) === base && path.extname(file) in types;
    if (!servable || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404).end();
      return;
    }
    const taken = accepted(request.headers['accept-encoding']);
    const candidates = [['br', '.br'], ['gzip', '.gz']].filter(([encoding]) => taken.has(encoding))
      .map(([encoding, suffix]) => ({ file: file + suffix, encoding }));
    readFirst([...candidates, { file, encoding: null }], (found, data) => {
      if (!found) {
        response.writeHead(404).end();
        return;
      }
      const headers = {
        'content-type': types[path.extname(file)],
        'cache-control': 'no-cache',
        'x-content-type-options': 'nosniff',
        vary: 'accept-encoding',
      };
      if (found.encoding) headers['content-encoding'] = found.encoding;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : data);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [root, port = '8000'] = process.argv.slice(2);
  if (!root) {
    console.error('usage: node scripts/web_serve.mjs DIR [PORT]');
    process.exit(64);
  }
  const server = await serve(root, Number(port));
  console.log(`Zelto Race: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops the server)`);
}
