#!/usr/bin/env python3
"""Generates the bomb target marker's models and the explosion: its fire models, template and flicker.

    python3 tools/make_effects.py            # from the repository root

Writes, and overwrites:
  content/models/fx/TargetMarker.json, TargetMarkerFill.json   the marker: a rounded ring and its fill
  content/models/fx/Blast*.json                                fire pieces of the explosion
  content/templates/Explosion.json                             the explosion the bomb leaves behind
  content/animations/ExplosionFlames.json                      the flames' pop and flicker

The game never runs this script; its output is committed. The explosion template holds the centre piece
active and the arm parts inactive. Arm i points along (0,0,1), (1,0,0), (0,0,-1), (-1,0,0) for i = 0..3;
each arm part is turned so that its local +z points along its arm, its leading and trailing ends sit one
cell out and its middle piece is one cell long on local z, so that stretching it by n on z makes it n cells
long. Every part carries a 0.7 trigger box (the middle one a cell long) on the "Trigger" layer; the kinematic
body on the root gathers their contacts for ScrExplosion. The visible fire of each part is a child "Flame",
so the flicker animation can scale it without touching the trigger boxes.
"""

import json
import math
import os

import content_json

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
FX_DIR = os.path.join(ROOT, "content", "models", "fx")
TEMPLATE = os.path.join(ROOT, "content", "templates", "Explosion.json")
FLAMES = os.path.join(ROOT, "content", "animations", "ExplosionFlames.json")

CELL = 0.8
ARMS = [("N", (0, 0, 1), 0), ("E", (1, 0, 0), 90), ("S", (0, 0, -1), 180), ("W", (-1, 0, 0), 270)]

# Fire colours: a dark base that the light barely moves and a strong glow on top, so the fire looks
# lit from inside rather than painted.
FIRE_OUT, FIRE_OUT_GLOW = "#ff4a00", "#ff7016"
FIRE_MID, FIRE_MID_GLOW = "#ffa000", "#ffb83a"
FIRE_CORE, FIRE_CORE_GLOW = "#fff0b0", "#fff0a8"
EMBER, EMBER_GLOW = "#d83000", "#c84010"


def r4(v):
    return [round(x, 4) for x in v]


def write_model(name, comment, parts):
    os.makedirs(FX_DIR, exist_ok=True)
    lines = ['{', '  "comment": %s,' % json.dumps(comment), '  "parts": [']
    lines.append(",\n".join("    " + json.dumps(p) for p in parts))
    lines += ['  ]', '}']
    with open(os.path.join(FX_DIR, name + ".json"), "w") as f:
        f.write("\n".join(lines) + "\n")


def rounded_square(half, radius, steps=4):
    """Counter-clockwise outline of a square with rounded corners, in the x-y plane."""
    pts = []
    for cx, cy, a0 in [(half - radius, -half + radius, -90), (half - radius, half - radius, 0),
                       (-half + radius, half - radius, 90), (-half + radius, -half + radius, 180)]:
        for k in range(steps + 1):
            a = math.radians(a0 + 90 * k / steps)
            pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
    return pts


def half_ring(outer, inner, r_out, r_in, steps=4):
    """The lower half (y <= 0) of a rounded-square ring as one simple outline: the outer edge from the left
    middle round to the right middle, then the inner edge back."""
    def corner_path(half, radius):
        pts = [(-half, 0.0)]
        for cx, cy, a0 in [(-half + radius, -half + radius, 180), (half - radius, -half + radius, 270)]:
            for k in range(steps + 1):
                a = math.radians(a0 + 90 * k / steps)
                pts.append((cx + radius * math.cos(a), cy + radius * math.sin(a)))
        pts.append((half, 0.0))
        return pts

    outer_pts = corner_path(outer, r_out)
    inner_pts = corner_path(inner, r_in)
    return [tuple(r4(p)) for p in outer_pts + list(reversed(inner_pts))]


def marker_models():
    # The ring lies flat: the outline's y becomes the ground's z (turned -90 about x).
    ring = half_ring(0.35, 0.285, 0.13, 0.075)
    parts = []
    for turn in (0, 180):
        parts.append({"shape": "extrude", "points": [r4(p) for p in ring], "depth": 0.03, "bevel": 0.008,
                      "position": [0, 0.02, 0], "rotation": [-90, turn, 0], "color": "#ffffff"})
    write_model("TargetMarker", "Bomb target marker: a rounded ring on the ground, white so the marker's "
                "look can tint it.", parts)
    write_model("TargetMarkerFill", "Bomb target marker: the see-through fill inside the ring.",
                [{"shape": "extrude", "points": [r4(p) for p in rounded_square(0.3, 0.08)], "depth": 0.01,
                  "position": [0, 0.008, 0], "rotation": [-90, 0, 0], "color": "#ffffff"}])


def sphere(radius, at, seg=12, rings=8, scale=None, rotation=None, color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=None):
    p = {"shape": "sphere", "radius": radius, "segments": seg, "rings": rings, "position": r4(at)}
    if rotation:
        p["rotation"] = r4(rotation)
    if scale:
        p["scale"] = r4(scale)
    p["color"] = color
    if top:
        p["colorTop"] = top
    p["emissive"] = emissive
    return p


def cone(radius, height, at, rotation, color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=None, seg=7, scale=None):
    p = {"shape": "cone", "radius": radius, "height": height, "segments": seg, "position": r4(at),
         "rotation": r4(rotation)}
    if scale:
        p["scale"] = r4(scale)
    p["color"] = color
    if top:
        p["colorTop"] = top
    p["emissive"] = emissive
    return p


def torus(radius, tube, at, seg, sides, color, emissive):
    return {"shape": "torus", "radius": radius, "tube": tube, "segments": seg, "sides": sides,
            "position": r4(at), "color": color, "emissive": emissive}


def capsule(radius, height, at, rotation, color, emissive, seg=12, rings=3, scale=None):
    p = {"shape": "capsule", "radius": radius, "height": height, "segments": seg, "rings": rings,
         "position": r4(at), "rotation": r4(rotation)}
    if scale:
        p["scale"] = r4(scale)
    p["color"] = color
    p["emissive"] = emissive
    return p


def blob_row(zs, radius, y, color, glow, seg=10, rings=6, squash=(1, 0.8, 1)):
    return [sphere(radius * (1 - 0.12 * (i % 2)), (0, y + 0.02 * (i % 2), z), seg=seg, rings=rings, scale=squash,
                   color=color, emissive=glow) for i, z in enumerate(zs)]


def fire_models():
    # The centre: a ball of fire with tongues licking up and out.
    core = [sphere(0.32, (0, 0.24, 0), seg=14, rings=9, scale=(1, 0.78, 1)),
            sphere(0.24, (0, 0.3, 0), seg=12, rings=8, color=FIRE_MID, emissive=FIRE_MID_GLOW),
            sphere(0.14, (0, 0.37, 0.03), seg=10, rings=6, color=FIRE_CORE, emissive=FIRE_CORE_GLOW)]
    for i in range(5):
        a = 2 * math.pi * (i + 0.3) / 5
        x, z = 0.2 * math.sin(a), 0.2 * math.cos(a)
        core.append(cone(0.11, 0.3, (x, 0.42, z), (math.degrees(0.45 * math.cos(a)), 0,
                                                    -math.degrees(0.45 * math.sin(a))),
                         color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=FIRE_MID))
    core.append(cone(0.13, 0.34, (0, 0.52, 0), (0, 0, 0), color=FIRE_MID, emissive=FIRE_MID_GLOW, top=FIRE_CORE))
    write_model("BlastCore", "Explosion centre: a ball of fire with tongues; glows, casts no shadow.", core)

    # The middle: one cell long on z, centred, so a z scale of n makes it n cells long. Blobs rather than a
    # tube, so a long arm still reads as rolling fire.
    zs = [-0.28, 0.0, 0.28]
    beam = (blob_row(zs, 0.22, 0.19, FIRE_OUT, FIRE_OUT_GLOW) +
            blob_row(zs, 0.14, 0.25, FIRE_MID, FIRE_MID_GLOW, seg=8, rings=5) +
            [capsule(0.06, CELL * 0.9, (0, 0.3, 0), (90, 0, 0), FIRE_CORE, FIRE_CORE_GLOW, seg=8, rings=2)])
    for z in (-0.2, 0.2):
        beam.append(cone(0.1, 0.24, (0, 0.36, z), (0, 0, 0), color=FIRE_OUT, emissive=FIRE_OUT_GLOW,
                         top=FIRE_MID, scale=(1, 1, 1.4)))
    write_model("BlastBeam", "Explosion arm body: one cell long along z, stretched by the explosion.", beam)

    # The leading end: a rounded head bulging outward (+z), flames thrown forward and up.
    tip = [sphere(0.26, (0, 0.2, 0.0), seg=12, rings=8, scale=(1, 0.82, 1.1)),
           sphere(0.17, (0, 0.25, 0.05), seg=10, rings=7, color=FIRE_MID, emissive=FIRE_MID_GLOW),
           sphere(0.08, (0, 0.31, 0.08), seg=8, rings=5, color=FIRE_CORE, emissive=FIRE_CORE_GLOW),
           cone(0.13, 0.24, (0, 0.22, 0.27), (80, 0, 0), color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=FIRE_MID),
           cone(0.1, 0.26, (0.12, 0.36, 0.1), (40, 0, -25), color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=FIRE_MID),
           cone(0.1, 0.26, (-0.12, 0.36, 0.1), (40, 0, 25), color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=FIRE_MID)]
    write_model("BlastTip", "Explosion arm, leading end: the fire's head, pointing out along +z.", tip)

    # The trailing end: the fire burning down, deeper red, drawn back toward the centre.
    tail = [sphere(0.2, (0, 0.16, -0.02), seg=12, rings=7, scale=(1, 0.75, 1.15), color=EMBER, emissive=EMBER_GLOW),
            sphere(0.13, (0, 0.22, -0.04), seg=10, rings=6, color=FIRE_OUT, emissive=FIRE_OUT_GLOW),
            cone(0.09, 0.22, (0, 0.32, -0.04), (-20, 0, 0), color=FIRE_OUT, emissive=FIRE_OUT_GLOW, top=FIRE_MID)]
    write_model("BlastTail", "Explosion arm, trailing end: fire burning down.", tail)

    # The last puff: a low ring of embers; the smoke rising from it is particles.
    puff = [torus(0.16, 0.06, (0, 0.05, 0), seg=12, sides=5, color=EMBER, emissive=EMBER_GLOW),
            sphere(0.1, (0, 0.08, 0), seg=8, rings=5, scale=(1.2, 0.6, 1.2), color=FIRE_OUT, emissive=FIRE_OUT_GLOW)]
    write_model("BlastPuff", "Explosion arm, last puff: embers where the arm ended, under the smoke.", puff)


def trigger_box(size_z=0.7):
    return {"type": "BoxCollider", "IsTrigger": True, "Size": [0.7, 1, size_z]}


def flame(model):
    return {"name": "Flame", "components": [{"type": "MeshRenderer", "Model": model, "CastShadows": False}]}


EMBERS = {
    "type": "ParticleEmitter", "MaxParticles": 24, "Loop": True, "Duration": 1, "Rate": 50, "Burst": 0,
    "Lifetime": [0.15, 0.3], "Speed": [0.4, 1.2], "Size": [0.07, 0.13], "EndSize": 0.2,
    "StartColor": [1, 0.8, 0.3, 1], "EndColor": [1, 0.3, 0.05, 0], "Gravity": -2.5, "Shape": "Hemisphere",
    "Radius": 0.2, "Blend": "Additive"}

# Soft additive blobs rising off every fire piece: the glow and lick that solid models cannot give.
FLAME_GLOW = {
    "type": "ParticleEmitter", "MaxParticles": 20, "Loop": True, "Duration": 1, "Rate": 45, "Burst": 3,
    "Lifetime": [0.12, 0.24], "Speed": [0.3, 0.9], "Size": [0.3, 0.46], "EndSize": 0.35,
    "StartColor": [1, 0.85, 0.4, 0.55], "EndColor": [1, 0.25, 0.02, 0], "Gravity": -4, "Shape": "Hemisphere",
    "Radius": 0.22, "Blend": "Additive"}

SMOKE_PUFF = {
    "type": "ParticleEmitter", "MaxParticles": 12, "Loop": True, "Duration": 1, "Rate": 40, "Burst": 0,
    "Lifetime": [0.2, 0.35], "Speed": [0.3, 0.8], "Size": [0.16, 0.26], "EndSize": 1.8,
    "StartColor": [0.45, 0.43, 0.48, 0.7], "EndColor": [0.6, 0.58, 0.62, 0], "Gravity": -2, "Drag": 2,
    "Shape": "Hemisphere", "Radius": 0.15, "Blend": "Alpha"}


def explosion_template():
    children = []
    children.append({"name": "Origin", "layer": "Trigger", "components": [trigger_box(), dict(FLAME_GLOW, Rate=70)],
                     "children": [flame("BlastCore")]})
    for kind, model, extra in [("Start", "BlastTip", [EMBERS, FLAME_GLOW]), ("Middle", "BlastBeam", [FLAME_GLOW]),
                               ("Finish", "BlastTail", [FLAME_GLOW]), ("End", "BlastPuff", [SMOKE_PUFF])]:
        for name, d, yaw in ARMS:
            out = 0.5 if kind == "Middle" else 1.0
            comps = [trigger_box(CELL if kind == "Middle" else 0.7)]
            for e in extra:
                # A middle piece is stretched along its arm: its flames come from all along it.
                comps.append(dict(e, Shape="Sphere", Radius=0.4) if kind == "Middle" and e is FLAME_GLOW else dict(e))
            children.append({"name": kind + name, "layer": "Trigger", "active": False,
                             "position": r4([d[0] * CELL * out, 0, d[2] * CELL * out]), "rotation": [0, yaw, 0],
                             "components": comps, "children": [flame(model)]})

    def arm_paths(kind):
        return ["Explosion/%s%s" % (kind, n) for n, _, _ in ARMS]

    burst = [
        {"name": "Flash", "position": [0, 0.35, 0], "components": [{
            "type": "ParticleEmitter", "MaxParticles": 2, "Burst": 1, "Duration": 0.1, "Lifetime": [0.12, 0.14],
            "Speed": [0, 0], "Size": [1.1, 1.1], "EndSize": 1.6, "StartColor": [1, 0.95, 0.7, 0.9],
            "EndColor": [1, 0.5, 0.1, 0], "Radius": 0, "Blend": "Additive"}]},
        {"name": "Sparks", "position": [0, 0.3, 0], "components": [{
            "type": "ParticleEmitter", "MaxParticles": 40, "Burst": 32, "Duration": 0.1, "Lifetime": [0.2, 0.4],
            "Speed": [2.5, 4.5], "Size": [0.04, 0.08], "EndSize": 0.3, "StartColor": [1, 0.95, 0.6, 1],
            "EndColor": [1, 0.45, 0.1, 0], "Gravity": 7, "Drag": 1.5, "Shape": "Hemisphere", "Radius": 0.1,
            "Blend": "Additive"}]},
        {"name": "Smoke", "position": [0, 0.25, 0], "components": [{
            "type": "ParticleEmitter", "MaxParticles": 12, "Burst": 10, "Duration": 0.1, "Lifetime": [0.25, 0.4],
            "Speed": [0.6, 1.4], "Size": [0.22, 0.34], "EndSize": 1.7, "StartColor": [0.42, 0.4, 0.45, 0.75],
            "EndColor": [0.62, 0.6, 0.65, 0], "Gravity": -1.5, "Drag": 3, "Shape": "Hemisphere", "Radius": 0.2,
            "Blend": "Alpha"}]},
    ]
    return {
        "name": "Explosion", "tag": "Explosion", "layer": "Trigger",
        "components": [
            {"type": "RigidBody", "BodyType": "Kinematic"},
            {"type": "ScrExplosion", "OriginPart": "Explosion/Origin", "StartPart": arm_paths("Start"),
             "MiddlePart": arm_paths("Middle"), "FinishPart": arm_paths("Finish"), "EndPart": arm_paths("End")},
            {"type": "Animator", "Controller": "ExplosionFlames"},
            # The fire that lingers after the hits (templates/BlastFlames.json, made by hand).
            {"type": "ScrBlastJuice", "Flames": "BlastFlames"},
        ],
        "children": children + burst,
    }


def flame_animation():
    """The centre pops up with an overshoot; the ends flicker. Longer than any blast lasts, so it never loops."""
    length = 1.2
    tracks = [{"path": "Origin/Flame", "property": "localScale", "interpolation": "smooth",
               "keys": [{"time": 0, "value": [0.35, 0.35, 0.35]}, {"time": 0.05, "value": [1.25, 1.3, 1.25]},
                        {"time": 0.11, "value": [0.95, 0.92, 0.95]}, {"time": 0.16, "value": [1.05, 1.06, 1.05]},
                        {"time": 0.22, "value": [1, 1, 1]}]}]
    step = 0.045
    for kind, amp, phase in [("Start", 0.12, 0), ("Middle", 0.1, 1), ("Finish", 0.1, 1), ("End", 0.14, 0)]:
        for i, (name, _, _) in enumerate(ARMS):
            keys = []
            t, k = 0.0, 0
            while t <= length + 1e-6:
                s = 1 + amp * (1 if (k + i + phase) % 2 == 0 else -1)
                # The middle's length is the explosion's to set (on the part); its flame only breathes across.
                value = [s, s, s] if kind == "End" else ([2 - s, s, 1] if kind == "Middle" else [2 - s, s, 2 - s])
                keys.append({"time": round(t, 3), "value": r4(value)})
                t += step
                k += 1
            if kind == "End":
                # The puff swells as it fades out.
                keys = [{"time": 0, "value": [0.6, 0.6, 0.6]}] + [
                    {"time": round(0.06 + j * 0.06, 3), "value": r4([0.9 + 0.08 * j] * 3)} for j in range(6)]
            tracks.append({"path": "%s%s/Flame" % (kind, name), "property": "localScale",
                           "interpolation": "smooth", "keys": keys})
    return {"clips": {"burn": {"length": length, "loop": False, "tracks": tracks}},
            "states": {"Burn": {"clip": "burn"}}, "default": "Burn"}




def main():
    marker_models()
    fire_models()
    content_json.write(TEMPLATE, explosion_template())
    os.makedirs(os.path.dirname(FLAMES), exist_ok=True)
    content_json.write(FLAMES, flame_animation())


if __name__ == "__main__":
    main()
