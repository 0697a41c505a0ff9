#!/usr/bin/python3
"""Puts the installable app beside the browser build's page: the icons (painted by paint_icon),
favicon.ico, tetherdrift.webmanifest, licences.txt and sw.js, whose cache version is a hash of every file it
keeps, so each new build replaces the cache. Then writes a gzip (and, where a brotli encoder is
installed, a brotli) copy of each file for servers that send them precompressed.

  package_web.py --dir BUILD_WEB --icons ICON_DIR --sw web/sw.js --licences web/licences.txt
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys

NAME = 'Tether Drift'
COLOUR = '#2b3040'
APP_FILES = ['tetherdrift.html', 'tetherdrift.js', 'tetherdrift.wasm', 'tetherdrift.data',
             'tetherdrift.webmanifest', 'favicon.ico', 'icon-192.png', 'icon-512.png', 'licences.txt']
COMPRESSED = ['tetherdrift.html', 'tetherdrift.js', 'tetherdrift.wasm', 'tetherdrift.data',
              'tetherdrift.webmanifest', 'sw.js', 'favicon.ico']


def write_if_changed(path, data):
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path + '.tmp', 'wb') as f:
        f.write(data)
    os.replace(path + '.tmp', path)


def png_size(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        sys.exit('package_web: an icon is not a PNG')
    return struct.unpack('>II', data[16:24])


def ico(pngs):
    """A Windows icon file holding the PNG pictures as they are (every browser reads those)."""
    head = struct.pack('<HHH', 0, 1, len(pngs))
    offset = 6 + 16 * len(pngs)
    entries, body = b'', b''
    for data in pngs:
        w, h = png_size(data)
        entries += struct.pack('<BBBBHHII', w % 256, h % 256, 0, 0, 1, 32, len(data), offset + len(body))
        body += data
    return head + entries + body


def brotli_bytes(data):
    try:
        import brotli  # python3-brotli
        return brotli.compress(data, quality=11)
    except ImportError:
        pass
    exe = shutil.which('brotli')
    if not exe:
        return None
    return subprocess.run([exe, '-c', '-q', '11', '-'], input=data, stdout=subprocess.PIPE, check=True).stdout


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--dir', required=True)
    ap.add_argument('--icons', required=True)
    ap.add_argument('--sw', required=True)
    ap.add_argument('--licences', required=True, help='the notices of everything in the build')
    a = ap.parse_args()
    d = a.dir

    def icon(size):
        with open(os.path.join(a.icons, f'tetherdrift-{size}.png'), 'rb') as f:
            data = f.read()
        if png_size(data) != (size, size):
            sys.exit(f'package_web: the {size} px icon is {png_size(data)}')
        return data

    with open(a.licences, 'rb') as f:
        write_if_changed(os.path.join(d, 'licences.txt'), f.read())
    write_if_changed(os.path.join(d, 'favicon.ico'), ico([icon(16), icon(32), icon(48)]))
    for size in (192, 512):
        write_if_changed(os.path.join(d, f'icon-{size}.png'), icon(size))
    manifest = {
        'name': NAME,
        'short_name': NAME,
        'description': 'One-touch arcade driving: hold to swing round the pin, let go to drift out of the curve.',
        'start_url': 'tetherdrift.html',
        'scope': './',
        'display': 'fullscreen',
        'orientation': 'portrait',
        'theme_color': COLOUR,
        'background_color': COLOUR,
        'categories': ['games'],
        'icons': [{'src': f'icon-{s}.png', 'sizes': f'{s}x{s}', 'type': 'image/png', 'purpose': 'any'}
                  for s in (192, 512)],
    }
    write_if_changed(os.path.join(d, 'tetherdrift.webmanifest'),
                     (json.dumps(manifest, indent=2) + '\n').encode())

    digest = hashlib.sha256()
    for name in APP_FILES:
        with open(os.path.join(d, name), 'rb') as f:
            digest.update(name.encode() + b'\0' + f.read())
    with open(a.sw, encoding='utf-8') as f:
        sw = f.read()
    sw = sw.replace('@VERSION@', digest.hexdigest()[:16]).replace('@FILES@', json.dumps(APP_FILES))
    write_if_changed(os.path.join(d, 'sw.js'), sw.encode())

    total = 0
    for name in COMPRESSED:
        path = os.path.join(d, name)
        fresh = lambda p: os.path.exists(p) and os.path.getmtime(p) >= os.path.getmtime(path)
        if not fresh(path + '.gz'):
            with open(path, 'rb') as f:
                data = f.read()
            write_if_changed(path + '.gz', gzip.compress(data, 9, mtime=0))
            br = brotli_bytes(data)
            if br is not None:
                write_if_changed(path + '.br', br)
            elif os.path.exists(path + '.br'):
                os.remove(path + '.br')
        sizes = [os.path.getsize(path + e) for e in ('.gz', '.br') if os.path.exists(path + e)]
        total += min(sizes)
    print(f'web app: {total} bytes to download compressed (sw.js version {digest.hexdigest()[:16]})')


if __name__ == '__main__':
    main()
