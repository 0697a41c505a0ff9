#!/usr/bin/python3
"""Cuts the fonts the browser build carries down to the glyphs the game can draw.

The glyph set comes from the game's own texts, so a new text (or a new language's string table)
is covered without touching this script:
  - every character of every string in the JSON files under assets/ (string tables included),
  - every character of every string literal in the C++ sources (escapes such as \\xC2\\xB7 decoded),
  - printable ASCII, Latin-1, Latin Extended-A, Greek and basic Cyrillic, so a name the player
    types still shows.

  subset_fonts.py --root SOURCE_DIR --out OUT_DIR FONT...
Each FONT (an absolute path) is written to OUT_DIR + FONT; with --list the characters are printed
instead. Needs fontTools (Debian: python3-fonttools).
"""
import argparse
import os
import re
import sys

SKIP_DIRS = {'tests', 'bench', 'fuzz', 'tools', 'docs', 'cmake', 'packaging', 'scripts', 'web', '.git', '.ci'}
BASE_RANGES = [(0x20, 0x7E), (0xA0, 0x17F), (0x370, 0x3FF), (0x400, 0x45F), (0x2010, 0x2027), (0x2030, 0x203A),
               (0x20AC, 0x20AC), (0x2122, 0x2122), (0x2190, 0x2193), (0x2212, 0x2212), (0xFFFD, 0xFFFD)]

LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
ESCAPE = re.compile(r'\\(x[0-9A-Fa-f]{1,2}|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)')


def literal_text(body):
    """The characters a C++ string literal stands for (its UTF-8 bytes decoded)."""
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        out += body[pos:m.start()].encode('utf-8')
        e = m.group(1)
        if e[0] == 'x':
            out.append(int(e[1:], 16))
        elif e[0] in 'uU':
            out += chr(int(e[1:], 16)).encode('utf-8')
        elif e[0].isdigit():
            out.append(int(e, 8) & 0xFF)
        else:
            out += e.encode('utf-8')
        pos = m.end()
    out += body[pos:].encode('utf-8')
    return out.decode('utf-8', errors='ignore')


def game_characters(root):
    chars = set()
    for lo, hi in BASE_RANGES:
        chars.update(chr(c) for c in range(lo, hi + 1))
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        if rel == '.':
            dirs[:] = [d for d in dirs if d not in SKIP_DIRS and not d.startswith('build')]
        dirs.sort()
        in_assets = rel == 'assets' or rel.startswith('assets' + os.sep)
        for name in sorted(files):
            path = os.path.join(top, name)
            if (in_assets and name.endswith('.json')) or (not in_assets and name.endswith(('.cpp', '.h'))):
                # JSON strings (the content files allow comments) and C++ literals read alike.
                with open(path, encoding='utf-8', errors='replace') as f:
                    for m in LITERAL.finditer(f.read()):
                        chars.update(literal_text(m.group(1)))
    return {c for c in chars if c.isprintable() or c == ' '}


def main():
    ap = argparse.ArgumentParser(description='Cut the fonts to the glyphs the game draws.')
    ap.add_argument('--root', required=True, help='the source tree')
    ap.add_argument('--out', help='where the cut fonts go (each under its own absolute path)')
    ap.add_argument('--list', action='store_true', help='print the characters and stop')
    ap.add_argument('fonts', nargs='*')
    a = ap.parse_args()
    chars = game_characters(a.root)
    if a.list:
        print(''.join(sorted(chars)))
        return
    if not a.out or not a.fonts:
        ap.error('--out and at least one FONT are needed')
    from fontTools import subset

    options = subset.Options()
    options.layout_features = []  # the game's text engine shapes nothing: no ligatures, no GPOS
    options.name_IDs = ['*']  # the copyright and licence records stay in the font
    options.name_languages = ['*']
    options.hinting = False
    options.desubroutinize = True  # compresses better
    options.notdef_outline = True
    unicodes = sorted(ord(c) for c in chars)
    for src in a.fonts:
        dst = os.path.join(a.out, src.lstrip('/'))
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        font = subset.load_font(src, options)
        sub = subset.Subsetter(options)
        sub.populate(unicodes=unicodes)
        sub.subset(font)
        font.recalcTimestamp = False  # the same sources give the same bytes
        subset.save_font(font, dst + '.tmp', options)
        os.replace(dst + '.tmp', dst)
        print(f'subset_fonts: {os.path.basename(src)} {os.path.getsize(src)} -> {os.path.getsize(dst)} bytes')


if __name__ == '__main__':
    main()
