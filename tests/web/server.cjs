// The browser tests' web server on 127.0.0.1: the build folder as web.sh's server sends it, each
// file's precompressed copy (.br, .gz) where the browser takes it. With net.offline set it answers
// nothing, as a phone without a network; net.encodings collects what went compressed; with
// net.swVersion set, sw.js comes with that cache version, as from a new build.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
                '.ico': 'image/x-icon', '.png': 'image/png' };

function serve(dir, net = { offline: false, encodings: new Set() }) {
  const server = http.createServer((req, res) => {
    if (net.offline) { req.socket.destroy(); return; }
    const name = path.basename(decodeURIComponent(req.url.split('?')[0])) || 'tetherdrift.html';
    const file = path.join(dir, name);
    if (name.startsWith('.') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    const headers = { 'Content-Type': types[path.extname(name)] || 'application/octet-stream',
                      'Cache-Control': 'no-store', 'Vary': 'Accept-Encoding' };
    if (name === 'sw.js' && net.swVersion) {
      // As a new build would have it: the same worker with another cache version.
      res.writeHead(200, headers);
      res.end(fs.readFileSync(file, 'utf8').replace(/const VERSION = '[^']*'/, `const VERSION = '${net.swVersion}'`));
      return;
    }
    const accepts = String(req.headers['accept-encoding'] || '');
    let body = file;
    for (const [enc, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (accepts.includes(enc) && fs.existsSync(file + ext)) {
        body = file + ext;
        headers['Content-Encoding'] = enc;
        if (net.encodings) net.encodings.add(`${name} ${enc}`);
        break;
      }
    }
    headers['Content-Length'] = fs.statSync(body).size;
    res.writeHead(200, headers);
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

module.exports = { serve };
