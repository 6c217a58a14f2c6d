#!/usr/bin/env python3
"""Writes the hub island's lawn, content/models/hub/HubLawn<N>.json: patches of lighter, darker and sunnier
grass over the island's grass disc, clover tufts and clusters of small wild flowers, so the island's ground
is no single flat green. Everything lies a hair above the disc and under the paths and the plaza, so those
still cover it; the fenced garden and training yard and the plaza are left out (they cover the grass there).

The lawn is cut into strips across the island, each its own model under the 2,000-triangle budget; the hub
(content/templates/Hub.json) shows them as Ground/Lawn/Strip<N>, one for each model this writes: that node is
rewritten here, just after Ground/Island (run this after tests/fixtures/hub_art/make_hub.py, which writes the
rest of the hub's layout).

The game never runs this script: the generated JSON is committed.

    tools/make_hub_grass.py
"""
import json
import math
import os
import random

import content_json

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
MODELS = os.path.join(ROOT, 'content', 'models', 'hub')
BUDGET = 1900  # triangles a strip may hold

CENTRE = (0.0, 1.6)  # the island disc's centre (x, z)
RADIUS = 10.6        # inside the grass disc's 11.2, clear of the shore
# Rectangles (x0, z0, x1, z1) and circles (x, z, r) whose own ground covers the grass.
KEEP_OUT_RECTS = [(-7.1, -5.5, -2.5, -0.9), (3.3, -6.7, 8.3, -1.3)]
KEEP_OUT_CIRCLES = [(0.0, 0.0, 2.3)]

# Shades of grass with the height each lies at: overlapping patches of two shades never fight for a pixel.
SHADES = [("#8fc95c", 0.004), ("#6aa946", 0.006), ("#9ac75a", 0.008), ("#76b85c", 0.010)]
FLOWERS = ["#ffffff", "#ffe066", "#ff9ec4", "#b9a4ff", "#ffffff"]


def clear(x, z, r):
    if math.hypot(x - CENTRE[0], z - CENTRE[1]) > RADIUS - r:
        return False
    for x0, z0, x1, z1 in KEEP_OUT_RECTS:
        if x0 - r < x < x1 + r and z0 - r < z < z1 + r:
            return False
    return all(math.hypot(x - cx, z - cz) > cr + r for cx, cz, cr in KEEP_OUT_CIRCLES)


def blob(rng, x, z, r, color, top):
    """A flat, irregular patch: a star-shaped outline, so it never crosses itself."""
    n = rng.randint(7, 9)
    points = []
    for k in range(n):
        a = 2 * math.pi * (k + rng.uniform(-0.25, 0.25)) / n
        d = r * rng.uniform(0.7, 1.0)
        points.append([round(math.cos(a) * d, 3), round(math.sin(a) * d, 3)])
    return {"shape": "extrude", "points": points, "depth": 0.002, "position": [round(x, 3), top - 0.001, round(z, 3)],
            "rotation": [90, 0, 0], "color": color}


def disc(x, z, r, top, color, seg=5):
    return {"shape": "cylinder", "radius": r, "height": 0.004, "segments": seg,
            "position": [round(x, 3), round(top - 0.002, 4), round(z, 3)], "color": color}


def spot(rng, r):
    for _ in range(200):
        a = rng.uniform(0, 2 * math.pi)
        d = RADIUS * math.sqrt(rng.uniform(0, 1))
        x, z = CENTRE[0] + math.cos(a) * d, CENTRE[1] + math.sin(a) * d
        if clear(x, z, r):
            return x, z
    return None


def triangles(part):
    """What the model loader makes of a part: both caps and the walls."""
    if part["shape"] == "extrude":
        return 4 * len(part["points"]) - 4
    return 4 * part["segments"]


def main():
    rng = random.Random(15)
    parts = []
    for i in range(150):
        r = rng.uniform(0.55, 1.5)
        at = spot(rng, 0.3 * r)
        if at:
            color, top = SHADES[i % len(SHADES)]
            parts.append(blob(rng, at[0], at[1], r, color, top))
    for _ in range(40):  # clover tufts: a few dark round leaves together
        at = spot(rng, 0.3)
        if not at:
            continue
        for _ in range(3):
            parts.append(disc(at[0] + rng.uniform(-0.18, 0.18), at[1] + rng.uniform(-0.18, 0.18),
                              rng.uniform(0.07, 0.11), 0.013, "#4f9a3e", 6))
    for _ in range(45):  # wild flowers: small bright clusters of one colour
        at = spot(rng, 0.4)
        if not at:
            continue
        color = rng.choice(FLOWERS)
        for _ in range(rng.randint(3, 5)):
            parts.append(disc(at[0] + rng.uniform(-0.35, 0.35), at[1] + rng.uniform(-0.35, 0.35),
                              rng.uniform(0.045, 0.07), 0.016, color, 4))
    # Strips from west to east, so each model's bounds stay small and the camera culls what it does not see.
    parts.sort(key=lambda p: p["position"][0])
    strips = [[]]
    for part in parts:
        if sum(map(triangles, strips[-1])) + triangles(part) > BUDGET:
            strips.append([])
        strips[-1].append(part)
    for i, strip in enumerate(strips):
        name = "HubLawn%d" % i
        content_json.write(os.path.join(MODELS, name + ".json"),
                           {"comment": "A strip of the hub island's lawn: patches of several greens, clover and "
                                       "wild flowers over the grass disc (tools/make_hub_grass.py).",
                            "parts": strip})
    write_lawn_node(len(strips))
    print("%d strips: HubLawn0 .. HubLawn%d" % (len(strips), len(strips) - 1))


def write_lawn_node(count):
    hub_path = os.path.join(ROOT, 'content', 'templates', 'Hub.json')
    with open(hub_path) as f:
        hub = json.load(f)
    ground = next(c for c in hub['children'] if c['name'] == 'Ground')
    lawn = {"name": "Lawn", "children": [
        {"name": "Strip%d" % i,
         "components": [{"type": "MeshRenderer", "Model": "HubLawn%d" % i, "CastShadows": False}]}
        for i in range(count)]}
    kids = [c for c in ground['children'] if c['name'] != 'Lawn']
    at = next(i for i, c in enumerate(kids) if c['name'] == 'Island') + 1
    ground['children'] = kids[:at] + [lawn] + kids[at:]
    with open(hub_path, 'w') as f:
        json.dump(hub, f, indent=1)
        f.write('\n')


if __name__ == '__main__':
    main()
