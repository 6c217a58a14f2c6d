#!/usr/bin/env python3
"""Runs every content generator, in the order they build on each other, on a copy of the tree and reports
each file whose content differs from the committed one (JSON compared as data, so formatting does not
count). A hand edit to generated content that the generator does not make is lost the next time someone
runs it: fold it into the generator instead.

    tools/check_generators.py [REPO]
"""
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile

# Later generators rewrite single nodes of what earlier ones wrote (the hub's layout first, then its lawn
# and its home), so the order matters.
GENERATORS = [
    'tests/fixtures/hub_art/make_garden.py',
    'tests/fixtures/hub_art/make_hub.py',
    'tools/make_hub_grass.py',
    'tools/make_hub_life.py',
    'tools/make_shop.py',
    'tools/make_characters.py',
    'tools/make_player_animations.py',
    'tools/make_effects.py',
    'tools/make_surroundings.py',
]
# What the generators write, and what they are compared against.
TREES = ['content', 'tests/fixtures/hub_art', 'tools']


def same(a, b):
    if a.endswith('.json'):
        try:
            with open(a) as fa, open(b) as fb:
                return json.load(fa) == json.load(fb)
        except ValueError:
            pass
    return filecmp.cmp(a, b, shallow=False)


def files(root, tree):
    out = set()
    for d, dirs, names in os.walk(os.path.join(root, tree)):
        dirs[:] = [x for x in dirs if x != '__pycache__' and not os.path.islink(os.path.join(d, x))]
        for n in names:
            p = os.path.join(d, n)
            if not os.path.islink(p) and not n.endswith('.pyc'):
                out.add(os.path.relpath(p, root))
    return out


def main():
    repo = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                           os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    with tempfile.TemporaryDirectory() as tmp:
        for tree in TREES:
            shutil.copytree(os.path.join(repo, tree), os.path.join(tmp, tree), symlinks=True,
                            ignore=shutil.ignore_patterns('__pycache__'))
        for g in GENERATORS:
            run = subprocess.run([sys.executable, os.path.join(tmp, g)], cwd=tmp, capture_output=True, text=True)
            if run.returncode != 0:
                print('%s failed:\n%s' % (g, run.stderr), file=sys.stderr)
                return 1
        before = set().union(*(files(repo, t) for t in TREES))
        after = set().union(*(files(tmp, t) for t in TREES))
        drift = ['new: ' + p for p in sorted(after - before)]
        drift += ['changed: ' + p for p in sorted(before & after)
                  if not same(os.path.join(repo, p), os.path.join(tmp, p))]
        for line in drift:
            print(line)
        if drift:
            print('%d files differ from what the generators write' % len(drift))
            return 1
        print('%d generators reproduce the committed content' % len(GENERATORS))
        return 0


if __name__ == '__main__':
    sys.exit(main())
