#!/usr/bin/env python3
"""Generates the player's animation set, content/animations/Player.json.

    python3 tools/make_player_animations.py            # from the repository root

The game never runs this script; its output is committed. The set moves the six character parts that every
character shares (Body, Body/Head, Body/ArmLeft, Body/ArmRight, Body/LegLeft, Body/LegRight) and never the
player's root, whose place and heading belong to ScrPlayer.

States, their clips and events:
  Idle     1.6 s loop   breathing: the body swells and settles, arms drift out and back
  Move     0.44 s loop  a bouncy run: squash on each foot plant, stretch and lift between; FootStepSound at
                        each plant (normalised 0 and 0.5)
  Bomb     0.5 s        crouch, reach forward and set the bomb down, spring back; PlantBomb at 0.5, the
                        moment the hands are lowest
  Hit      1.0 s        jolt, fly up spinning, land flat on the back with a bounce, dizzy wobble
  Descend  1.0 s        squash, hop up with arms raised, spin and shrink down into the door

The body's origin is the hips, 0.14 above the ground, and the legs hang from it: scaling the body by sy on y
scales the legs too, so every key that squashes the body also sets its height to 0.14 * sy, which keeps the
feet on the ground. Motions that must not stop at every key (spins, falls) are sampled from easing curves
at 30 keys a second and played back linearly.
"""

import math
import os

import content_json

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
OUT = os.path.join(ROOT, "content", "animations", "Player.json")

HIP = 0.14
REST = {
    ("Body", "localPosition"): (0, HIP, 0),
    ("Body/Head", "localPosition"): (0, 0.2, 0),
    ("Body/ArmLeft", "localPosition"): (-0.155, 0.17, 0),
    ("Body/ArmRight", "localPosition"): (0.155, 0.17, 0),
    ("Body/LegLeft", "localPosition"): (-0.065, 0, 0),
    ("Body/LegRight", "localPosition"): (0.065, 0, 0),
}


def r(v):
    return [round(float(x), 4) + 0.0 for x in v]


def track(path, prop, keys, interpolation="smooth"):
    return {"path": path, "property": prop, "interpolation": interpolation,
            "keys": [{"time": round(t, 4), "value": r(v)} for t, v in keys]}


def sampled(path, prop, f, t0, t1, fps=30, before=None):
    """Keys of f(t) from t0 to t1, played back linearly."""
    n = max(2, int(math.ceil((t1 - t0) * fps)) + 1)
    keys = list(before or [])
    for i in range(n):
        t = t0 + (t1 - t0) * i / (n - 1)
        keys.append((t, f(t)))
    return track(path, prop, keys, "linear")


def squash(sx, sy, lift=0.0):
    """Body position and scale for a squash that keeps the feet on the ground (plus an optional lift)."""
    return (0, HIP * sy + lift, 0), (sx, sy, sx)


def body_tracks(keys, interpolation="smooth"):
    """keys: (time, sx, sy, lift)."""
    pos = [(t, squash(sx, sy, lift)[0]) for t, sx, sy, lift in keys]
    scl = [(t, squash(sx, sy, lift)[1]) for t, sx, sy, lift in keys]
    return [track("Body", "localPosition", pos, interpolation), track("Body", "localScale", scl, interpolation)]


def ease_in_out(u):
    u = min(1.0, max(0.0, u))
    return u * u * (3 - 2 * u)


def ease_in(u):
    u = min(1.0, max(0.0, u))
    return u * u


def ease_out(u):
    u = min(1.0, max(0.0, u))
    return 1 - (1 - u) * (1 - u)


def lerp(a, b, u):
    return a + (b - a) * u


def idle():
    L = 1.6
    h = L / 2
    return {"length": L, "loop": True, "tracks": body_tracks([(0, 1, 1, 0), (h, 0.985, 1.035, 0), (L, 1, 1, 0)]) + [
        track("Body/Head", "localEulerAngles", [(0, (1, 0, -1.5)), (h, (-2.5, 0, 2)), (L, (1, 0, -1.5))]),
        track("Body/ArmLeft", "localEulerAngles", [(0, (0, 0, -4)), (h, (-4, 0, -10)), (L, (0, 0, -4))]),
        track("Body/ArmRight", "localEulerAngles", [(0, (0, 0, 4)), (h, (-4, 0, 10)), (L, (0, 0, 4))]),
    ]}


def move():
    L = 0.44
    q = L / 4
    leg, arm = 34, 42
    contact = (1.13, 0.85, 0.0)
    passing = (0.93, 1.1, 0.05)
    body = [(0, *contact), (q, *passing), (2 * q, *contact), (3 * q, *passing), (L, *contact)]
    return {"length": L, "loop": True, "tracks": body_tracks(body) + [
        track("Body", "localEulerAngles", [(0, (10, 7, 0)), (2 * q, (10, -7, 0)), (L, (10, 7, 0))]),
        track("Body/Head", "localEulerAngles",
              [(0, (5, -4, 0)), (q, (-4, 0, 0)), (2 * q, (5, 4, 0)), (3 * q, (-4, 0, 0)), (L, (5, -4, 0))]),
        # The left foot strikes at 0, the right at the half; each arm swings against its leg.
        track("Body/LegLeft", "localEulerAngles", [(0, (-leg, 0, 0)), (2 * q, (leg, 0, 0)), (L, (-leg, 0, 0))]),
        track("Body/LegRight", "localEulerAngles", [(0, (leg, 0, 0)), (2 * q, (-leg, 0, 0)), (L, (leg, 0, 0))]),
        track("Body/ArmLeft", "localEulerAngles", [(0, (arm, 0, -12)), (2 * q, (-arm, 0, -8)), (L, (arm, 0, -12))]),
        track("Body/ArmRight", "localEulerAngles", [(0, (-arm, 0, 8)), (2 * q, (arm, 0, 12)), (L, (-arm, 0, 8))]),
    ], "events": [{"time": 0, "call": "FootStepSound"}, {"time": 0.5, "call": "FootStepSound"}]}


def bomb():
    L = 0.5
    # Lean and leg angles cancel, so the feet stay under the hips while the body bends over.
    lean = [(0, 0), (0.12, 12), (0.25, 26), (0.36, -5), (0.5, 0)]
    return {"length": L, "loop": False, "tracks": body_tracks(
        [(0, 1, 1, 0), (0.12, 1.08, 0.88, 0), (0.25, 1.14, 0.8, 0), (0.36, 0.94, 1.09, 0.012), (0.5, 1, 1, 0)]) + [
        track("Body", "localEulerAngles", [(t, (a, 0, 0)) for t, a in lean]),
        track("Body/LegLeft", "localEulerAngles", [(t, (-a, 0, -8 * a / 26)) for t, a in lean]),
        track("Body/LegRight", "localEulerAngles", [(t, (-a, 0, 8 * a / 26)) for t, a in lean]),
        track("Body/Head", "localEulerAngles",
              [(0, (0, 0, 0)), (0.12, (-4, 0, 0)), (0.25, (-12, 0, 0)), (0.36, (4, 0, 0)), (0.5, (0, 0, 0))]),
        track("Body/ArmLeft", "localEulerAngles",
              [(0, (0, 0, -4)), (0.12, (-60, 0, 4)), (0.25, (-96, 0, 16)), (0.36, (-25, 0, -14)), (0.5, (0, 0, -4))]),
        track("Body/ArmRight", "localEulerAngles",
              [(0, (0, 0, 4)), (0.12, (-60, 0, -4)), (0.25, (-96, 0, -16)), (0.36, (-25, 0, 14)), (0.5, (0, 0, 4))]),
    ], "events": [{"time": 0.5, "call": "PlantBomb"}]}


def hit():
    L = 1.0
    t_pop, t_land = 0.07, 0.5
    rest_y = 0.17  # lying on the back, the head's back on the ground

    def body_pos(t):
        if t < t_pop:
            return squash(1.25, 0.7)[0]
        if t < t_land:
            u = (t - t_pop) / (t_land - t_pop)
            start = squash(0.8, 1.25)[0][1]
            arc = 0.36 * math.sin(math.pi * u) ** 0.9
            return (0, lerp(start, rest_y, ease_in(u)) + arc, 0)
        u = (t - t_land) / 0.22
        bounce = 0.06 * math.sin(math.pi * min(1.0, u)) if u < 1 else 0.0
        return (0, rest_y + bounce, 0)

    def body_rot(t):
        u = (t - t_pop) / (t_land - t_pop)
        spin = 720 * ease_out(u) if t >= t_pop else 0.0
        back = -90 * ease_in(u) if t >= t_pop else 0.0
        return (back, min(720.0, spin), 0)

    def body_scale(t):
        if t < t_pop:
            return (1.25, 0.7, 1.25)
        if t < t_land:
            u = (t - t_pop) / (t_land - t_pop)
            s = lerp(1.2, 1.0, ease_out(u))
            return (1 / math.sqrt(s), s, 1 / math.sqrt(s))
        # Flattened against the ground: lying on the back, the body's local z points up.
        u = (t - t_land) / 0.25
        k = 0.28 * math.exp(-4 * u) * math.cos(6 * u)
        return (1 + k * 0.6, 1.0, 1 - k)

    def head_rot(t):
        if t < t_land + 0.1:
            return (0, 0, 0)
        u = t - t_land - 0.1
        return (-10, 0, 14 * math.sin(u * 16) * math.exp(-u * 1.5))

    def arm(side):
        def f(t):
            if t < t_pop:
                return (0, 0, side * 60 * t / t_pop)
            if t < t_land:
                u = (t - t_pop) / (t_land - t_pop)
                return (0, 0, side * lerp(60, 155, ease_out(min(1.0, u * 2))))
            u = (t - t_land) / 0.2
            return (0, 0, side * lerp(155, 95, ease_out(u)))
        return f

    def leg(side):
        def f(t):
            if t < t_land:
                return (-20 * ease_out(t / t_land), 0, side * 22 * ease_out(t / t_land))
            u = (t - t_land) / 0.2
            return (lerp(-20, -45, ease_out(u)), 0, side * 22)
        return f

    return {"length": L, "loop": False, "tracks": [
        sampled("Body", "localPosition", body_pos, 0, L),
        sampled("Body", "localEulerAngles", body_rot, 0, L),
        sampled("Body", "localScale", body_scale, 0, L),
        sampled("Body/Head", "localEulerAngles", head_rot, 0, L),
        sampled("Body/ArmLeft", "localEulerAngles", arm(-1), 0, L),
        sampled("Body/ArmRight", "localEulerAngles", arm(1), 0, L),
        sampled("Body/LegLeft", "localEulerAngles", leg(-1), 0, L),
        sampled("Body/LegRight", "localEulerAngles", leg(1), 0, L),
    ]}


def descend():
    L = 1.0
    t_squash, t_hop, t_gone = 0.12, 0.3, 0.9

    def pos(t):
        if t < t_squash:
            return squash(*lerp_pair((1, 1), (1.15, 0.8), ease_in_out(t / t_squash)))[0]
        if t < t_hop:
            u = ease_out((t - t_squash) / (t_hop - t_squash))
            return (0, lerp(HIP * 0.8, HIP * 1.2 + 0.16, u), 0)
        u = ease_in((t - t_hop) / (t_gone - t_hop))
        return (0, lerp(HIP * 1.2 + 0.16, -0.12, u), 0)

    def scale(t):
        if t < t_squash:
            sx, sy = lerp_pair((1, 1), (1.15, 0.8), ease_in_out(t / t_squash))
            return (sx, sy, sx)
        if t < t_hop:
            u = ease_out((t - t_squash) / (t_hop - t_squash))
            sx, sy = lerp_pair((1.15, 0.8), (0.85, 1.2), u)
            return (sx, sy, sx)
        u = ease_in((t - t_hop) / (t_gone - t_hop))
        s = lerp(1.0, 0.02, u)
        return (0.85 * s, 1.2 * s, 0.85 * s)

    def rot(t):
        u = ease_in((t - t_hop) / (t_gone - t_hop)) if t > t_hop else 0.0
        return (0, 540 * u, 0)

    def arm(side):
        def f(t):
            u = ease_out(min(1.0, t / t_hop))
            return (0, 0, side * 165 * u)
        return f

    def leg(side):
        def f(t):
            u = ease_out(min(1.0, t / t_hop))
            return (-10 * u, 0, -side * 4 * u)
        return f

    return {"length": L, "loop": False, "tracks": [
        sampled("Body", "localPosition", pos, 0, L),
        sampled("Body", "localScale", scale, 0, L),
        sampled("Body", "localEulerAngles", rot, 0, L),
        sampled("Body/ArmLeft", "localEulerAngles", arm(-1), 0, L),
        sampled("Body/ArmRight", "localEulerAngles", arm(1), 0, L),
        sampled("Body/LegLeft", "localEulerAngles", leg(-1), 0, L),
        sampled("Body/LegRight", "localEulerAngles", leg(1), 0, L),
    ]}


def lerp_pair(a, b, u):
    return (lerp(a[0], b[0], u), lerp(a[1], b[1], u))


def main():
    data = {
        "clips": {"idle": idle(), "run": move(), "plant": bomb(), "knocked": hit(), "descend": descend()},
        "states": {"Idle": {"clip": "idle"}, "Move": {"clip": "run"}, "Bomb": {"clip": "plant"},
                   "Hit": {"clip": "knocked"}, "Descend": {"clip": "descend"}},
        "default": "Idle",
    }
    content_json.write(OUT, data)


if __name__ == "__main__":
    main()
