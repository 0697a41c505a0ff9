#!/usr/bin/python3
"""Serves the browser build on 127.0.0.1: each file as it is, or its precompressed copy (.br, .gz)
with that Content-Encoding when the browser takes it; the app's files are revalidated on every
visit (the service worker keeps the offline copy).

  serve.py DIR PORT
"""
import email.utils
import http.server
import os
import sys

TYPES = {'.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
         '.data': 'application/octet-stream', '.webmanifest': 'application/manifest+json',
         '.ico': 'image/x-icon', '.png': 'image/png', '.json': 'application/json'}


class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        self.send(True)

    def do_HEAD(self):
        self.send(False)

    def send(self, body):
        name = self.path.split('?', 1)[0].lstrip('/') or 'tetherdrift.html'
        path = os.path.join(self.directory, name)
        if '..' in name.split('/') or not os.path.isfile(path):
            self.send_error(404)
            return
        accepted = [e.split(';')[0].strip() for e in self.headers.get('Accept-Encoding', '').split(',')]
        chosen, encoding = path, None
        for enc, ext in (('br', '.br'), ('gzip', '.gz')):
            if enc in accepted and os.path.isfile(path + ext) and os.path.getmtime(path + ext) >= os.path.getmtime(path):
                chosen, encoding = path + ext, enc
                break
        st = os.stat(chosen)
        tag = f'"{int(st.st_mtime_ns):x}-{st.st_size:x}"'
        if self.headers.get('If-None-Match') == tag:
            self.send_response(304)
            self.send_header('ETag', tag)
            self.end_headers()
            return
        self.send_response(200)
        self.send_header('Content-Type', TYPES.get(os.path.splitext(name)[1], 'application/octet-stream'))
        self.send_header('Content-Length', str(st.st_size))
        self.send_header('Cache-Control', 'no-cache')
        self.send_header('ETag', tag)
        self.send_header('Last-Modified', email.utils.formatdate(st.st_mtime, usegmt=True))
        self.send_header('Vary', 'Accept-Encoding')
        if encoding:
            self.send_header('Content-Encoding', encoding)
        self.end_headers()
        if body:
            with open(chosen, 'rb') as f:
                self.wfile.write(f.read())


def main():
    if len(sys.argv) != 3 or not sys.argv[2].isdigit():
        sys.exit('usage: serve.py DIR PORT')
    directory, port = sys.argv[1], int(sys.argv[2])
    handler = lambda *a, **k: Handler(*a, directory=directory, **k)
    server = http.server.ThreadingHTTPServer(('127.0.0.1', port), handler)
    print(f'web: serving {directory} on http://127.0.0.1:{port}/tetherdrift.html', flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == '__main__':
    main()
