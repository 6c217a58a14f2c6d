#!/usr/bin/env python3
"""Generates the 36 player characters and everything that lists them.

    python3 tools/make_characters.py            # from the repository root

Writes, and overwrites:
  content/models/characters/CharNN<Part>.json  six models per character (Body, Head, ArmLeft, ArmRight,
                                               LegLeft, LegRight), NN = 00..35, the shop's character index
  content/templates/Player.json                the player template, whose mesh arrays list those models
  tests/fixtures/characters/scene.json         a lineup of all 36 for looking at them side by side

The game never runs this script: the generated JSON is committed. Edit the table CHARACTERS (one entry per
character, in shop order) or the part builders, run the script, look at the lineup
(tests/fixtures/characters/README.md says how), and commit script and output together.

Every character shares the joints the player's animations move: the body's origin is at the hips, 0.14
above the ground; on the body, the head sits at (0, 0.2, 0), the arms at (+-0.155, 0.17, 0), the legs at
(+-0.065, 0, 0). Parts may lean away from a joint (a wide body's arms start further out) but never move it.
A model faces +z; the character's left is -x. The script checks the triangle budget (a whole character
under 2,000) and fails loudly when a character goes over it.
"""

import json
import math
import os
import sys

import content_json

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
MODEL_DIR = os.path.join(ROOT, "content", "models", "characters")
TEMPLATE = os.path.join(ROOT, "content", "templates", "Player.json")
LINEUP = os.path.join(ROOT, "tests", "fixtures", "characters", "scene.json")

PARTS = ["Body", "Head", "ArmLeft", "ArmRight", "LegLeft", "LegRight"]
BUDGET = 2000

BODY_Y = 0.14  # hips above the ground
HEAD_AT = (0, 0.2, 0)
ARM_AT = (0.155, 0.17, 0)
LEG_AT = (0.065, 0, 0)

# Shared accent colours.
INK = "#1b1b28"
WHITE = "#ffffff"
BLUSH = "#f39a93"
GOLD = "#ffc934"
GOLD_GLOW = "#302000"


# ---- Parametric parts and their triangle counts (as the engine builds them) ------------------------------


def _r(v):
    return [round(x, 4) for x in v]


def part(shape, tris, position=(0, 0, 0), rotation=None, scale=None, color="#cccccc", top=None, emissive=None,
         rim=None, **shape_args):
    p = {"shape": shape}
    p.update(shape_args)
    p["position"] = _r(position)
    if rotation and any(rotation):
        p["rotation"] = _r(rotation)
    if scale and any(abs(s - 1) > 1e-6 for s in scale):
        p["scale"] = _r(scale)
    p["color"] = color
    if top:
        p["colorTop"] = top
    if emissive:
        p["emissive"] = emissive
    if rim:
        p["rim"] = rim
    p["_tris"] = tris
    return p


def sphere(radius, at, seg=12, rings=8, arc=1.0, **kw):
    if arc >= 0.999:
        tris = 2 * seg * (rings - 1)
    else:
        tris = 2 * seg * max(2, round(rings * arc))
    extra = {"arc": arc} if arc < 0.999 else {}
    return part("sphere", tris, at, radius=radius, segments=seg, rings=rings, **extra, **kw)


def capsule(radius, height, at, seg=8, rings=2, **kw):
    return part("capsule", 4 * seg * rings, at, radius=radius, height=height, segments=seg, rings=rings, **kw)


def rbox(size, at, radius=0.03, seg=2, **kw):
    return part("roundbox", 8 * seg * seg + 24 * seg + 12, at, size=_r(size), radius=radius, segments=seg, **kw)


def cylinder(radius, height, at, seg=12, top_radius=None, bevel=0.0, bevel_seg=1, **kw):
    args = {"radius": radius, "height": height, "segments": seg}
    if top_radius is not None:
        args["radiusTop"] = top_radius
    if bevel > 0:
        args["bevel"] = bevel
        args["bevelSegments"] = bevel_seg
        tris = 4 * seg * (bevel_seg + 1)
    else:
        tris = 4 * seg
    return part("cylinder", tris, at, **args, **kw)


def cone(radius, height, at, seg=8, **kw):
    return part("cone", 2 * seg, at, radius=radius, height=height, segments=seg, **kw)


def torus(radius, tube, at, seg=16, sides=6, **kw):
    return part("torus", 2 * seg * sides, at, radius=radius, tube=tube, segments=seg, sides=sides, **kw)


def extrude(points, depth, at, bevel=0.0, **kw):
    n = len(points)
    tris = 2 * (n - 2) + (6 * n if bevel > 0 else 2 * n)
    args = {"points": [_r(p) for p in points], "depth": depth}
    if bevel > 0:
        args["bevel"] = bevel
    return part("extrude", tris, at, **args, **kw)


def mirror(parts):
    """The same parts on the other side (x negated, turns about y and z reversed)."""
    out = []
    for p in parts:
        q = dict(p)
        q["position"] = [-p["position"][0], p["position"][1], p["position"][2]]
        if "rotation" in p:
            r = p["rotation"]
            q["rotation"] = [r[0], -r[1], -r[2]]
        out.append(q)
    return out


def both(parts):
    return parts + mirror(parts)


def star_points(outer, inner, n=5):
    pts = []
    for i in range(2 * n):
        a = math.pi / 2 + i * math.pi / n
        r = outer if i % 2 == 0 else inner
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


# ---- The head ----------------------------------------------------------------------------------------------

HEAD_SHAPES = {
    # centre y, semi-axes (x, y, z)
    "round": (0.17, (0.2, 0.18, 0.19)),
    "wide": (0.16, (0.23, 0.165, 0.19)),
    "tall": (0.185, (0.185, 0.205, 0.18)),
    "chubby": (0.165, (0.215, 0.18, 0.2)),
    "box": (0.17, (0.19, 0.165, 0.17)),
}


class Head:
    def __init__(self, shape):
        self.shape = shape
        self.cy, self.ax = HEAD_SHAPES[shape][0], HEAD_SHAPES[shape][1]

    @property
    def top(self):
        return self.cy + self.ax[1]

    def front(self, x, y, inset=0.0):
        """The point of the face at (x, y), pushed in by inset."""
        ax, ay, az = self.ax
        if self.shape == "box":
            return (x, y, az - inset)
        u = 1 - (x / ax) ** 2 - ((y - self.cy) / ay) ** 2
        return (x, y, az * math.sqrt(max(0.0, u)) - inset)

    def surface(self, x, z, lift=0.0):
        """The point of the top at (x, z), raised by lift."""
        ax, ay, az = self.ax
        if self.shape == "box":
            return (x, self.cy + ay + lift, z)
        u = 1 - (x / ax) ** 2 - (z / az) ** 2
        return (x, self.cy + ay * math.sqrt(max(0.0, u)) + lift, z)


def build_head(c):
    h = Head(c.get("head", "round"))
    skin = c.get("skin", "#f2c9a1")
    skin_top = c.get("skinTop")
    ax, ay, az = h.ax
    parts = []
    if h.shape == "box":
        parts.append(rbox((2 * ax, 2 * ay, 2 * az), (0, h.cy, 0), radius=0.07, seg=2, color=skin, top=skin_top,
                          rim=0.35))
    else:
        parts.append(sphere(0.19, (0, h.cy, 0), seg=16, rings=10, scale=(ax / 0.19, ay / 0.19, az / 0.19),
                            color=skin, top=skin_top, rim=0.35))
    parts += build_face(c, h)
    for feature in c.get("top", []):
        parts += TOPS[feature[0]](h, *feature[1:])
    return parts


def build_face(c, h):
    parts = []
    eyes = c.get("eyes", "oval")
    ex = 0.068 * h.ax[0] / 0.2
    ey = h.cy - 0.02
    eye_color = c.get("eyeColor", INK)
    if eyes == "oval":
        for s in (-1, 1):
            at = h.front(s * ex, ey, 0.016)
            parts.append(capsule(0.024, 0.075, at, seg=8, rings=1, rotation=(-8, 0, 0), color=eye_color))
            hx = s * ex + 0.008 * (1 if s > 0 else 1)
            parts.append(sphere(0.009, (hx, ey + 0.015, at[2] + 0.022), seg=6, rings=3, color=WHITE,
                                emissive="#606060"))
    elif eyes == "big":  # white eyes with pupils, bulging out of the face
        r = c.get("eyeSize", 0.045)
        for s in (-1, 1):
            at = h.front(s * (ex + 0.01), ey + 0.01, 0.02)
            parts.append(sphere(r, at, seg=10, rings=6, color=WHITE))
            pupil = (at[0] - s * 0.004, at[1], at[2] + r * 0.82)
            parts.append(sphere(r * 0.55, pupil, seg=8, rings=5, scale=(1, 1, 0.5), color=eye_color))
            parts.append(sphere(0.008, (pupil[0] + 0.01, pupil[1] + 0.012, pupil[2] + 0.012), seg=6, rings=3,
                                color=WHITE, emissive="#606060"))
    elif eyes == "top":  # frog eyes on top of the head
        for s in (-1, 1):
            at = h.surface(s * 0.1, 0.06, -0.01)
            parts.append(sphere(0.06, at, seg=10, rings=7, color=c.get("skin"), rim=0.3))
            w = (at[0], at[1] + 0.01, at[2] + 0.04)
            parts.append(sphere(0.042, w, seg=8, rings=6, color=WHITE))
            parts.append(sphere(0.024, (w[0], w[1], w[2] + 0.032), seg=6, rings=4, color=INK))
    elif eyes == "one":  # a single big eye
        at = h.front(0, ey + 0.05, 0.04)
        parts.append(sphere(0.088, at, seg=12, rings=8, color=WHITE))
        parts.append(sphere(0.048, (0, at[1], at[2] + 0.07), seg=10, rings=6, scale=(1, 1, 0.5),
                            color=c.get("eyeColor", "#2aa0ff")))
        parts.append(sphere(0.024, (0, at[1], at[2] + 0.09), seg=6, rings=4, scale=(1, 1, 0.5), color=INK))
        parts.append(sphere(0.014, (0.026, at[1] + 0.03, at[2] + 0.08), seg=6, rings=3, color=WHITE,
                            emissive="#808080"))
    elif eyes == "visor":  # a glowing band
        at = h.front(0, ey, 0.012)
        parts.append(rbox((0.27, 0.07, 0.05), at, radius=0.025, seg=2, color=INK))
        for s in (-1, 1):
            parts.append(capsule(0.018, 0.05, (s * ex, ey, at[2] + 0.024), seg=6, rings=1,
                                 color=c.get("eyeColor", "#6ff6ff"), emissive=c.get("eyeGlow", "#30b8c8")))
    elif eyes == "happy":  # closed, smiling eyes
        for s in (-1, 1):
            at = h.front(s * ex, ey + 0.005, 0.008)
            parts.append(torus(0.026, 0.009, at, seg=8, sides=3, rotation=(90, 0, 0), scale=(1, 1, 0.6),
                               color=eye_color))
    elif eyes == "dots":
        for s in (-1, 1):
            at = h.front(s * ex, ey, 0.008)
            parts.append(sphere(0.022, at, seg=8, rings=5, color=eye_color))
            parts.append(sphere(0.007, (at[0] + 0.007, at[1] + 0.009, at[2] + 0.019), seg=6, rings=3,
                                color=WHITE, emissive="#606060"))
    if c.get("cheeks", True) and eyes not in ("visor",):
        for s in (-1, 1):
            at = h.front(s * 0.118 * h.ax[0] / 0.2, h.cy - 0.07, 0.018)
            parts.append(sphere(0.03, at, seg=6, rings=3, scale=(1, 0.6, 0.4), color=c.get("blush", BLUSH)))
    for feature in c.get("face", []):
        parts += FACES[feature[0]](h, *feature[1:])
    return parts


# Face extras: (head, colours...) -> parts.


def face_nose(h, color="#e8907a", r=0.022):
    return [sphere(r, h.front(0, h.cy - 0.05, 0.006), seg=8, rings=5, color=color)]


def face_muzzle(h, color="#fff3e6", nose=INK):
    at = h.front(0, h.cy - 0.07, 0.05)
    return [sphere(0.075, at, seg=12, rings=7, scale=(1.1, 0.72, 0.75), color=color),
            sphere(0.022, (0, at[1] + 0.03, at[2] + 0.055), seg=8, rings=5, scale=(1.3, 1, 1), color=nose)]


def face_beak(h, color="#ffb21e", top="#ffd04a"):
    at = h.front(0, h.cy - 0.055, 0.01)
    return [cone(0.045, 0.09, (0, at[1], at[2] + 0.035), seg=8, rotation=(90, 0, 0), scale=(1.2, 1, 0.8),
                 color=color, top=top)]


def face_bill(h, color="#ffb21e"):
    at = h.front(0, h.cy - 0.06, 0.03)
    return [rbox((0.2, 0.05, 0.13), (0, at[1], at[2] + 0.055), radius=0.024, seg=2, rotation=(-10, 0, 0), color=color,
                 top="#ffd04a")]


def top_tuft(h, color):
    return [cone(0.04, 0.1, h.surface(0, 0.02, 0.03), seg=6, rotation=(-25, 0, 0), color=color),
            cone(0.035, 0.08, h.surface(0.03, -0.03, 0.02), seg=6, rotation=(-35, 0, -30), color=color)]


def face_mask(h, color, band="#14d2b8"):
    """A ninja's hood: the eyes show through a slot of skin, a headband ties it at the back."""
    ey = h.cy - 0.02
    sx, sz = h.ax[0] / 0.19, h.ax[2] / 0.19
    return [sphere(0.12, h.front(0, ey, 0.07), seg=12, rings=6, scale=(1.3, 0.42, 0.5), color=color),
            torus(0.195, 0.022, (0, h.cy + 0.065, 0), seg=16, sides=4, rotation=(-8, 0, 0), scale=(sx, 1, sz),
                  color=band),
            capsule(0.022, 0.12, (0.04, h.cy + 0.02, -h.ax[2] - 0.02), seg=6, rings=1, rotation=(25, 0, 25),
                    scale=(1.4, 1, 0.6), color=band),
            capsule(0.022, 0.12, (-0.04, h.cy + 0.0, -h.ax[2] - 0.02), seg=6, rings=1, rotation=(25, 0, -15),
                    scale=(1.4, 1, 0.6), color=band)]


def face_glasses(h, color="#2a2f8f"):
    parts = []
    ex = 0.068 * h.ax[0] / 0.2
    for s in (-1, 1):
        at = h.front(s * ex, h.cy - 0.02, -0.004)
        parts.append(torus(0.045, 0.011, at, seg=12, sides=4, rotation=(90, 0, 0), color=color))
    parts.append(capsule(0.008, 0.05, h.front(0, h.cy - 0.01, -0.01), seg=4, rings=1, rotation=(0, 0, 90),
                         color=color))
    return parts


def face_eyepatch(h, color=INK):
    ex = 0.068 * h.ax[0] / 0.2
    at = h.front(ex, h.cy - 0.02, 0.004)
    return [cylinder(0.04, 0.02, at, seg=10, rotation=(90, 0, 0), color=color),
            torus(0.19, 0.008, (0, h.cy + 0.01, 0), seg=16, sides=3, rotation=(0, 0, 28),
                  scale=(h.ax[0] / 0.185, 1, h.ax[2] / 0.185), color=color)]


def face_beard(h, color=WHITE, top=None):
    parts = []
    for x, y, z, r in [(0, -0.1, 0.125, 0.08), (-0.075, -0.065, 0.12, 0.062), (0.075, -0.065, 0.12, 0.062)]:
        parts.append(sphere(r, (x, h.cy + y, z), seg=8, rings=5, color=color, top=top))
    return parts


def face_mustache(h, color="#5a3b24"):
    at = h.front(0, h.cy - 0.06, 0.004)
    return both([capsule(0.018, 0.07, (0.03, at[1], at[2]), seg=6, rings=1, rotation=(0, 0, 70), color=color)])


def face_whiskers(h, color="#3a3a48"):
    parts = []
    for s in (-1, 1):
        for k in (-1, 1):
            at = h.front(s * 0.12, h.cy - 0.06 + k * 0.012, -0.02)
            parts.append(capsule(0.004, 0.07, at, seg=3, rings=1, rotation=(0, 0, 90 + s * k * 10), color=color))
    return parts


def face_snout(h, color="#ffb6c8"):
    at = h.front(0, h.cy - 0.05, 0.01)
    return [cylinder(0.045, 0.04, (0, at[1], at[2] + 0.015), seg=12, rotation=(90, 0, 0), bevel=0.012,
                     scale=(1.2, 1, 1), color=color),
            sphere(0.008, (-0.016, at[1], at[2] + 0.036), seg=5, rings=3, color="#b05a6a"),
            sphere(0.008, (0.016, at[1], at[2] + 0.036), seg=5, rings=3, color="#b05a6a")]


def face_mouth(h, color="#7a2a3a"):
    at = h.front(0, h.cy - 0.08, 0.004)
    return [sphere(0.018, at, seg=8, rings=4, scale=(1.3, 0.7, 0.5), color=color)]


def face_spots(h, color):
    parts = []
    for x, y in [(-0.13, 0.05), (0.12, 0.09), (0.0, 0.13)]:
        at = h.front(x, h.cy + y, 0.01)
        parts.append(sphere(0.03, at, seg=8, rings=4, scale=(1, 1, 0.5), color=color))
    return parts


FACES = {
    "nose": face_nose, "muzzle": face_muzzle, "beak": face_beak, "bill": face_bill, "mask": face_mask,
    "glasses": face_glasses, "eyepatch": face_eyepatch, "beard": face_beard, "mustache": face_mustache,
    "whiskers": face_whiskers, "snout": face_snout, "mouth": face_mouth, "spots": face_spots,
}


# Hair, hats and ears: (head, colours...) -> parts.


def top_cap_hair(h, color, top=None, fringe=True):
    """Short hair: a cap over the crown and, for people, a fringe."""
    sx, sy, sz = h.ax[0] / 0.19, h.ax[1] / 0.19, h.ax[2] / 0.19
    parts = [sphere(0.205, (0, h.cy + 0.02, -0.012), seg=16, rings=8, arc=0.55, rotation=(-14, 0, 0),
                    scale=(sx, sy, sz), color=color, top=top, rim=0.4)]
    if fringe:
        parts.append(cylinder(0.12, 0.025, (0, h.cy + 0.085, 0.16 * sz), seg=12, rotation=(-70, 0, 0),
                              scale=(1.15 * sx, 1, 0.55), color=color))
    return parts


def top_bob_hair(h, color, top=None):
    """Long hair: a cap down the sides and back."""
    sx, sy, sz = h.ax[0] / 0.19, h.ax[1] / 0.19, h.ax[2] / 0.19
    return [sphere(0.215, (0, h.cy + 0.01, -0.02), seg=16, rings=8, arc=0.7, rotation=(-28, 0, 0),
                   scale=(sx * 1.02, sy, sz), color=color, top=top, rim=0.4),
            cylinder(0.13, 0.03, (0, h.cy + 0.09, 0.155 * sz), seg=12, rotation=(-65, 0, 0),
                     scale=(1.2 * sx, 1, 0.5), color=color)]


def top_spikes(h, color, top=None):
    parts = top_cap_hair(h, color, top)
    for x, z, rz, rx in [(0, 0.0, 0, -25), (-0.09, -0.03, 30, -20), (0.09, -0.03, -30, -20), (-0.05, -0.11, 15, -55),
                         (0.05, -0.11, -15, -55)]:
        at = h.surface(x, z, 0.02)
        parts.append(cone(0.05, 0.14, at, seg=6, rotation=(rx, 0, rz), color=color, top=top or color))
    return parts


def top_mohawk(h, color, top=None):
    parts = []
    for i, z in enumerate([0.12, 0.05, -0.03, -0.11]):
        at = h.surface(0, z, 0.03)
        parts.append(cone(0.045, 0.15 - 0.01 * i, at, seg=6, rotation=(-20 - 18 * i, 0, 0), scale=(0.6, 1, 1),
                          color=color, top=top or color))
    return parts


def top_bun(h, color, top=None):
    return top_cap_hair(h, color, top) + [sphere(0.075, h.surface(0, -0.06, 0.03), seg=10, rings=7, color=color,
                                                 top=top)]


def top_pigtails(h, color, top=None, tie="#ff5fb0"):
    parts = top_bob_hair(h, color, top)
    for s in (-1, 1):
        at = (s * (h.ax[0] + 0.02), h.cy + 0.05, -0.06)
        parts.append(sphere(0.07, (at[0] + s * 0.035, at[1] - 0.04, at[2]), seg=10, rings=6, scale=(0.9, 1.2, 0.9),
                            color=color, top=top))
        parts.append(sphere(0.025, at, seg=6, rings=4, color=tie))
    return parts


def top_ponytail(h, color, top=None):
    parts = top_cap_hair(h, color, top)
    parts.append(capsule(0.06, 0.22, (0, h.cy + 0.04, -h.ax[2] - 0.03), seg=8, rings=2, rotation=(25, 0, 0),
                         color=color, top=top))
    return parts


def top_curls(h, color, top=None):
    parts = []
    for x, z in [(0, 0.02), (-0.1, 0.0), (0.1, 0.0), (-0.06, -0.1), (0.06, -0.1), (0, 0.11), (-0.12, 0.09),
                 (0.12, 0.09)]:
        parts.append(sphere(0.07, h.surface(x, z, -0.01), seg=8, rings=5, color=color, top=top))
    return parts


def top_cap(h, color, brim=None, badge=None):
    """A baseball cap with its brim forward."""
    sx, sz = h.ax[0] / 0.19, h.ax[2] / 0.19
    parts = [sphere(0.2, (0, h.cy + 0.02, 0), seg=16, rings=8, arc=0.5, scale=(sx * 1.03, 1, sz * 1.03), color=color,
                    rim=0.4),
             cylinder(0.13, 0.02, (0, h.cy + 0.03, 0.17 * sz), seg=12, rotation=(-8, 0, 0), scale=(1.05, 1, 0.85),
                      color=brim or color),
             sphere(0.025, h.surface(0, 0, 0.025), seg=6, rings=4, color=brim or color)]
    if badge:
        parts.append(cylinder(0.035, 0.012, h.front(0, h.cy + 0.1, -0.025), seg=10, rotation=(70, 0, 0),
                              color=badge, emissive=GOLD_GLOW))
    return parts


def top_beanie(h, color, band=None, pom=WHITE):
    sx, sz = h.ax[0] / 0.19, h.ax[2] / 0.19
    return [sphere(0.205, (0, h.cy + 0.02, -0.01), seg=16, rings=8, arc=0.5, rotation=(-10, 0, 0),
                   scale=(sx, 1.15, sz), color=color, rim=0.4),
            torus(0.2, 0.03, (0, h.cy + 0.035, -0.01), seg=16, sides=5, rotation=(-10, 0, 0), scale=(sx, 1, sz),
                  color=band or color),
            sphere(0.055, (0, h.top + 0.07, -0.04), seg=10, rings=6, color=pom)]


def top_wizard(h, color, brim=None, stars=GOLD):
    return [cylinder(0.3, 0.025, (0, h.top - 0.04, 0), seg=16, rotation=(-6, 0, 0), color=brim or color, rim=0.3),
            cone(0.17, 0.36, (0, h.top + 0.14, -0.03), seg=12, rotation=(-14, 0, 8), color=color, top=color, rim=0.4),
            extrude(star_points(0.04, 0.018), 0.015, (0.0, h.top + 0.1, 0.12), rotation=(-20, 0, 0),
                    color=stars, emissive=GOLD_GLOW)]


def top_tophat(h, color, band="#e84fb4"):
    return [cylinder(0.23, 0.02, (0, h.top - 0.02, 0), seg=16, color=color, rim=0.3),
            cylinder(0.13, 0.2, (0, h.top + 0.08, 0), seg=14, top_radius=0.14, bevel=0.01, color=color, rim=0.4),
            cylinder(0.133, 0.035, (0, h.top + 0.02, 0), seg=14, color=band)]


def top_crown(h, color=GOLD, gem="#3fd0ff"):
    parts = [cylinder(0.12, 0.06, (0, h.top + 0.005, 0), seg=12, top_radius=0.135, color=color, emissive=GOLD_GLOW,
                      rim=0.5)]
    for i in range(5):
        a = 2 * math.pi * i / 5
        parts.append(cone(0.03, 0.07, (0.125 * math.sin(a), h.top + 0.065, 0.125 * math.cos(a)), seg=5,
                          color=color, emissive=GOLD_GLOW))
    parts.append(sphere(0.025, (0, h.top + 0.01, 0.13), seg=6, rings=4, color=gem, emissive="#104050"))
    return parts


def top_chef(h, color=WHITE):
    parts = [cylinder(0.16, 0.12, (0, h.top + 0.02, 0), seg=14, color=color, rim=0.3)]
    for x, z in [(0, 0), (-0.08, 0.03), (0.08, 0.03), (0, -0.08), (0, 0.08)]:
        parts.append(sphere(0.1, (x, h.top + 0.12, z), seg=8, rings=5, color=color))
    return parts


def top_cowboy(h, color, band="#2a2f8f"):
    return [cylinder(0.27, 0.022, (0, h.top - 0.035, 0), seg=18, rotation=(-10, 0, 0), scale=(1.1, 1, 0.85),
                     color=color, rim=0.3),
            torus(0.235, 0.028, (0, h.top - 0.02, 0), seg=16, sides=4, rotation=(-10, 0, 0), scale=(1.1, 1, 0.85),
                  color=color),
            cylinder(0.13, 0.13, (0, h.top + 0.04, -0.01), seg=14, top_radius=0.11, bevel=0.05, bevel_seg=2,
                     scale=(1, 1, 1.2), color=color, rim=0.4),
            cylinder(0.135, 0.03, (0, h.top - 0.005, -0.01), seg=14, scale=(1, 1, 1.2), color=band)]


def top_helmet(h, color, plume="#3fd0ff", slit=INK):
    sx, sy, sz = h.ax[0] / 0.19, h.ax[1] / 0.19, h.ax[2] / 0.19
    return [sphere(0.21, (0, h.cy, 0), seg=16, rings=9, arc=0.62, scale=(sx, sy, sz), color=color, top="#eef3ff",
                   rim=0.6),
            rbox((0.2, 0.02, 0.05), h.front(0, h.cy + 0.04, -0.012), radius=0.01, seg=1, color=slit),
            capsule(0.065, 0.28, h.surface(0, -0.05, 0.07), seg=8, rings=2, rotation=(-60, 0, 0), scale=(0.55, 1, 1),
                    color=plume, top="#9ff0ff")]


def top_astro(h, color=WHITE, visor="#2b3f8f"):
    return [sphere(0.245, (0, h.cy + 0.01, 0), seg=16, rings=9, arc=0.8, rotation=(-60, 0, 0), color=color,
                   top="#f4f8ff", rim=0.6),
            sphere(0.16, (0, h.cy + 0.01 + 0.19 * 0.4, 0.19 * 0.92), seg=12, rings=6, rotation=(-24, 0, 0),
                   scale=(1.2, 0.8, 0.42), color=visor, top="#4a64c8", emissive="#101a40", rim=0.9),
            capsule(0.012, 0.1, (0.15, h.top + 0.04, -0.05), seg=4, rings=1, rotation=(0, 0, -20), color="#c0c8d8"),
            sphere(0.024, (0.168, h.top + 0.09, -0.05), seg=6, rings=4, color="#ff4fd8", emissive="#601050")]


def top_propeller(h, color, blade=GOLD, stripe="#19b8e6"):
    parts = top_cap(h, color, stripe)
    t = h.top + 0.02
    parts += [cylinder(0.012, 0.06, (0, t + 0.02, 0), seg=6, color="#c0c8d8"),
              rbox((0.34, 0.014, 0.075), (0, t + 0.055, 0), radius=0.007, seg=1, rotation=(0, 20, 8), color=blade),
              sphere(0.018, (0, t + 0.06, 0), seg=6, rings=4, color=stripe)]
    return parts


def top_headphones(h, color, pad=INK):
    parts = [torus(h.ax[0] + 0.02, 0.018, (0, h.cy + 0.02, 0), seg=12, sides=4, rotation=(0, 0, 90),
                   scale=(1, 1, 1), color=color)]
    for s in (-1, 1):
        parts.append(cylinder(0.06, 0.05, (s * (h.ax[0] + 0.01), h.cy, 0), seg=10, rotation=(0, 0, 90), bevel=0.015,
                              color=color, rim=0.4))
        parts.append(cylinder(0.045, 0.02, (s * (h.ax[0] + 0.04), h.cy, 0), seg=10, rotation=(0, 0, 90), color=pad))
    return parts


def top_bandana(h, color, dots=WHITE):
    sx, sz = h.ax[0] / 0.19, h.ax[2] / 0.19
    parts = [sphere(0.2, (0, h.cy + 0.015, -0.005), seg=16, rings=8, arc=0.5, rotation=(-12, 0, 0),
                    scale=(sx * 1.03, 1.02, sz * 1.03), color=color, rim=0.4),
             sphere(0.04, (0.06, h.cy + 0.06, -h.ax[2] - 0.01), seg=8, rings=5, color=color),
             capsule(0.025, 0.1, (0.1, h.cy, -h.ax[2] - 0.02), seg=6, rings=1, rotation=(20, 0, 30), color=color),
             capsule(0.025, 0.1, (0.03, h.cy - 0.01, -h.ax[2] - 0.02), seg=6, rings=1, rotation=(20, 0, -10),
                     color=color)]
    for x, z in [(0, 0.1), (-0.1, 0.02), (0.1, 0.02), (0, -0.06)]:
        parts.append(sphere(0.016, h.surface(x, z, 0.005), seg=6, rings=3, color=dots))
    return parts


def top_hood(h, color, spikes=None, top=None):
    """A hood round the face, open at the front; optional spikes along the crown."""
    sx, sy, sz = h.ax[0] / 0.19, h.ax[1] / 0.19, h.ax[2] / 0.19
    parts = [sphere(0.225, (0, h.cy + 0.005, -0.01), seg=16, rings=10, arc=0.62, rotation=(-80, 0, 0),
                    scale=(sx, sy, sz), color=color, top=top, rim=0.4)]
    if spikes:
        for i, z in enumerate([0.1, 0.0, -0.1, -0.18]):
            at = h.surface(0, z * 0.9, 0.02 + 0.01 * i)
            parts.append(cone(0.06, 0.12, at, seg=6, rotation=(-20 - 25 * i, 0, 0), scale=(0.6, 1, 1), color=spikes))
    return parts


def top_samurai(h, color, crest=GOLD):
    sx, sy, sz = h.ax[0] / 0.19, h.ax[1] / 0.19, h.ax[2] / 0.19
    parts = [sphere(0.21, (0, h.cy + 0.01, 0), seg=16, rings=8, arc=0.52, scale=(sx, sy, sz), color=color, rim=0.5),
             cylinder(0.22, 0.022, (0, h.cy + 0.03, -0.04), seg=16, rotation=(18, 0, 0), scale=(1.05, 1, 0.9),
                      color=color)]
    for s in (-1, 1):
        parts.append(capsule(0.018, 0.2, (s * 0.08, h.top + 0.07, 0.14), seg=6, rings=1, rotation=(-15, 0, s * 35),
                             color=crest, emissive=GOLD_GLOW))
    parts.append(sphere(0.03, h.front(0, h.cy + 0.13, -0.03), seg=8, rings=4, color="#ff4fd8", emissive="#401030"))
    return parts


def top_horns(h, color="#fff6e0", size=1.0, spread=0.1, base=None):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * spread, 0.02, -0.01)
        parts.append(cone(0.045 * size, 0.13 * size, (at[0] + s * 0.02, at[1] + 0.04 * size, at[2]), seg=8,
                          rotation=(-10, 0, -s * 30), color=base or color, top=color))
    return parts


def top_viking(h, color="#b8c4d8", horn="#fff6e0"):
    sx, sy, sz = h.ax[0] / 0.19, h.ax[1] / 0.19, h.ax[2] / 0.19
    parts = [sphere(0.205, (0, h.cy + 0.025, 0), seg=16, rings=8, arc=0.5, scale=(sx, sy, sz), color=color, rim=0.6),
             torus(0.195, 0.02, (0, h.cy + 0.03, 0), seg=14, sides=3, scale=(sx, 1, sz), color="#ffd04a")]
    for s in (-1, 1):
        parts.append(cone(0.05, 0.16, (s * 0.2, h.cy + 0.14, 0), seg=8, rotation=(0, 0, -s * 55), color=horn,
                          top="#ffffff"))
    return parts


def top_flower(h, petal, center=GOLD):
    parts = []
    for i in range(6):
        a = 2 * math.pi * i / 6
        parts.append(sphere(0.06, (0.08 * math.sin(a), h.top + 0.02, 0.08 * math.cos(a) - 0.02), seg=8, rings=4,
                            scale=(1, 0.35, 1), color=petal))
    parts.append(sphere(0.045, (0, h.top + 0.035, -0.02), seg=8, rings=5, color=center, emissive=GOLD_GLOW))
    return parts


def top_petals(h, petal, center=None):
    """Sunflower petals around the face."""
    parts = []
    n = 10
    for i in range(n):
        a = 2 * math.pi * i / n
        x, y = 0.23 * math.cos(a), h.cy + 0.2 * math.sin(a)
        parts.append(sphere(0.06, (x, y, -0.02), seg=8, rings=4, rotation=(0, 0, math.degrees(a)),
                            scale=(1.4, 0.7, 0.4), color=petal))
    return parts


def top_sprout(h, color="#3fcf5a", stem="#2a9d47"):
    t = h.top
    return [capsule(0.012, 0.1, (0, t + 0.04, 0), seg=5, rings=1, color=stem),
            sphere(0.05, (-0.045, t + 0.09, 0), seg=8, rings=4, rotation=(0, 0, 30), scale=(1.2, 0.35, 0.7),
                   color=color),
            sphere(0.05, (0.045, t + 0.09, 0), seg=8, rings=4, rotation=(0, 0, -30), scale=(1.2, 0.35, 0.7),
                   color=color)]


def top_mushroom(h, color, dots=WHITE):
    parts = [sphere(0.27, (0, h.top - 0.09, -0.01), seg=18, rings=8, arc=0.45, scale=(1.05, 0.8, 1.0), color=color,
                    rim=0.5)]
    for x, z in [(0, 0), (-0.15, 0.07), (0.15, 0.07), (-0.11, -0.13), (0.11, -0.13), (0, 0.17)]:
        y = h.top - 0.09 + 0.8 * math.sqrt(max(0.0, 0.27 ** 2 - (x / 1.05) ** 2 - z * z)) + 0.003
        parts.append(sphere(0.04, (x, y, z), seg=8, rings=4, scale=(1, 0.35, 1), color=dots))
    return parts


def top_halo(h, color=GOLD):
    return [torus(0.12, 0.02, (0, h.top + 0.08, -0.02), seg=14, sides=4, rotation=(-12, 0, 0), color=color,
                  emissive="#806010")]


def top_wool(h, color=WHITE, top=None):
    parts = []
    for x, z, r in [(0, 0.03, 0.09), (-0.11, 0.0, 0.08), (0.11, 0.0, 0.08), (-0.06, 0.12, 0.065),
                    (0.06, 0.12, 0.065)]:
        parts.append(sphere(r, h.surface(x, z, -0.015), seg=8, rings=5, color=color, top=top))
    return parts


def top_antennae(h, color, tip, glow=None):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.07, 0.0, 0.0)
        parts.append(capsule(0.011, 0.16, (at[0] + s * 0.03, at[1] + 0.06, at[2]), seg=5, rings=1,
                             rotation=(-10, 0, -s * 25), color=color))
        parts.append(sphere(0.032, (at[0] + s * 0.065, at[1] + 0.135, at[2] + 0.01), seg=8, rings=5, color=tip,
                            emissive=glow))
    return parts


def top_antenna(h, color="#c0c8d8", tip="#ff4fd8", glow="#601050"):
    t = h.top
    return [cylinder(0.012, 0.1, (0, t + 0.04, 0), seg=6, color=color),
            sphere(0.035, (0, t + 0.1, 0), seg=8, rings=5, color=tip, emissive=glow)]


def top_bolts(h, color="#9aa6bd"):
    return both([cylinder(0.035, 0.04, (h.ax[0] + 0.01, h.cy, 0), seg=8, rotation=(0, 0, 90), color=color)])


def ears_cat(h, color, inner="#ffb6c8"):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.115, -0.01, 0.0)
        parts.append(cone(0.085, 0.17, (at[0] + s * 0.01, at[1] + 0.06, at[2]), seg=6, rotation=(-8, 0, -s * 20),
                          scale=(1, 1, 0.6), color=color, rim=0.4))
        parts.append(cone(0.05, 0.11, (at[0] + s * 0.01, at[1] + 0.05, at[2] + 0.022), seg=5,
                          rotation=(-8, 0, -s * 20), scale=(1, 1, 0.4), color=inner))
    return parts


def ears_fox(h, color, inner=WHITE):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.12, -0.02, -0.02)
        parts.append(cone(0.075, 0.2, (at[0] + s * 0.01, at[1] + 0.07, at[2]), seg=6, rotation=(-6, 0, -s * 22),
                          scale=(1, 1, 0.55), color=color, rim=0.4))
        parts.append(cone(0.045, 0.13, (at[0] + s * 0.01, at[1] + 0.05, at[2] + 0.022), seg=5,
                          rotation=(-6, 0, -s * 22), scale=(1, 1, 0.35), color=inner))
    return parts


def ears_bunny(h, color, inner="#ffb6c8"):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.07, -0.02, -0.01)
        parts.append(capsule(0.045, 0.3, (at[0] + s * 0.03, at[1] + 0.13, at[2] - 0.02), seg=8, rings=2,
                             rotation=(-12, 0, -s * 12), scale=(1, 1, 0.6), color=color, rim=0.4))
        parts.append(capsule(0.025, 0.22, (at[0] + s * 0.03, at[1] + 0.13, at[2] + 0.004), seg=6, rings=1,
                             rotation=(-12, 0, -s * 12), scale=(1, 1, 0.4), color=inner))
    return parts


def ears_round(h, color, inner=None, size=0.065):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.13, -0.01, -0.02)
        parts.append(sphere(size, (at[0] + s * 0.01, at[1] + 0.01, at[2]), seg=10, rings=6, scale=(1, 1, 0.6),
                            color=color, rim=0.4))
        if inner:
            parts.append(sphere(size * 0.6, (at[0] + s * 0.01, at[1] + 0.01, at[2] + 0.025), seg=8, rings=4,
                                scale=(1, 1, 0.4), color=inner))
    return parts


def ears_mouse(h, color, inner="#ffb6c8"):
    parts = []
    for s in (-1, 1):
        at = (s * (h.ax[0] + 0.02), h.cy + 0.13, -0.02)
        parts.append(cylinder(0.1, 0.025, at, seg=14, rotation=(80, 0, s * 30), bevel=0.01, color=color, rim=0.4))
        parts.append(cylinder(0.065, 0.01, (at[0], at[1], at[2] + 0.012), seg=12, rotation=(80, 0, s * 30),
                              color=inner))
    return parts


def ears_floppy(h, color, inner=None):
    parts = []
    for s in (-1, 1):
        parts.append(capsule(0.06, 0.22, (s * (h.ax[0] + 0.01), h.cy + 0.02, -0.01), seg=6, rings=2,
                             rotation=(0, 0, s * 18), scale=(0.55, 1, 1), color=color, rim=0.3))
    return parts


def ears_koala(h, color, inner="#f4f1ff"):
    parts = []
    for s in (-1, 1):
        at = (s * (h.ax[0] + 0.02), h.cy + 0.1, -0.02)
        parts.append(sphere(0.1, at, seg=8, rings=6, scale=(1, 1, 0.55), color=color, rim=0.4))
        parts.append(sphere(0.06, (at[0], at[1] - 0.005, at[2] + 0.03), seg=8, rings=5, scale=(1, 1, 0.4),
                            color=inner))
    return parts


def ears_tufts(h, color):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.13, 0.02, -0.02)
        parts.append(cone(0.05, 0.12, (at[0], at[1] + 0.03, at[2]), seg=5, rotation=(0, 0, -s * 35),
                          scale=(1, 1, 0.5), color=color))
    return parts


def ears_antlers(h, color="#f0d8a8"):
    parts = []
    for s in (-1, 1):
        at = h.surface(s * 0.09, -0.02, -0.01)
        parts.append(capsule(0.016, 0.18, (at[0] + s * 0.04, at[1] + 0.07, at[2]), seg=5, rings=1,
                             rotation=(0, 0, -s * 30), color=color))
        parts.append(capsule(0.013, 0.09, (at[0] + s * 0.04, at[1] + 0.09, at[2]), seg=5, rings=1,
                             rotation=(0, 0, s * 30), color=color))
        parts.append(capsule(0.013, 0.08, (at[0] + s * 0.1, at[1] + 0.13, at[2]), seg=5, rings=1,
                             rotation=(0, 0, -s * 5), color=color))
    return parts


def top_unicorn(h, horn=GOLD, mane=("#ff6fd0", "#8a6bff", "#3fd0ff")):
    parts = [cone(0.04, 0.18, h.front(0, h.cy + 0.13, 0.02), seg=8, rotation=(-35, 0, 0), color=horn,
                  top="#fff6c0", emissive=GOLD_GLOW)]
    for i, (z, col) in enumerate(zip([0.04, -0.06, -0.15], mane)):
        at = h.surface(0, z, 0.0)
        parts.append(sphere(0.075, at, seg=8, rings=5, scale=(0.7, 1, 1.1), color=col))
    return parts


TOPS = {
    "capHair": top_cap_hair, "bob": top_bob_hair, "spikes": top_spikes, "mohawk": top_mohawk, "bun": top_bun,
    "pigtails": top_pigtails, "ponytail": top_ponytail, "curls": top_curls, "cap": top_cap, "beanie": top_beanie,
    "wizard": top_wizard, "tophat": top_tophat, "crown": top_crown, "chef": top_chef, "cowboy": top_cowboy,
    "helmet": top_helmet, "astro": top_astro, "propeller": top_propeller, "headphones": top_headphones,
    "bandana": top_bandana, "hood": top_hood, "samurai": top_samurai, "horns": top_horns, "viking": top_viking,
    "flower": top_flower, "petals": top_petals, "sprout": top_sprout, "mushroom": top_mushroom, "halo": top_halo,
    "wool": top_wool, "antennae": top_antennae, "antenna": top_antenna, "bolts": top_bolts, "catEars": ears_cat,
    "foxEars": ears_fox, "bunnyEars": ears_bunny, "roundEars": ears_round, "mouseEars": ears_mouse,
    "floppyEars": ears_floppy, "koalaEars": ears_koala, "tufts": ears_tufts, "antlers": ears_antlers,
    "unicorn": top_unicorn, "tuft": top_tuft,
}


# ---- The body ------------------------------------------------------------------------------------------------


def build_body(c):
    b = c["body"]
    color, top = b["color"], b.get("top")
    shape = b.get("shape", "box")
    parts = []
    if shape == "box":
        parts.append(rbox((0.27, 0.22, 0.2), (0, 0.11, 0), radius=0.08, seg=2, color=color, top=top, rim=0.5))
    elif shape == "round":
        parts.append(sphere(0.15, (0, 0.105, 0), seg=14, rings=9, scale=(1.0, 0.82, 0.88), color=color, top=top,
                            rim=0.5))
    elif shape == "chubby":
        parts.append(sphere(0.17, (0, 0.1, 0), seg=14, rings=9, scale=(1.0, 0.76, 0.9), color=color, top=top, rim=0.5))
    elif shape == "barrel":
        parts.append(cylinder(0.135, 0.22, (0, 0.11, 0), seg=14, bevel=0.06, bevel_seg=1, scale=(1, 1, 0.85),
                              color=color, top=top, rim=0.5))
    elif shape == "robe":
        parts.append(cylinder(0.175, 0.25, (0, 0.09, 0), seg=14, top_radius=0.105, bevel=0.03, bevel_seg=1,
                              scale=(1, 1, 0.9), color=color, top=top, rim=0.5))
    elif shape == "armor":
        parts.append(rbox((0.29, 0.22, 0.21), (0, 0.11, 0), radius=0.05, seg=2, color=color, top=top, rim=0.6))
    elif shape == "slim":
        parts.append(rbox((0.24, 0.22, 0.18), (0, 0.11, 0), radius=0.07, seg=2, color=color, top=top, rim=0.5))
    neck = b.get("neck", c.get("skin", "#f0c8a0"))
    if neck:
        parts.append(cylinder(0.085, 0.03, (0, 0.205, 0), seg=10, color=neck))
    for feature in b.get("extras", []):
        parts += BODY_EXTRAS[feature[0]](*feature[1:])
    return parts


def extra_belt(color="#f4f1e8", buckle=GOLD):
    return [rbox((0.285, 0.045, 0.215), (0, 0.035, 0), radius=0.02, seg=1, color=color),
            rbox((0.07, 0.05, 0.03), (0, 0.035, 0.105), radius=0.012, seg=1, color=buckle, emissive=GOLD_GLOW)]


def extra_round_belt(color, buckle=GOLD, y=0.04, r=0.148):
    return [torus(r, 0.022, (0, y, 0), seg=12, sides=4, scale=(1, 1.0, 0.88), color=color),
            rbox((0.06, 0.045, 0.025), (0, y, r * 0.88 + 0.01), radius=0.01, seg=1, color=buckle, emissive=GOLD_GLOW)]


def extra_scarf(color, tail=None):
    return [torus(0.1, 0.035, (0, 0.195, 0.0), seg=14, sides=5, color=color, rim=0.4),
            capsule(0.03, 0.13, (0.06, 0.14, -0.11), seg=6, rings=1, rotation=(20, 0, 15), scale=(1.3, 1, 0.6),
                    color=tail or color)]


def extra_cape(color, inner=None, clasp=GOLD):
    return [rbox((0.32, 0.27, 0.03), (0, 0.09, -0.125), radius=0.014, seg=1, rotation=(-12, 0, 0), color=color,
                 top=inner or color, rim=0.3),
            sphere(0.025, (-0.09, 0.19, 0.06), seg=6, rings=4, color=clasp, emissive=GOLD_GLOW),
            sphere(0.025, (0.09, 0.19, 0.06), seg=6, rings=4, color=clasp, emissive=GOLD_GLOW)]


def extra_tail_cat(color, tip=None):
    return [capsule(0.028, 0.16, (0.02, 0.06, -0.15), seg=6, rings=1, rotation=(60, 0, 0), color=color),
            capsule(0.028, 0.14, (0.03, 0.15, -0.22), seg=6, rings=1, rotation=(-10, 0, -15), color=tip or color)]


def extra_tail_puff(color=WHITE, r=0.05):
    return [sphere(r, (0, 0.05, -0.12), seg=8, rings=6, color=color)]


def extra_tail_fox(color, tip=WHITE):
    return [sphere(0.07, (0.03, 0.08, -0.16), seg=10, rings=6, rotation=(40, 0, 20), scale=(0.8, 1.5, 0.8), color=color,
                   top=tip)]


def extra_tail_spikes(color, spike):
    return [cone(0.07, 0.2, (0, 0.05, -0.16), seg=8, rotation=(100, 0, 0), color=color),
            cone(0.03, 0.06, (0, 0.12, -0.1), seg=5, rotation=(-30, 0, 0), scale=(0.6, 1, 1), color=spike),
            cone(0.03, 0.06, (0, 0.19, -0.08), seg=5, rotation=(-30, 0, 0), scale=(0.6, 1, 1), color=spike)]


def extra_backpack(color, flap=None):
    return [rbox((0.2, 0.18, 0.09), (0, 0.11, -0.135), radius=0.035, seg=2, color=color, rim=0.3),
            rbox((0.2, 0.06, 0.095), (0, 0.17, -0.137), radius=0.02, seg=1, color=flap or color)]


def extra_jetpack(color="#c0c8d8", flame="#6ff6ff"):
    parts = []
    for s in (-1, 1):
        parts.append(cylinder(0.045, 0.18, (s * 0.05, 0.12, -0.13), seg=8, bevel=0.02, color=color, rim=0.4))
        parts.append(cone(0.03, 0.05, (s * 0.05, 0.015, -0.13), seg=6, rotation=(180, 0, 0), color=flame,
                          emissive="#30b8c8"))
    return parts


def extra_stripes(color, shape="box", ys=(0.07, 0.15)):
    parts = []
    for y in ys:
        if shape in ("box", "slim"):
            w = 0.275 if shape == "box" else 0.245
            parts.append(rbox((w, 0.035, 0.205 if shape == "box" else 0.185), (0, y, 0), radius=0.02, seg=1,
                              color=color))
        else:
            parts.append(torus(0.14 if y < 0.12 else 0.125, 0.02, (0, y, 0), seg=14, sides=4,
                               scale=(1, 1, 0.9 if shape != "barrel" else 0.85), color=color))
    return parts


def extra_buttons(color=WHITE, z=0.1):
    return [sphere(0.016, (0, y, z), seg=6, rings=3, color=color) for y in (0.09, 0.15)]


def extra_belly(color, y=0.09, z=0.09, r=0.1):
    return [sphere(r, (0, y, z), seg=12, rings=6, scale=(1, 0.95, 0.5), color=color)]


def extra_overalls(color, strap=None, button=GOLD):
    return [rbox((0.16, 0.1, 0.03), (0, 0.13, 0.095), radius=0.012, seg=1, color=color),
            rbox((0.275, 0.08, 0.205), (0, 0.04, 0), radius=0.03, seg=1, color=color)] + both(
        [rbox((0.03, 0.12, 0.21), (0.07, 0.15, 0), radius=0.01, seg=1, color=strap or color),
         sphere(0.014, (0.065, 0.175, 0.107), seg=6, rings=3, color=button)])


def extra_wings(color, tip=None):
    return both([sphere(0.09, (0.1, 0.15, -0.12), seg=8, rings=4, rotation=(0, -30, -30), scale=(1, 0.5, 0.2),
                        color=color, top=tip, rim=0.5)])


def extra_bat_wings(color, tip=None):
    return both([cone(0.09, 0.2, (0.14, 0.17, -0.1), seg=3, rotation=(0, -20, -70), scale=(1, 1, 0.25), color=color,
                      top=tip)])


def extra_star(color=GOLD, z=0.1, y=0.12):
    return [extrude(star_points(0.05, 0.022), 0.02, (0, y, z), color=color, emissive=GOLD_GLOW)]


def extra_bolt(color=GOLD, z=0.1, y=0.12):
    pts = [(-0.02, 0.05), (0.03, 0.05), (0.005, 0.01), (0.03, 0.01), (-0.025, -0.055), (-0.005, -0.005),
           (-0.03, -0.005)]
    return [extrude(pts, 0.02, (0, y, z), color=color, emissive=GOLD_GLOW)]


def extra_heart(color="#ff4fb0", z=0.1, y=0.12):
    pts = []
    for i in range(16):
        t = 2 * math.pi * i / 16
        pts.append((0.0032 * 16 * math.sin(t) ** 3,
                    0.0032 * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))))
    return [extrude(pts, 0.02, (0, y, z), color=color)]


def extra_panel(color, light="#6ff6ff", glow="#30b8c8"):
    return [rbox((0.14, 0.09, 0.02), (0, 0.12, 0.1), radius=0.015, seg=1, color=color),
            sphere(0.016, (-0.035, 0.13, 0.112), seg=6, rings=3, color=light, emissive=glow),
            sphere(0.016, (0.035, 0.13, 0.112), seg=6, rings=3, color="#ff4fd8", emissive="#601050")]


def extra_collar(color, y=0.2):
    return [torus(0.1, 0.028, (0, y, 0), seg=12, sides=4, color=color)]


def extra_bow(color):
    return [sphere(0.035, (-0.04, 0.19, 0.1), seg=8, rings=4, scale=(1.3, 1, 0.6), color=color),
            sphere(0.035, (0.04, 0.19, 0.1), seg=8, rings=4, scale=(1.3, 1, 0.6), color=color),
            sphere(0.02, (0, 0.19, 0.11), seg=6, rings=3, color=color)]


def extra_tie(color):
    return [cone(0.03, 0.12, (0, 0.13, 0.102), seg=4, rotation=(180, 0, 0), scale=(1, 1, 0.3), color=color)]


def extra_skirt(color, top=None):
    return [cylinder(0.19, 0.1, (0, 0.03, 0), seg=14, top_radius=0.14, scale=(1, 1, 0.9), color=color, top=top,
                     rim=0.4)]


def extra_pads(color):
    return both([sphere(0.075, (0.14, 0.19, 0), seg=10, rings=6, arc=0.5, scale=(1, 0.8, 1), color=color, rim=0.5)])


def extra_fluff(color=WHITE):
    parts = []
    for x, y, z in [(0, 0.12, 0.08), (-0.1, 0.1, 0.03), (0.1, 0.1, 0.03), (0, 0.13, -0.08)]:
        parts.append(sphere(0.08, (x, y, z), seg=8, rings=5, color=color))
    return parts


def extra_shell(color, top=None):
    return [sphere(0.17, (0, 0.12, -0.06), seg=14, rings=8, arc=0.5, rotation=(-90, 0, 0), scale=(0.95, 1, 0.6),
                   color=color, top=top, rim=0.4)]


def extra_sash(color):
    return [rbox((0.05, 0.3, 0.215), (0, 0.11, 0), radius=0.015, seg=1, rotation=(0, 0, 40), color=color)]


BODY_EXTRAS = {
    "belt": extra_belt, "roundBelt": extra_round_belt, "scarf": extra_scarf, "cape": extra_cape,
    "catTail": extra_tail_cat, "puffTail": extra_tail_puff, "foxTail": extra_tail_fox, "spikeTail": extra_tail_spikes,
    "backpack": extra_backpack, "jetpack": extra_jetpack, "stripes": extra_stripes, "buttons": extra_buttons,
    "belly": extra_belly, "overalls": extra_overalls, "wings": extra_wings, "batWings": extra_bat_wings,
    "star": extra_star, "bolt": extra_bolt, "heart": extra_heart, "panel": extra_panel, "collar": extra_collar,
    "bow": extra_bow, "tie": extra_tie, "skirt": extra_skirt, "pads": extra_pads, "fluff": extra_fluff,
    "shell": extra_shell, "sash": extra_sash,
}


# ---- Arms and legs ------------------------------------------------------------------------------------------
# Built for the right side (+x) and mirrored for the left.


def build_arm(c):
    a = c.get("arms", {})
    sleeve = a.get("sleeve", c["body"]["color"])
    sleeve_top = a.get("sleeveTop", c["body"].get("top"))
    hand = a.get("hand", c.get("skin", "#f2c9a1"))
    style = a.get("style", "long")
    out = a.get("out", 0.0)  # how far a wide body pushes the arm out
    parts = []
    if style == "long":
        parts.append(capsule(0.048, 0.15, (0.012 + out, -0.055, 0), seg=8, rings=2, rotation=(0, 0, 8), color=sleeve,
                             top=sleeve_top))
        parts.append(sphere(0.052, (0.024 + out, -0.14, 0), seg=8, rings=5, color=hand))
    elif style == "short":
        parts.append(sphere(0.05, (0.008 + out, -0.02, 0), seg=8, rings=5, color=sleeve, top=sleeve_top))
        parts.append(capsule(0.036, 0.13, (0.016 + out, -0.07, 0), seg=6, rings=2, rotation=(0, 0, 8), color=hand))
        parts.append(sphere(0.048, (0.026 + out, -0.14, 0), seg=8, rings=5, color=hand))
    elif style == "mitten":
        parts.append(capsule(0.045, 0.14, (0.012 + out, -0.05, 0), seg=8, rings=2, rotation=(0, 0, 8), color=sleeve,
                             top=sleeve_top))
        parts.append(sphere(0.062, (0.026 + out, -0.14, 0.005), seg=8, rings=6, scale=(1, 1.05, 0.9), color=hand))
        parts.append(sphere(0.025, (0.01 + out, -0.12, 0.045), seg=6, rings=3, color=hand))
    elif style == "fin":
        parts.append(sphere(0.08, (0.02 + out, -0.07, 0), seg=10, rings=6, rotation=(0, 0, 15), scale=(0.4, 1.2, 0.8),
                            color=sleeve, top=sleeve_top))
    elif style == "robot":
        parts.append(sphere(0.045, (0.005 + out, -0.015, 0), seg=8, rings=5, color=a.get("joint", "#9aa6bd")))
        parts.append(cylinder(0.034, 0.11, (0.014 + out, -0.075, 0), seg=8, rotation=(0, 0, 8), bevel=0.01,
                              color=sleeve, top=sleeve_top))
        parts.append(rbox((0.075, 0.07, 0.07), (0.024 + out, -0.145, 0), radius=0.025, seg=1, color=hand))
    elif style == "fluffy":
        parts.append(sphere(0.06, (0.014 + out, -0.06, 0), seg=8, rings=6, scale=(1, 1.3, 1), color=sleeve,
                            top=sleeve_top))
        parts.append(sphere(0.045, (0.024 + out, -0.14, 0), seg=8, rings=5, color=hand))
    if a.get("cuff"):
        parts.append(torus(0.044, 0.014, (0.022 + out, -0.11, 0), seg=8, sides=3, color=a["cuff"]))
    return parts


def build_leg(c):
    lg = c.get("legs", {})
    pants = lg.get("pants", "#2b2f45")
    shoe = lg.get("shoe", "#e84a3c")
    shoe_top = lg.get("shoeTop")
    style = lg.get("style", "shoe")
    parts = []
    if style in ("shoe", "boot"):
        parts.append(capsule(0.05, 0.13, (0, -0.055, 0), seg=6, rings=2, color=pants))
        if style == "shoe":
            parts.append(rbox((0.1, 0.06, 0.14), (0, -0.11, 0.02), radius=0.028, seg=2, color=shoe, top=shoe_top))
        else:
            parts.append(rbox((0.105, 0.09, 0.14), (0, -0.095, 0.015), radius=0.03, seg=2, color=shoe, top=shoe_top))
            parts.append(rbox((0.115, 0.025, 0.105), (0, -0.05, 0.0), radius=0.012, seg=1, color=shoe_top or shoe))
    elif style == "paw":
        parts.append(capsule(0.052, 0.12, (0, -0.06, 0), seg=8, rings=2, color=pants))
        parts.append(sphere(0.06, (0, -0.1, 0.025), seg=8, rings=6, scale=(0.95, 0.7, 1.2), color=shoe, top=shoe_top))
    elif style == "flipper":
        parts.append(capsule(0.045, 0.12, (0, -0.06, 0), seg=8, rings=2, color=pants))
        parts.append(rbox((0.12, 0.03, 0.17), (0, -0.125, 0.04), radius=0.014, seg=2, color=shoe, top=shoe_top))
    elif style == "robot":
        parts.append(cylinder(0.042, 0.1, (0, -0.05, 0), seg=8, bevel=0.01, color=pants))
        parts.append(rbox((0.1, 0.055, 0.14), (0, -0.112, 0.02), radius=0.02, seg=1, color=shoe, top=shoe_top))
    elif style == "stub":  # no leg showing under a robe, only the shoe
        parts.append(rbox((0.1, 0.06, 0.13), (0, -0.11, 0.035), radius=0.028, seg=2, color=shoe, top=shoe_top))
    return parts


# ---- The 36 characters ---------------------------------------------------------------------------------------
# Shop order. Cool, saturated clothes keep the player apart from the enemies' warm danger colours; warm tones
# appear only as skin, fur and small accents.

SKIN = "#f2c9a1"
SKIN2 = "#e0a77c"
SKIN3 = "#b87a52"
SKIN4 = "#8a5a3c"

CHARACTERS = [
    {"name": "Hero", "skin": SKIN, "top": [("capHair", "#ffb800", "#ffd84a")],
     "body": {"shape": "box", "color": "#e8ecf6", "top": "#ffffff", "extras": [("belt",)]},
     "legs": {"pants": "#2b2f45", "shoe": "#e84a3c", "shoeTop": "#ff6a55"}},
    {"name": "Kitty", "skin": "#f4f1ff", "skinTop": WHITE, "top": [("catEars", "#b9a7ff", "#ffb6c8"),
                                                                    ("capHair", "#b9a7ff", "#d2c6ff", False)],
     "face": [("whiskers",), ("nose", "#ff8fb8", 0.016)],
     "body": {"shape": "round", "color": "#8a5cff", "top": "#a98bff", "neck": "#f4f1ff",
              "extras": [("collar", "#ff4fb0"), ("catTail", "#b9a7ff", "#f4f1ff")]},
     "arms": {"hand": "#f4f1ff"}, "legs": {"pants": "#6c44d8", "shoe": "#f4f1ff", "style": "paw"}},
    {"name": "Bunny", "skin": WHITE, "skinTop": "#fff4fb", "top": [("bunnyEars", WHITE, "#ffb6c8")],
     "face": [("nose", "#ff8fb8", 0.015), ("mouth", "#d05a7a")],
     "body": {"shape": "box", "color": "#19c2a0", "top": "#3fe0bd", "neck": WHITE,
              "extras": [("overalls", "#19c2a0", "#0f9c80"), ("puffTail", WHITE)]},
     "arms": {"sleeve": "#ff9ccf", "hand": WHITE}, "legs": {"pants": "#ff9ccf", "shoe": WHITE, "style": "paw"}},
    {"name": "Robot", "head": "box", "skin": "#b8c4d8", "skinTop": "#e3e9f4", "eyes": "visor", "cheeks": False,
     "top": [("antenna", "#c0c8d8", "#ff4fd8", "#601050"), ("bolts", "#7a86a0")],
     "body": {"shape": "armor", "color": "#9aa6bd", "top": "#d5dcea", "neck": "#7a86a0",
              "extras": [("panel", "#2b3050")]},
     "arms": {"style": "robot", "sleeve": "#b8c4d8", "hand": "#7a86a0", "out": 0.01},
     "legs": {"style": "robot", "pants": "#7a86a0", "shoe": "#2f7dff", "shoeTop": "#5fa0ff"}},
    {"name": "Wizard", "skin": SKIN, "top": [("wizard", "#6a3dff", "#4d25d6")],
     "face": [("beard", WHITE, "#f4f4ff"), ("nose", "#e8907a")], "cheeks": True,
     "body": {"shape": "robe", "color": "#6a3dff", "top": "#8d6bff", "extras": [("roundBelt", GOLD, GOLD, 0.07, 0.16),
                                                                                 ("star", GOLD, 0.1, 0.12)]},
     "arms": {"sleeve": "#6a3dff", "out": 0.01}, "legs": {"style": "stub", "shoe": "#4d25d6"}},
    {"name": "Knight", "skin": SKIN, "top": [("helmet", "#c9d3e6", "#29d3ff")], "eyes": "dots",
     "body": {"shape": "armor", "color": "#c9d3e6", "top": "#eef3ff", "neck": "#9aa6bd",
              "extras": [("sash", "#1f6fe8"), ("pads", "#9aa6bd")]},
     "arms": {"sleeve": "#aeb9cf", "hand": "#8f9bb5", "style": "mitten", "out": 0.01},
     "legs": {"pants": "#8f9bb5", "shoe": "#6d7894", "style": "boot", "shoeTop": "#aeb9cf"}},
    {"name": "Frog", "head": "wide", "skin": "#39d353", "skinTop": "#6ee87a", "eyes": "top", "cheeks": True,
     "face": [("mouth", "#1e7a34")], "blush": "#ff9ccf",
     "body": {"shape": "round", "color": "#39d353", "top": "#5fe06d", "neck": "#39d353",
              "extras": [("belly", "#d8f7a0", 0.09, 0.08, 0.095)]},
     "arms": {"sleeve": "#39d353", "hand": "#2eb846"}, "legs": {"pants": "#2eb846", "shoe": "#27a33d",
                                                                "style": "flipper"}},
    {"name": "Penguin", "head": "chubby", "skin": "#2b2f55", "skinTop": "#3a3f70", "eyes": "dots",
     "eyeColor": INK, "face": [("beak", "#ffb21e", "#ffd04a")],
     "top": [("beanie", "#19b8e6", "#1391ba", WHITE)],
     "body": {"shape": "chubby", "color": "#2b2f55", "top": "#3a3f70", "neck": None,
              "extras": [("belly", WHITE, 0.1, 0.1, 0.12), ("scarf", "#19b8e6", "#1391ba")]},
     "arms": {"style": "fin", "sleeve": "#2b2f55", "out": 0.025},
     "legs": {"pants": "#2b2f55", "shoe": "#ffb21e", "style": "flipper"}},
    {"name": "Astronaut", "skin": SKIN, "top": [("astro", WHITE, "#2b3f8f")], "eyes": "dots",
     "body": {"shape": "box", "color": "#eef3ff", "top": WHITE, "neck": "#c0c8d8",
              "extras": [("panel", "#2f7dff"), ("jetpack",)]},
     "arms": {"sleeve": "#eef3ff", "hand": "#2f7dff", "style": "mitten"},
     "legs": {"pants": "#dfe6f4", "shoe": "#2f7dff", "style": "boot", "shoeTop": "#eef3ff"}},
    {"name": "Ninja", "skin": "#2d2f5c", "skinTop": "#3c3f78", "eyes": "oval", "cheeks": False,
     "face": [("mask", SKIN, "#14d2b8")], "top": [("ponytail", "#2d2f5c", "#3c3f78")],
     "body": {"shape": "slim", "color": "#2d2f5c", "top": "#3c3f78", "neck": "#2d2f5c",
              "extras": [("belt", "#14d2b8", "#14d2b8"), ("scarf", "#14d2b8", "#0fa894")]},
     "arms": {"sleeve": "#2d2f5c", "hand": "#2d2f5c", "cuff": "#14d2b8"},
     "legs": {"pants": "#2d2f5c", "shoe": "#1c1d3d"}},
    {"name": "Pirate", "skin": SKIN2, "top": [("bandana", "#e0409a", WHITE)], "face": [("eyepatch",), ("mustache",)],
     "body": {"shape": "box", "color": WHITE, "top": WHITE,
              "extras": [("stripes", "#1f6fe8", "box", (0.1, 0.17)), ("belt", "#5a3b24", GOLD)]},
     "arms": {"sleeve": WHITE, "cuff": "#1f6fe8"},
     "legs": {"pants": "#27306b", "shoe": "#3a2a22", "style": "boot", "shoeTop": "#5a3b24"}},
    {"name": "Chef", "skin": SKIN, "top": [("chef", WHITE)], "face": [("mustache", "#3a2a22")],
     "body": {"shape": "round", "color": WHITE, "top": WHITE, "extras": [("buttons", "#1f6fe8", 0.13),
                                                                         ("collar", "#19b8e6", 0.19)]},
     "arms": {"sleeve": WHITE}, "legs": {"pants": "#2b2f45", "shoe": INK}},
    {"name": "Alien", "head": "tall", "skin": "#8cff6a", "skinTop": "#b4ff9a", "eyes": "big", "eyeSize": 0.055,
     "eyeColor": INK, "cheeks": False, "top": [("antennae", "#8cff6a", "#ff4fd8", "#601050")],
     "body": {"shape": "slim", "color": "#8a5cff", "top": "#b08bff", "neck": "#8cff6a",
              "extras": [("collar", "#3fd0ff"), ("bolt", "#3fd0ff")]},
     "arms": {"sleeve": "#8a5cff", "hand": "#8cff6a"}, "legs": {"pants": "#6c44d8", "shoe": "#3fd0ff"}},
    {"name": "Dino", "skin": SKIN, "top": [("hood", "#2ecc71", "#b8ff5a", "#4fe08a")],
     "body": {"shape": "round", "color": "#2ecc71", "top": "#4fe08a", "neck": "#2ecc71",
              "extras": [("belly", "#d8ff9a", 0.09, 0.08, 0.09), ("spikeTail", "#2ecc71", "#b8ff5a")]},
     "arms": {"sleeve": "#2ecc71", "hand": "#2ecc71"}, "legs": {"pants": "#27b060", "shoe": "#27b060",
                                                                "style": "paw"}},
    {"name": "Cowboy", "skin": SKIN2, "top": [("cowboy", "#3d8cff", "#1b2a6b")], "face": [("mustache", "#5a3b24")],
     "body": {"shape": "box", "color": "#2f7dff", "top": "#5fa0ff",
              "extras": [("belt", "#5a3b24", GOLD), ("star", GOLD, 0.105, 0.13)]},
     "arms": {"sleeve": "#2f7dff"}, "legs": {"pants": "#27408f", "shoe": "#5a3b24", "style": "boot",
                                              "shoeTop": "#7a5234"}},
    {"name": "Princess", "skin": SKIN, "top": [("bob", "#ff7ad9", "#ff9ae4"), ("crown", GOLD, "#3fd0ff")],
     "body": {"shape": "robe", "color": "#ff6fd0", "top": "#ff9ae4", "extras": [("bow", "#8a5cff")]},
     "arms": {"sleeve": "#ff9ae4", "style": "short"}, "legs": {"style": "stub", "shoe": "#8a5cff"}},
    {"name": "Punk", "skin": SKIN, "top": [("mohawk", "#19e6e6", "#9ffcff")], "eyes": "oval",
     "face": [("glasses", INK)],
     "body": {"shape": "slim", "color": "#22223a", "top": "#3a3a5c", "extras": [("bolt", "#19e6e6")]},
     "arms": {"sleeve": "#22223a", "style": "short", "cuff": "#19e6e6"},
     "legs": {"pants": "#3b3fb0", "shoe": "#19e6e6", "style": "boot", "shoeTop": WHITE}},
    {"name": "Viking", "skin": SKIN2, "top": [("viking", "#b8c4d8", "#fff6e0")], "face": [("beard", "#ffd04a", "#ffe27a")],
     "body": {"shape": "barrel", "color": "#1f6fe8", "top": "#3d8cff",
              "extras": [("roundBelt", "#5a3b24", GOLD, 0.04, 0.14)]},
     "arms": {"sleeve": "#1f6fe8", "style": "short", "cuff": "#8f6a48", "out": 0.005},
     "legs": {"pants": "#8f6a48", "shoe": "#5a3b24", "style": "boot", "shoeTop": "#b8c4d8"}},
    {"name": "Snowy", "head": "chubby", "skin": WHITE, "skinTop": WHITE, "eyes": "dots",
     "face": [("beak", "#ff9a2e", "#ffb65e")], "top": [("tophat", "#1e2140", "#19b8e6")],
     "body": {"shape": "chubby", "color": WHITE, "top": "#f4f8ff", "neck": None,
              "extras": [("scarf", "#19b8e6", "#1391ba"), ("buttons", INK, 0.15)]},
     "arms": {"sleeve": "#8a5a3c", "hand": "#8a5a3c", "style": "fin", "out": 0.02},
     "legs": {"pants": WHITE, "shoe": "#19b8e6", "style": "paw"}},
    {"name": "Bee", "skin": SKIN, "top": [("capHair", "#2b2b3a", "#3f3f55"), ("antennae", INK, "#2b2b3a")],
     "body": {"shape": "round", "color": "#ffd21e", "top": "#ffe35a",
              "extras": [("stripes", "#2b2b3a", "round", (0.08, 0.14)), ("wings", "#c8f4ff", WHITE)]},
     "arms": {"sleeve": "#2b2b3a"}, "legs": {"pants": "#2b2b3a", "shoe": "#ffd21e"}},
    {"name": "Husky", "skin": "#8ea6c8", "skinTop": "#a9bfdc", "top": [("foxEars", "#8ea6c8", WHITE)],
     "face": [("muzzle", WHITE, INK)], "eyes": "oval", "eyeColor": "#1c3f8f",
     "body": {"shape": "box", "color": "#19b8e6", "top": "#45cff5", "neck": "#8ea6c8",
              "extras": [("foxTail", "#8ea6c8", WHITE), ("collar", "#ff4fb0")]},
     "arms": {"sleeve": "#19b8e6", "hand": "#8ea6c8"}, "legs": {"pants": "#8ea6c8", "shoe": WHITE,
                                                                 "style": "paw"}},
    {"name": "Mouse", "skin": "#c8ccdc", "skinTop": "#dde0ec", "top": [("mouseEars", "#c8ccdc", "#ffb6c8")],
     "face": [("nose", "#ff7aa8", 0.02), ("whiskers",)], "eyes": "dots",
     "body": {"shape": "round", "color": "#ff5fb0", "top": "#ff8fc8", "neck": "#c8ccdc",
              "extras": [("buttons", WHITE, 0.125), ("catTail", "#ffb6c8")]},
     "arms": {"sleeve": "#ff5fb0", "hand": "#c8ccdc", "style": "short"},
     "legs": {"pants": "#c8ccdc", "shoe": GOLD}},
    {"name": "Koala", "head": "wide", "skin": "#9aa3b8", "skinTop": "#b4bccd", "eyes": "dots",
     "top": [("koalaEars", "#9aa3b8", "#f4f1ff")], "face": [("nose", "#2b2b3a", 0.035)],
     "body": {"shape": "round", "color": "#14d2b8", "top": "#45e6cf", "neck": "#9aa3b8",
              "extras": [("overalls", "#14d2b8", "#0fa894")]},
     "arms": {"sleeve": "#9aa3b8", "hand": "#9aa3b8", "style": "fluffy"},
     "legs": {"pants": "#9aa3b8", "shoe": "#7a8398", "style": "paw"}},
    {"name": "Owl", "head": "chubby", "skin": "#5b6fd6", "skinTop": "#7a8cf0", "eyes": "big", "eyeSize": 0.055,
     "eyeColor": "#1b1b28", "cheeks": False, "face": [("beak", "#ffc934", "#ffe27a")],
     "top": [("tufts", "#5b6fd6")],
     "body": {"shape": "chubby", "color": "#5b6fd6", "top": "#7a8cf0", "neck": None,
              "extras": [("belly", "#d6defc", 0.09, 0.1, 0.11)]},
     "arms": {"style": "fin", "sleeve": "#4a5cc0", "out": 0.025},
     "legs": {"pants": "#5b6fd6", "shoe": "#ffc934", "style": "paw"}},
    {"name": "Duck", "skin": "#ffe24a", "skinTop": "#fff08a", "eyes": "dots", "face": [("bill", "#ff9a2e")],
     "top": [("tuft", "#ffe24a")],
     "body": {"shape": "round", "color": "#1f6fe8", "top": "#3d8cff", "neck": "#ffe24a",
              "extras": [("collar", WHITE), ("tie", "#ff4fb0")]},
     "arms": {"sleeve": "#1f6fe8", "hand": "#ffe24a", "style": "short"},
     "legs": {"pants": "#ffe24a", "shoe": "#ff9a2e", "style": "flipper"}},
    {"name": "Shroom", "skin": "#fff2e0", "skinTop": WHITE, "top": [("mushroom", "#2f7dff", WHITE)],
     "body": {"shape": "barrel", "color": "#fff2e0", "top": WHITE, "neck": "#fff2e0",
              "extras": [("collar", "#2f7dff")]},
     "arms": {"sleeve": "#fff2e0", "style": "short", "hand": "#fff2e0"},
     "legs": {"pants": "#fff2e0", "shoe": "#2f7dff", "style": "paw"}},
    {"name": "Sunny", "skin": "#ffe8b0", "top": [("petals", "#ffd21e"), ("sprout", "#3fcf5a")], "eyes": "happy",
     "body": {"shape": "barrel", "color": "#2ecc71", "top": "#4fe08a", "neck": "#3fcf5a",
              "extras": [("collar", "#ffd21e")]},
     "arms": {"sleeve": "#2ecc71", "hand": "#3fcf5a", "style": "fin"},
     "legs": {"pants": "#27a33d", "shoe": "#8a5a3c", "style": "paw"}},
    {"name": "Beanie", "skin": SKIN3, "top": [("beanie", "#14d2b8", "#0fa894", "#ffd21e")],
     "body": {"shape": "box", "color": "#ffd21e", "top": "#ffe35a", "extras": [("heart", "#14d2b8", 0.1, 0.11)]},
     "arms": {"sleeve": "#14d2b8"}, "legs": {"pants": "#2b3f8f", "shoe": "#14d2b8"}},
    {"name": "Gamer", "skin": SKIN, "top": [("capHair", "#5a3b24", "#7a5234"), ("headphones", "#ff4fd8")],
     "eyes": "oval",
     "body": {"shape": "box", "color": "#8a3dff", "top": "#a96bff",
              "extras": [("backpack", "#ff4fd8", "#d83ab8"), ("collar", "#ff4fd8", 0.2)]},
     "arms": {"sleeve": "#8a3dff", "cuff": "#ff4fd8"}, "legs": {"pants": "#2b2f45", "shoe": WHITE, "shoeTop": WHITE}},
    {"name": "Propeller", "skin": SKIN, "top": [("propeller", "#ff5fb0", GOLD, "#19b8e6")], "eyes": "happy",
     "body": {"shape": "box", "color": "#19b8e6", "top": "#45cff5",
              "extras": [("stripes", "#ffd21e", "box", (0.11,)), ("backpack", "#ff5fb0")]},
     "arms": {"sleeve": "#19b8e6", "style": "short"}, "legs": {"pants": "#1f3f9f", "shoe": "#ff5fb0"}},
    {"name": "Cyclops", "head": "tall", "skin": "#b36bff", "skinTop": "#cf9aff", "eyes": "one", "cheeks": True,
     "top": [("horns", "#fff6e0", 0.8, 0.09)], "face": [("mouth", "#5a2a8a")],
     "body": {"shape": "round", "color": "#b36bff", "top": "#cf9aff", "neck": "#b36bff",
              "extras": [("belly", "#e8d4ff", 0.09, 0.08, 0.1)]},
     "arms": {"sleeve": "#b36bff", "hand": "#9a50f0"}, "legs": {"pants": "#9a50f0", "shoe": "#7a3dd6",
                                                                "style": "paw"}},
    {"name": "Samurai", "skin": SKIN, "top": [("samurai", "#2a3a9f", GOLD)], "eyes": "oval",
     "body": {"shape": "armor", "color": "#2a3a9f", "top": "#4557c8", "extras": [("pads", "#1e2a7a"),
                                                                                  ("roundBelt", WHITE, GOLD, 0.035,
                                                                                   0.155)]},
     "arms": {"sleeve": "#2a3a9f", "out": 0.01}, "legs": {"pants": "#1e2a7a", "shoe": INK}},
    {"name": "Lamb", "skin": "#3a3548", "skinTop": "#4a4560", "top": [("wool", WHITE, "#f4f4ff"),
                                                                      ("floppyEars", "#3a3548")],
     "eyes": "dots", "eyeColor": WHITE, "blush": "#ff9ccf",
     "body": {"shape": "chubby", "color": WHITE, "top": "#f4f4ff", "neck": None, "extras": [("fluff", WHITE)]},
     "arms": {"style": "fluffy", "sleeve": WHITE, "hand": "#3a3548", "out": 0.02},
     "legs": {"pants": "#3a3548", "shoe": "#2a2638", "style": "paw"}},
    {"name": "Dragon", "skin": "#14b8a6", "skinTop": "#3fd6c4", "eyes": "oval", "eyeColor": INK,
     "top": [("horns", "#fff6e0", 1.0, 0.1), ("mohawk", "#ffd21e", "#ffe35a")],
     "face": [("snout", "#5fe6d4")],
     "body": {"shape": "round", "color": "#14b8a6", "top": "#3fd6c4", "neck": "#14b8a6",
              "extras": [("belly", "#ffe89a", 0.09, 0.08, 0.095), ("batWings", "#8a5cff", "#b08bff"),
                         ("spikeTail", "#14b8a6", "#ffd21e")]},
     "arms": {"sleeve": "#14b8a6", "hand": "#14b8a6"}, "legs": {"pants": "#0f9c8c", "shoe": "#0f9c8c",
                                                                "style": "paw"}},
    {"name": "King", "skin": SKIN, "top": [("crown", GOLD, "#ff4fd8")], "face": [("beard", "#f4f4ff", WHITE)],
     "body": {"shape": "robe", "color": "#5b2fd6", "top": "#7a50f0",
              "extras": [("cape", "#7a2fe8", "#a96bff"), ("collar", WHITE, 0.19)]},
     "arms": {"sleeve": "#5b2fd6", "cuff": WHITE, "out": 0.01}, "legs": {"style": "stub", "shoe": GOLD}},
    {"name": "Angel", "skin": SKIN, "top": [("curls", "#ffe27a", "#fff2b0"), ("halo",)], "eyes": "happy",
     "body": {"shape": "robe", "color": WHITE, "top": "#f4f8ff", "extras": [("wings", WHITE, "#e8f4ff"),
                                                                            ("roundBelt", "#3fd0ff", GOLD, 0.12,
                                                                             0.125)]},
     "arms": {"sleeve": WHITE, "style": "short"}, "legs": {"style": "stub", "shoe": "#3fd0ff"}},
]


def character_parts(c):
    return {
        "Body": build_body(c),
        "Head": build_head(c),
        "ArmRight": build_arm(c),
        "ArmLeft": mirror(build_arm(c)),
        "LegRight": build_leg(c),
        "LegLeft": mirror(build_leg(c)),
    }


def model_name(index, part_name):
    return "Char%02d%s" % (index, part_name)


def triangles(parts):
    return sum(p["_tris"] for p in parts)


# Rim light on every part, strongest on the head and body that make the silhouette from above, so the
# player stands out against every theme's ground and walls. (An outline shell would double the triangles
# and break the budget.)
RIM = {"Head": 0.7, "Body": 0.7}
RIM_LIMBS = 0.5


def model_json(c, index, part_name, parts):
    clean = [{k: v for k, v in p.items() if k != "_tris"} for p in parts]
    for p in clean:
        p["rim"] = max(p.get("rim", 0), RIM.get(part_name, RIM_LIMBS))
    lines = ['{', '  "comment": %s,' % json.dumps("%s %s (character %d), generated by tools/make_characters.py"
                                                  % (c["name"], part_name, index)),
             '  "parts": [']
    lines.append(",\n".join("    " + json.dumps(p) for p in clean))
    lines.append('  ]')
    lines.append('}')
    return "\n".join(lines) + "\n"


def player_template():
    names = {p: [model_name(i, p) for i in range(len(CHARACTERS))] for p in PARTS}

    def renderer(model):
        return {"type": "MeshRenderer", "Model": model}

    first = {p: names[p][0] for p in PARTS}
    body = {
        "name": "Body", "position": [0, BODY_Y, 0], "components": [renderer(first["Body"])],
        "children": [
            {"name": "Head", "position": list(HEAD_AT), "components": [renderer(first["Head"])]},
            {"name": "ArmLeft", "position": [-ARM_AT[0], ARM_AT[1], ARM_AT[2]], "components": [renderer(first["ArmLeft"])]},
            {"name": "ArmRight", "position": list(ARM_AT), "components": [renderer(first["ArmRight"])]},
            {"name": "LegLeft", "position": [-LEG_AT[0], LEG_AT[1], LEG_AT[2]], "components": [renderer(first["LegLeft"])]},
            {"name": "LegRight", "position": list(LEG_AT), "components": [renderer(first["LegRight"])]},
        ],
    }
    dust = {
        "name": "DustTrail", "position": [0, 0.03, -0.06],
        "components": [{
            "type": "ParticleEmitter", "MaxParticles": 24, "PlayOnAwake": False, "Loop": False, "Duration": 0.05,
            "Rate": 0, "Burst": 4, "Lifetime": [0.3, 0.5], "Speed": [0.25, 0.6], "Size": [0.05, 0.09],
            "EndSize": 2.2, "StartColor": [0.95, 0.93, 0.88, 0.75], "EndColor": [0.95, 0.93, 0.88, 0],
            "Gravity": -0.4, "Drag": 4, "Shape": "Hemisphere", "Radius": 0.06, "Blend": "Alpha"}],
    }
    target = {
        "name": "Target", "layer": "Trigger", "position": [0, 0, 0],
        "components": [
            {"type": "MeshRenderer", "Model": "TargetMarker", "CastShadows": False},
            # Its own body: while it still hangs under the player, its contacts must not be the player's.
            {"type": "RigidBody", "BodyType": "Kinematic"},
            {"type": "BoxCollider", "IsTrigger": True, "Size": [0.5, 0.5, 0.5]},
            {"type": "ScrTarget", "Player": "Player",
             "BlockedSpaceTags": ["Solid", "Soft", "Water", "PrizeCage", "Entrance", "WorldDoor", "TreeGarden"],
             "BombTag": "Bomb"},
            {"type": "ScrTargetLook"},
        ],
        "children": [
            {"name": "Fill", "components": [{"type": "MeshRenderer", "Model": "TargetMarkerFill",
                                             "Color": [1, 1, 1, 0.35], "CastShadows": False}]},
        ],
    }
    player = {"type": "ScrPlayer", "DustTrail": "Player/DustTrail"}
    for p in ["Head", "Body", "ArmLeft", "ArmRight", "LegLeft", "LegRight"]:
        player[p] = names[p]
    player["Bomb"] = "Bomb"
    player["Target"] = "Player/Target"
    return {
        "name": "Player", "tag": "Player", "layer": "PlayerNormal",
        "components": [
            {"type": "CharacterMover", "Radius": 0.3},
            player,
            {"type": "Animator", "Controller": "Player"},
            # After the animator: it draws the landings over the pose the animator set.
            {"type": "ScrLandingLook", "Body": "Player/Body"},
        ],
        "children": [body, dust, target],
    }




def lineup_scene():
    """Six rows of six under the game's camera angle, each character facing the camera."""
    cell = 0.8
    roots = []
    world = {
        "name": "World",
        "components": [{"type": "RenderSettings", "AmbientColor": [0.62, 0.68, 0.78, 1]}],
        "children": [
            {"name": "Camera", "tag": "MainCamera", "position": [0, 10.5, -3.8], "rotation": [60, 0, 0],
             "components": [{"type": "Camera", "FieldOfView": 42, "Background": [0.47, 0.66, 0.86, 1]}]},
            {"name": "Sun", "rotation": [50, 135, 0],
             "components": [{"type": "Light", "Color": [1, 0.93, 0.8, 1], "Intensity": 1.0}]},
        ],
    }
    for gx in range(-4, 5):
        for gz in range(-2, 9):
            world["children"].append({"name": "Tile%d_%d" % (gx, gz), "position": [gx * cell, 0, gz * cell],
                                      "components": [{"type": "MeshRenderer",
                                                      "Model": "GroundTile" if (gx + gz) % 2 else "GroundTileAlt"}]})
    for i, c in enumerate(CHARACTERS):
        row, col = divmod(i, 6)
        x = (col - 2.5) * cell
        z = (5 - row) * cell * 1.1
        ch = {"name": "%02d%s" % (i, c["name"]), "position": [round(x, 3), 0, round(z, 3)], "rotation": [0, 180, 0],
              "children": [player_template()["children"][0]]}
        body = json.loads(json.dumps(ch["children"][0]))
        body["components"][0]["Model"] = model_name(i, "Body")
        for child in body["children"]:
            child["components"][0]["Model"] = model_name(i, child["name"])
        ch["children"] = [body]
        world["children"].append(ch)
    roots.append(world)
    roots.append({"name": "Dungeon", "active": False})
    roots.append({"name": "RaceTrack", "active": False})
    return {"roots": roots}


def main():
    if len(CHARACTERS) != 36:
        sys.exit("make_characters: %d characters in the table, the shop sells 36" % len(CHARACTERS))
    os.makedirs(MODEL_DIR, exist_ok=True)
    over = []
    for i, c in enumerate(CHARACTERS):
        parts = character_parts(c)
        total = sum(triangles(p) for p in parts.values())
        if total >= BUDGET:
            over.append("%02d %s: %d triangles" % (i, c["name"], total))
        for name, ps in parts.items():
            with open(os.path.join(MODEL_DIR, model_name(i, name) + ".json"), "w") as f:
                f.write(model_json(c, i, name, ps))
        print("%02d %-10s %4d triangles" % (i, c["name"], total))
    if over:
        sys.exit("make_characters: over the %d-triangle budget:\n  " % BUDGET + "\n  ".join(over))
    content_json.write(TEMPLATE, player_template())
    os.makedirs(os.path.dirname(LINEUP), exist_ok=True)
    content_json.write(LINEUP, lineup_scene())


if __name__ == "__main__":
    main()
