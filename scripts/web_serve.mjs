// A static server for the browser build: serves the web pages, scripts, styles and WebAssembly at
// the top of one folder (not the build's other files), on the loopback address only.
//   node scripts/web_serve.mjs DIR [PORT]    (PORT 0: any free port; the address goes to stdout)
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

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
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'content-type': types[path.extname(file)] || 'application/octet-stream',
        'cache-control': 'no-cache',
        'x-content-type-options': 'nosniff',
      });
      response.end(data);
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
