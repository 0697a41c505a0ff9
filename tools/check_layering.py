#!/usr/bin/env python3
"""Checks the one-way layering of the source folders against docs/ARCHITECTURE.md.

Fails, printing file:line for each finding, on
  - an include of a folder above the including folder in the diagram,
  - a cycle between folders (reported with one include of each edge in it),
  - a top-level source folder the diagram does not place,
  - an SDL header included outside engine/ and app/, or from an engine header that is not an Sdl*
    backend, and SDL_Event named in an engine header that is not an Sdl* backend.

  check_layering.py [--root DIR]    check a source tree (default: the repository this file is in)
  check_layering.py --self-test     check the checker on small trees that must pass or fail
"""
import os
import re
import sys
import tempfile
from collections import defaultdict

NOT_SOURCE = {'tests', 'bench', 'tools', 'docs', 'assets', 'scripts', 'build'}
SOURCE_EXT = ('.h', '.hpp', '.cpp', '.cc')
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
DIAGRAM_LINE = re.compile(r'^([a-z][a-z0-9_]*)/\s')


def read_order(root):
    """The folders of the diagram, bottom first."""
    path = os.path.join(root, 'docs', 'ARCHITECTURE.md')
    try:
        text = open(path, encoding='utf-8').read()
    except OSError as e:
        return None, f"{path}: cannot read the layering diagram ({e.strerror})"
    m = re.search(r'^## Layers\s*$(.*?)^```\s*$(.*?)^```\s*$', text, re.M | re.S)
    if not m:
        return None, f"{path}: no fenced diagram under '## Layers'"
    top_down = [d.group(1) for d in map(DIAGRAM_LINE.match, m.group(2).splitlines()) if d]
    if not top_down:
        return None, f"{path}: the diagram under '## Layers' names no folder"
    dupes = sorted({f for f in top_down if top_down.count(f) > 1})
    if dupes:
        return None, f"{path}: the diagram places {', '.join(dupes)} more than once"
    return list(reversed(top_down)), None


def has_sources(path):
    return any(f.endswith(SOURCE_EXT) for _, _, files in os.walk(path) for f in files)


def source_folders(root):
    """Top-level folders holding C++ sources, apart from tests, tools and the like."""
    return sorted(d for d in os.listdir(root)
                  if os.path.isdir(os.path.join(root, d)) and not d.startswith('.')
                  and d not in NOT_SOURCE and not d.startswith('build') and has_sources(os.path.join(root, d)))


def check(root):
    """Every finding, one line each; empty when the tree keeps the layering."""
    order, err = read_order(root)
    if err:
        return [err]
    rank = {f: i for i, f in enumerate(order)}
    folders = source_folders(root)
    findings = [f"{d}/: a source folder the diagram in docs/ARCHITECTURE.md does not place"
                for d in folders if d not in rank]
    edges, first = defaultdict(set), {}
    for top in folders:
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_EXT):
                    continue
                path = os.path.join(base, name)
                rel = os.path.relpath(path, root)
                sdl_backend = top == 'engine' and name.startswith('Sdl')
                header = name.endswith(('.h', '.hpp'))
                with open(path, encoding='utf-8', errors='replace') as f:
                    for n, line in enumerate(f, 1):
                        if top == 'engine' and header and not sdl_backend and 'SDL_Event' in line:
                            findings.append(f"{rel}:{n}: SDL_Event in an engine interface outside the Sdl* backends")
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        if target.startswith('SDL'):
                            if top not in ('engine', 'app'):
                                findings.append(f"{rel}:{n}: {top}/ includes the SDL header <{target}>")
                            elif top == 'engine' and header and not sdl_backend:
                                findings.append(f"{rel}:{n}: an engine header outside the Sdl* backends "
                                                f"includes <{target}>")
                            continue
                        head = target.split('/')[0]
                        if '/' not in target or head == top or head not in folders:
                            continue
                        edges[top].add(head)
                        first.setdefault((top, head), f"{rel}:{n}")
                        if top in rank and head in rank and rank[head] > rank[top]:
                            findings.append(f"{rel}:{n}: {top}/ includes \"{target}\" from {head}/, "
                                            f"which lies above it")
    for cycle in cycles(folders, edges):
        hops = [f"{a}/ -> {b}/ ({first[(a, b)]})" for a in cycle for b in sorted(edges[a]) if b in cycle]
        findings.append("folders in a cycle: " + ", ".join(f"{c}/" for c in cycle) + ": " + "; ".join(hops))
    return findings


def cycles(nodes, edges):
    """Strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, on, out, counter = {}, {}, [], set(), [], [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                out.append(sorted(group))

    for v in nodes:
        if v not in index:
            visit(v)
    return out


def self_test():
    diagram = "# x\n\n## Layers\n\n```\nhigh/   top\nlow/    bottom\nengine/ engine\n```\n"
    cases = [
        ("a clean tree passes", {'high/A.cpp': '#include "low/B.h"\n', 'low/B.h': '#include "engine/C.h"\n',
                                 'engine/C.h': '#pragma once\n'}, []),
        ("an upward include fails at its line", {'low/B.cpp': '// x\n#include "high/A.h"\n', 'high/A.h': ''},
         ["low/B.cpp:2:"]),
        ("a cycle fails", {'low/B.cpp': '#include "high/A.h"\n', 'high/A.cpp': '#include "low/B.h"\n'},
         ["low/B.cpp:1:", "folders in a cycle: high/, low/"]),
        ("an unplaced folder fails", {'extra/E.cpp': ''}, ["extra/: a source folder"]),
        ("a folder without sources needs no place", {'cmake/Find.cmake': '', 'low/B.h': ''}, []),
        ("SDL outside the engine fails", {'high/A.cpp': '#include <SDL.h>\n'}, ["high/A.cpp:1:"]),
        ("SDL_Event in an engine header fails", {'engine/Input.h': 'bool Handle(const SDL_Event& e);\n'},
         ["engine/Input.h:1: SDL_Event"]),
        ("SDL_Event in an Sdl* backend passes", {'engine/SdlDriver.h': 'union SDL_Event;\n'}, []),
    ]
    failed = 0
    for title, files, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'docs'))
            open(os.path.join(root, 'docs', 'ARCHITECTURE.md'), 'w').write(diagram)
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                open(os.path.join(root, rel), 'w').write(text)
            got = check(root)
            ok = (not got) if not expected else all(any(e in g for g in got) for e in expected)
            print(("ok    " if ok else "FAILED") + f" {title}" + ("" if ok else f": {got}"))
            failed += not ok
    return 1 if failed else 0


def main(argv):
    if '--self-test' in argv:
        return self_test()
    root = argv[argv.index('--root') + 1] if '--root' in argv else os.path.dirname(
        os.path.dirname(os.path.abspath(__file__)))
    findings = check(root)
    for f in findings:
        print(f)
    if findings:
        print(f"layering: {len(findings)} finding(s) against docs/ARCHITECTURE.md")
        return 1
    print("layering: every include follows docs/ARCHITECTURE.md; no folder cycle")
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
