#!/usr/bin/env python3
"""Generates what lives in the hub: the animals, the fat slime, the monument, the squashable bushes and the
wind, with their models, animations and the template that places them.

    python3 tools/make_hub_life.py            # from the repository root

Writes, and overwrites:
  content/models/hub/life/*.json        the models (each animal is several parts so its gait can move them)
  content/animations/Animal<Kind>.json  the animal states: the kind's name followed by Idle, Move, Run, and
                                        Sit (dogs) or Feed (chickens, sheep); scorpions play one default
                                        state of their own, since the game asks them for none
  content/animations/FatSlime.json      "FatSlimeIdle"
  content/templates/HubLife.json        everything placed: World/Life in the scene

The game never runs this script: the generated JSON is committed. Animals are listed under Life/Animals in
the order they unlock (one per finished world); the scene's ScrWorld names them in that order, and the
script prints the list to paste there when it changes.

An animal model faces +z with its origin on the ground; each part's origin is its joint (a leg hangs from
its hip, a tail grows from its root), so a clip turns a part about the joint.
"""

import math
import os

import content_json
from content_parts import cone, cyl, mesh, obj, part, sphere
from content_parts import rbox as _rbox

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
CONTENT = os.path.join(ROOT, "content")
MODELS = os.path.join(CONTENT, "models", "hub", "life")
ANIMATIONS = os.path.join(CONTENT, "animations")
TEMPLATE = os.path.join(CONTENT, "templates", "HubLife.json")

EYE_WHITE = "#ffffff"
PUPIL = "#1b1b1b"


# The creatures are small: their boxes take a smaller corner radius than the buildings'.
def rbox(size, pos, color, top=None, radius=0.03, **kw):
    return _rbox(size, pos, color, top, radius, **kw)


def eyes(x, y, z, r, spread=None, look=1.0):
    """A pair of friendly eyes: white, a dark pupil towards +z and a glint."""
    out = []
    for sx in (-1, 1):
        ex = sx * (spread if spread is not None else x)
        out.append(sphere(r, [ex, y, z], EYE_WHITE, seg=7, rings=4))
        out.append(sphere(r * 0.55, [ex, y, z + r * 0.6 * look], PUPIL, seg=6, rings=3))
        out.append(sphere(r * 0.18, [ex + r * 0.2, y + r * 0.25, z + r * 0.95], EYE_WHITE, seg=4, rings=2))
    return out


def model(comment, parts, outline="#2a2018", width=0.012):
    return {"comment": comment, "parts": parts, "outline": {"width": width, "color": outline}}


# ---- Dog: a sandy puppy with floppy ears, a wagging tail and a red collar ---------------------------------

DOG = "#d9a25a"
DOG_TOP = "#f0c488"
DOG_DARK = "#8a5a2a"


def dog_body():
    return model("Dog's body from the hips: a rounded barrel with a pale chest and a red collar.", [
        sphere(0.15, [0, 0.0, 0.0], DOG, DOG_TOP, seg=10, rings=6, scale=[1.0, 0.95, 1.55]),
        sphere(0.11, [0, -0.03, 0.13], "#f6e2c0", seg=8, rings=5, scale=[1.0, 1.0, 1.1]),
        part("torus", radius=0.085, tube=0.022, segments=12, sides=4, position=[0, 0.06, 0.2],
             rotation=[70, 0, 0], color="#d83a30", colorTop="#ff6a50"),
        sphere(0.025, [0, 0.0, 0.27], "#ffd23f", seg=5, rings=3, emissive="#403000"),
    ])


def dog_head():
    return model("Dog's head from the neck: a round head, a pale muzzle with a black nose, floppy ears.", [
        sphere(0.13, [0, 0.08, 0.04], DOG, DOG_TOP, seg=10, rings=6),
        sphere(0.075, [0, 0.03, 0.15], "#f6e2c0", seg=8, rings=5, scale=[1.0, 0.8, 1.0]),
        sphere(0.028, [0, 0.06, 0.22], "#1e1410", seg=6, rings=3),
        part("capsule", radius=0.045, height=0.16, segments=6, rings=2, position=[-0.12, 0.07, 0.0],
             rotation=[0, 0, -20], color=DOG_DARK, colorTop="#a87040"),
        part("capsule", radius=0.045, height=0.16, segments=6, rings=2, position=[0.12, 0.07, 0.0],
             rotation=[0, 0, 20], color=DOG_DARK, colorTop="#a87040"),
        sphere(0.03, [0, -0.02, 0.19], "#ff7a8a", seg=5, rings=3, scale=[1, 0.4, 1.2]),
    ] + eyes(0.055, 0.12, 0.13, 0.032))


def dog_tail():
    return model("Dog's tail from its root: a curved brush with a pale tip.", [
        part("capsule", radius=0.03, height=0.18, segments=6, rings=2, position=[0, 0.06, -0.04],
             rotation=[-35, 0, 0], color=DOG, colorTop=DOG_TOP),
        sphere(0.034, [0, 0.13, -0.09], "#f6e2c0", seg=6, rings=3),
    ])


def dog_leg():
    return model("Dog's leg from the hip: a short round leg with a pale paw.", [
        part("capsule", radius=0.04, height=0.16, segments=6, rings=2, position=[0, -0.06, 0],
             color=DOG, colorTop=DOG_TOP),
        sphere(0.045, [0, -0.13, 0.015], "#f6e2c0", seg=6, rings=3, scale=[1, 0.7, 1.2]),
    ])


# ---- Chicken: a round white hen with a red comb and wings that flap ---------------------------------------

def chicken_body():
    return model("Hen's body from the hips: a plump white drop with a cocked tail.", [
        sphere(0.12, [0, 0.02, 0], "#f4f0e6", "#ffffff", seg=10, rings=6, scale=[1.0, 0.95, 1.2]),
        cone(0.07, 0.12, [0, 0.1, -0.12], "#e8e2d4", "#ffffff", seg=6, rotation=[-50, 0, 0]),
        sphere(0.05, [0, -0.04, 0.08], "#ffe9c8", seg=6, rings=3),
    ], outline="#3a3020")


def chicken_head():
    return model("Hen's head from the neck: a white head, a red comb and wattle, an orange beak.", [
        sphere(0.075, [0, 0.05, 0.02], "#f4f0e6", "#ffffff", seg=8, rings=5),
        sphere(0.03, [0, 0.125, 0.02], "#e8372c", seg=5, rings=3, scale=[0.6, 1.1, 1.4]),
        sphere(0.024, [0, 0.13, -0.02], "#e8372c", seg=5, rings=3, scale=[0.6, 1.0, 1.2]),
        cone(0.026, 0.06, [0, 0.045, 0.1], "#f0a020", "#ffcc40", seg=4, rotation=[90, 0, 0]),
        sphere(0.018, [0, 0.005, 0.075], "#e8372c", seg=4, rings=3, scale=[0.7, 1.3, 0.7]),
    ] + eyes(0.042, 0.07, 0.06, 0.018), outline="#3a3020")


def chicken_wing():
    return model("Hen's wing from the shoulder, hanging along the body; its tip points back.", [
        sphere(0.06, [0.015, -0.01, -0.02], "#ece6d8", "#ffffff", seg=6, rings=4, scale=[0.45, 0.9, 1.4]),
    ], outline="#3a3020")


def chicken_leg():
    return model("Hen's leg from the hip: a thin orange shank with a three-toed foot.", [
        cyl(0.012, 0.1, [0, -0.05, 0], "#f0a020", seg=4),
        rbox([0.05, 0.015, 0.06], [0, -0.1, 0.015], "#f0a020", "#ffc040", radius=0.006),
    ], outline="#3a3020")


# ---- Sheep: a cloud of wool on four dark legs --------------------------------------------------------------

WOOL = "#f2eee4"
WOOL_TOP = "#ffffff"


def sheep_body():
    puffs = [sphere(0.17, [0, 0.02, 0], WOOL, WOOL_TOP, seg=9, rings=5, scale=[1.05, 0.95, 1.35], flat=True)]
    for i in range(8):
        a = 2 * math.pi * i / 8
        puffs.append(sphere(0.085, [math.sin(a) * 0.15, 0.06 + 0.04 * math.cos(3 * a), math.cos(a) * 0.2],
                            WOOL, WOOL_TOP, seg=6, rings=4, flat=True))
    for x, z in ((-0.07, -0.05), (0.08, 0.06), (0.0, 0.14), (0.02, -0.15)):
        puffs.append(sphere(0.08, [x, 0.16, z], WOOL, WOOL_TOP, seg=6, rings=4, flat=True))
    puffs.append(sphere(0.05, [0, 0.06, -0.25], WOOL, WOOL_TOP, seg=5, rings=3, flat=True))
    return model("Sheep's body from the hips: a woolly cloud of puffs with a tuft of a tail.", puffs,
                 outline="#403a30")


def sheep_head():
    return model("Sheep's head from the neck: a dark face, a woolly cap, drooping ears.", [
        sphere(0.075, [0, 0.02, 0.06], "#3a3436", "#5a5256", seg=8, rings=5, scale=[0.9, 1.0, 1.25]),
        sphere(0.06, [0, 0.09, 0.03], WOOL, WOOL_TOP, seg=6, rings=4, flat=True),
        sphere(0.04, [-0.05, 0.1, 0.0], WOOL, WOOL_TOP, seg=5, rings=3, flat=True),
        sphere(0.04, [0.05, 0.1, 0.0], WOOL, WOOL_TOP, seg=5, rings=3, flat=True),
        part("capsule", radius=0.022, height=0.09, segments=5, rings=2, position=[-0.085, 0.04, 0.03],
             rotation=[0, 0, 70], color="#3a3436"),
        part("capsule", radius=0.022, height=0.09, segments=5, rings=2, position=[0.085, 0.04, 0.03],
             rotation=[0, 0, -70], color="#3a3436"),
        sphere(0.02, [0, -0.02, 0.14], "#ff9aa8", seg=4, rings=2, scale=[1.3, 0.6, 0.6]),
    ] + eyes(0.04, 0.04, 0.12, 0.022), outline="#403a30")


def sheep_leg():
    return model("Sheep's leg from the hip: a dark thin leg with a hoof.", [
        cyl(0.024, 0.14, [0, -0.07, 0], "#3a3436", "#4a4246", seg=5),
        cyl(0.03, 0.03, [0, -0.135, 0], "#201c1c", seg=5),
    ], outline="#403a30")


# ---- Scorpion: a sand-red crawler with pincers and a curling tail -----------------------------------------

SCORP = "#c8502a"
SCORP_TOP = "#ef8a4a"


def scorpion_body():
    parts = [sphere(0.1, [0, 0.02, 0], SCORP, SCORP_TOP, seg=9, rings=5, scale=[1.0, 0.5, 1.5]),
             sphere(0.07, [0, 0.02, 0.13], SCORP, SCORP_TOP, seg=8, rings=4, scale=[1.1, 0.6, 0.9])]
    for z in (-0.08, -0.02, 0.04):
        parts.append(part("torus", radius=0.09, tube=0.01, segments=10, sides=3, position=[0, 0.03, z],
                          rotation=[90, 0, 0], scale=[1, 0.5, 1], color="#8a3218"))
    parts += eyes(0.03, 0.06, 0.18, 0.022)
    return model("Scorpion's body: a low banded shell with a head and two bright eyes.", parts,
                 outline="#3a1408")


def scorpion_tail_segment():
    return model("One link of the scorpion's tail, from its root, growing up along +y.", [
        sphere(0.045, [0, 0.05, 0], SCORP, SCORP_TOP, seg=7, rings=4, scale=[1.0, 1.3, 1.0]),
    ], outline="#3a1408")


def scorpion_stinger():
    return model("The scorpion's stinger: a bulb with a dark hooked point.", [
        sphere(0.05, [0, 0.04, 0], "#e0683a", "#ffa060", seg=7, rings=4),
        cone(0.025, 0.08, [0, 0.06, 0.06], "#2a1a14", seg=5, rotation=[70, 0, 0]),
    ], outline="#3a1408")


def scorpion_claw():
    return model("A scorpion's pincer from the shoulder, reaching forwards.", [
        part("capsule", radius=0.022, height=0.12, segments=5, rings=2, position=[0, 0, 0.05],
             rotation=[90, 0, 0], color=SCORP, colorTop=SCORP_TOP),
        sphere(0.045, [0, 0.005, 0.13], SCORP, SCORP_TOP, seg=7, rings=4, scale=[1.0, 0.7, 1.2]),
        cone(0.02, 0.07, [-0.02, 0.005, 0.19], "#8a3218", seg=4, rotation=[90, 0, 0]),
        cone(0.02, 0.07, [0.02, 0.005, 0.19], "#8a3218", seg=4, rotation=[90, 0, 0]),
    ], outline="#3a1408")


def scorpion_legs():
    parts = []
    for side in (-1, 1):
        for i, z in enumerate((-0.08, -0.02, 0.04, 0.1)):
            parts.append(part("capsule", radius=0.012, height=0.12, segments=4, rings=1,
                              position=[side * 0.1, -0.005, z], rotation=[0, 10 * (i - 1.5), side * 65],
                              color="#8a3218", colorTop=SCORP))
    return model("The scorpion's eight legs as one set, splayed out to the sides.", parts, outline="#3a1408")


# ---- Fat slime: big, wobbly and friendly -------------------------------------------------------------------

def fat_slime_body():
    return model("The fat slime: a big glossy mint jelly with a pale belly, rosy cheeks and a smile.", [
        sphere(0.62, [0, 0.5, 0], "#3fbf8a", "#8af0c0", seg=16, rings=9, rim=0.5, scale=[1.15, 0.82, 1.05]),
        sphere(0.5, [0, 0.14, 0], "#35a878", seg=16, rings=5, rim=0.3, scale=[1.45, 0.35, 1.35]),
        sphere(0.32, [0, 0.4, 0.36], "#c8f6de", "#e8fff0", seg=10, rings=6, scale=[1.2, 0.9, 0.6]),
        sphere(0.12, [-0.22, 0.86, 0.3], "#e0fff0", seg=7, rings=4, scale=[1.2, 0.6, 1.0]),
        sphere(0.07, [-0.34, 0.5, 0.52], "#ff90a0", seg=6, rings=3, scale=[1.2, 0.7, 0.4]),
        sphere(0.07, [0.34, 0.5, 0.52], "#ff90a0", seg=6, rings=3, scale=[1.2, 0.7, 0.4]),
    ] + [sphere(0.024, [0.1 * math.sin(a), 0.5 - 0.07 * math.cos(a), 0.6 - 0.02 * abs(math.sin(a))], "#1f4a38",
                seg=5, rings=3) for a in (-1.1, -0.55, 0.0, 0.55, 1.1)], outline="#1a4030", width=0.02)


def fat_slime_eyes():
    return model("The fat slime's eyes, a part of their own so they can blink.", eyes(0.2, 0.0, 0.0, 0.115),
                 outline="#1a4030")


# ---- Monument, bushes and the wind -------------------------------------------------------------------------

def monument():
    stone, top = "#a8aebc", "#d4d9e2"
    return model("Monument: a stepped stone plinth with a golden bomb on top, its fuse lit.", [
        rbox([0.62, 0.12, 0.62], [0, 0.06, 0], "#8d96a8", "#b9c1cf", radius=0.03),
        rbox([0.48, 0.12, 0.48], [0, 0.18, 0], stone, top, radius=0.03),
        rbox([0.34, 0.5, 0.34], [0, 0.49, 0], stone, top, radius=0.04),
        rbox([0.26, 0.1, 0.02], [0, 0.52, 0.175], "#e8b000", "#ffd84a", radius=0.01, emissive="#3a2a00"),
        rbox([0.42, 0.07, 0.42], [0, 0.77, 0], "#8d96a8", "#b9c1cf", radius=0.02),
        sphere(0.2, [0, 1.0, 0], "#d8a020", "#ffe070", seg=12, rings=7, rim=0.6, emissive="#2a1c00"),
        cyl(0.05, 0.06, [0, 1.2, 0], "#b08018", "#f0c040", seg=8),
        part("capsule", radius=0.015, height=0.1, segments=4, rings=1, position=[0.02, 1.27, 0],
             rotation=[0, 0, -25], color="#6a4a2a"),
        sphere(0.04, [0.045, 1.33, 0], "#ffee80", seg=6, rings=3, emissive="#ffb020"),
        sphere(0.05, [-0.08, 1.08, 0.14], "#fff6c8", seg=5, rings=3, emissive="#605020"),
    ], outline="#303450", width=0.015)


def monument_mark():
    return {"comment": "The monument's marker: a golden ring around its plinth that breathes with the hub.",
            "parts": [cyl(0.62, 0.01, [0, 0.04, 0], "#f6e08a", seg=24, emissive="#504000"),
                      part("torus", radius=0.62, tube=0.04, segments=24, sides=4, position=[0, 0.05, 0],
                           color="#ffd23f", emissive="#a07000", scale=[1, 0.5, 1])]}


def flower_bush():
    parts = [sphere(0.24, [0, 0.2, 0], "#3f8a32", "#6cbf4a", seg=8, rings=5, flat=True),
             sphere(0.18, [0.2, 0.14, 0.06], "#44923a", "#76c952", seg=7, rings=4, flat=True),
             sphere(0.17, [-0.19, 0.13, -0.05], "#3b8636", "#66bb46", seg=7, rings=4, flat=True)]
    for i, (x, y, z) in enumerate(((0.1, 0.38, 0.12), (-0.12, 0.34, 0.1), (0.02, 0.42, -0.1), (0.26, 0.24, 0.16),
                                   (-0.26, 0.22, 0.06), (0.15, 0.3, -0.14))):
        c = ("#ff6fa8", "#ffffff", "#ffd23f")[i % 3]
        parts.append(sphere(0.04, [x, y, z], c, seg=5, rings=3, emissive="#201010"))
    return {"comment": "A round flowering bush that squashes when the player brushes it.", "parts": parts}


def leaf():
    return {"comment": "A drifting leaf for the wind: a flat pointed oval.",
            "parts": [sphere(0.5, [0, 0, 0], "#8cc43a", "#d8e860", seg=6, rings=3, scale=[0.55, 0.08, 1.0]),
                      rbox([0.04, 0.04, 0.5], [0, 0, -0.45], "#6a8a2a", radius=0.01)]}


MODEL_BUILDERS = {
    "AnimalBodyDog": dog_body, "AnimalHeadDog": dog_head, "AnimalTailDog": dog_tail, "AnimalLegDog": dog_leg,
    "AnimalBodyChicken": chicken_body, "AnimalHeadChicken": chicken_head, "AnimalWingChicken": chicken_wing,
    "AnimalLegChicken": chicken_leg, "AnimalBodySheep": sheep_body, "AnimalHeadSheep": sheep_head,
    "AnimalLegSheep": sheep_leg, "AnimalBodyScorpion": scorpion_body,
    "AnimalTailScorpion": scorpion_tail_segment, "AnimalStingerScorpion": scorpion_stinger,
    "AnimalClawScorpion": scorpion_claw, "AnimalLegsScorpion": scorpion_legs, "FatSlime": fat_slime_body,
    "FatSlimeEyes": fat_slime_eyes, "HubMonument": monument, "HubMonumentMark": monument_mark,
    "HubFlowerBush": flower_bush, "HubLeaf": leaf,
}


# ---- Animations --------------------------------------------------------------------------------------------

def track(path, prop, keys, smooth=True):
    return {"path": path, "property": prop, "interpolation": "smooth" if smooth else "linear",
            "keys": [{"time": round(t, 4), "value": [round(x, 3) for x in v]} for t, v in keys]}


def swing(path, length, axis, amount, phase=0.0, base=(0, 0, 0), prop="localEulerAngles", beats=1):
    """A looping swing about a base value: base + amount * sin along one axis, keyed at quarters."""
    keys = []
    steps = 4 * beats
    for i in range(steps + 1):
        t = length * i / steps
        s = math.sin(2 * math.pi * (beats * i / steps) + phase)
        v = list(base)
        v[axis] += amount * s
        keys.append((t, v))
    return track(path, prop, keys)


def hold(path, prop, value, length):
    return track(path, prop, [(0, value), (length, value)])


def clip(length, tracks, loop=True):
    return {"length": length, "loop": loop, "tracks": tracks}


def gait(legs, length, amount, pairs, base_y):
    """Legs swinging fore and aft (about x); `pairs` gives each leg's phase in turns."""
    return [swing(leg, length, 0, amount, 2 * math.pi * phase) for leg, phase in zip(legs, pairs)]


DOG_LEGS = ["Body/LegFL", "Body/LegFR", "Body/LegBL", "Body/LegBR"]


def dog_animations():
    body_y = 0.2
    idle = clip(1.2, [
        swing("Body/Tail", 1.2, 1, 30, beats=4),
        swing("Body", 1.2, 1, 0.006, base=(0, body_y, 0), prop="localPosition"),
        swing("Body/Head", 1.2, 2, 6, base=(0, 0, 0)),
    ])
    move = clip(0.5, [
        *gait(DOG_LEGS, 0.5, 32, (0, 0.5, 0.5, 0), body_y),
        swing("Body", 0.5, 1, 0.02, base=(0, body_y, 0), prop="localPosition", beats=2),
        swing("Body/Tail", 0.5, 1, 25, beats=2),
        swing("Body/Head", 0.5, 0, 5, beats=2),
    ])
    run = clip(0.32, [
        *gait(DOG_LEGS, 0.32, 50, (0, 0.08, 0.5, 0.58), body_y),
        swing("Body", 0.32, 0, 8, prop="localEulerAngles"),
        swing("Body", 0.32, 1, 0.05, base=(0, body_y + 0.02, 0), prop="localPosition"),
        swing("Body/Tail", 0.32, 1, 35, base=(25, 0, 0), beats=2),
        swing("Body/Head", 0.32, 0, -8, base=(-6, 0, 0)),
    ])
    # Sitting: hindquarters down and the chest up, the back legs folded forwards, the tail sweeping the
    # ground and the head tilted: a clip that loops so the tail keeps wagging.
    sit = clip(1.0, [
        hold("Body", "localPosition", (0, body_y - 0.03, -0.03), 1.0),
        hold("Body", "localEulerAngles", (-32, 0, 0), 1.0),
        hold("Body/LegFL", "localEulerAngles", (32, 0, 0), 1.0),
        hold("Body/LegFR", "localEulerAngles", (32, 0, 0), 1.0),
        hold("Body/LegBL", "localEulerAngles", (-40, 0, -10), 1.0),
        hold("Body/LegBR", "localEulerAngles", (-40, 0, 10), 1.0),
        swing("Body/Head", 1.0, 2, 10, base=(30, 0, 0), beats=1),
        swing("Body/Tail", 1.0, 1, 40, base=(50, 0, 0), beats=4),
    ])
    return {"clips": {"idle": idle, "move": move, "run": run, "sit": sit},
            "states": {"DogIdle": {"clip": "idle"}, "DogMove": {"clip": "move"}, "DogRun": {"clip": "run"},
                       "DogSit": {"clip": "sit"}},
            "default": "DogIdle"}


CHICKEN_LEGS = ["Body/LegL", "Body/LegR"]


def chicken_animations():
    body_y = 0.13
    idle = clip(1.4, [
        track("Body/Head", "localPosition", [(0, (0, 0.1, 0.08)), (0.3, (0, 0.1, 0.11)), (0.5, (0, 0.1, 0.08)),
                                             (1.0, (0, 0.1, 0.08)), (1.15, (0, 0.1, 0.11)), (1.4, (0, 0.1, 0.08))]),
        swing("Body/Head", 1.4, 1, 25, beats=1),
        swing("Body", 1.4, 2, 3, beats=1),
    ])
    # The walking hen pumps her head fore and aft on every step and waddles side to side.
    move = clip(0.4, [
        *gait(CHICKEN_LEGS, 0.4, 35, (0, 0.5), body_y),
        swing("Body/Head", 0.4, 2, 0.03, base=(0, 0.1, 0.09), prop="localPosition", beats=2),
        swing("Body", 0.4, 2, 7, beats=1),
        swing("Body", 0.4, 1, 0.01, base=(0, body_y, 0), prop="localPosition", beats=2),
    ])
    # Fleeing: leaning forwards, legs a blur and both wings flapping.
    run = clip(0.2, [
        *gait(CHICKEN_LEGS, 0.2, 50, (0, 0.5), body_y),
        hold("Body", "localEulerAngles", (18, 0, 0), 0.2),
        swing("Body/WingL", 0.2, 2, -55, base=(0, 0, -45), beats=2),
        swing("Body/WingR", 0.2, 2, 55, base=(0, 0, 45), beats=2),
        swing("Body", 0.2, 1, 0.03, base=(0, body_y + 0.02, 0), prop="localPosition", beats=2),
    ])
    # Feeding: tipped forwards, pecking twice and looking up.
    peck = [(0, (0, 0, 0)), (0.12, (60, 0, 0)), (0.2, (20, 0, 0)), (0.32, (62, 0, 0)), (0.45, (10, 0, 0)),
            (0.9, (0, 0, 0))]
    feed = clip(0.9, [
        track("Body/Head", "localEulerAngles", peck),
        track("Body", "localEulerAngles", [(0, (10, 0, 0)), (0.2, (28, 0, 0)), (0.45, (20, 0, 0)),
                                           (0.9, (10, 0, 0))]),
    ])
    return {"clips": {"idle": idle, "move": move, "run": run, "feed": feed},
            "states": {"ChickenIdle": {"clip": "idle"}, "ChickenMove": {"clip": "move"},
                       "ChickenRun": {"clip": "run"}, "ChickenFeed": {"clip": "feed"}},
            "default": "ChickenIdle"}


SHEEP_LEGS = ["Body/LegFL", "Body/LegFR", "Body/LegBL", "Body/LegBR"]


def sheep_animations():
    body_y = 0.26
    idle = clip(2.0, [
        swing("Body", 2.0, 1, 0.04, base=(1, 1, 1), prop="localScale"),
        swing("Body/Head", 2.0, 1, 15),
    ])
    move = clip(0.6, [
        *gait(SHEEP_LEGS, 0.6, 25, (0, 0.5, 0.5, 0), body_y),
        swing("Body", 0.6, 1, 0.015, base=(0, body_y, 0), prop="localPosition", beats=2),
        swing("Body", 0.6, 2, 3),
        swing("Body/Head", 0.6, 0, 6, beats=2),
    ])
    # Running sheep bound: all four legs together, the whole body springing.
    run = clip(0.36, [
        *gait(SHEEP_LEGS, 0.36, 30, (0, 0, 0.5, 0.5), body_y),
        track("Body", "localPosition", [(0, (0, body_y, 0)), (0.12, (0, body_y + 0.1, 0)),
                                        (0.24, (0, body_y + 0.02, 0)), (0.36, (0, body_y, 0))]),
        swing("Body", 0.36, 0, 6),
    ])
    feed = clip(1.6, [
        hold("Body/Head", "localPosition", (0, 0.0, 0.22), 1.6),
        swing("Body/Head", 1.6, 1, 8, base=(45, 0, 0), beats=2),
        swing("Body", 1.6, 1, 0.03, base=(1, 1, 1), prop="localScale"),
    ])
    return {"clips": {"idle": idle, "move": move, "run": run, "feed": feed},
            "states": {"SheepIdle": {"clip": "idle"}, "SheepMove": {"clip": "move"}, "SheepRun": {"clip": "run"},
                       "SheepFeed": {"clip": "feed"}},
            "default": "SheepIdle"}


def scorpion_animations():
    # The game asks a scorpion for no state: its one default state scuttles, snaps and curls its tail.
    length = 0.8
    tail = ["Body/Tail", "Body/Tail/Link", "Body/Tail/Link/Link", "Body/Tail/Link/Link/Stinger"]
    tracks = [swing(p, length, 0, 10 + 4 * i, phase=0.6 * i, base=(-28 - 6 * i, 0, 0)) for i, p in enumerate(tail)]
    tracks += [swing("Body/ClawL", length, 1, 12, base=(0, -15, 0), beats=2),
               swing("Body/ClawR", length, 1, -12, base=(0, 15, 0), beats=2),
               swing("Body/Legs", length, 1, 0.012, base=(0, 0, 0), prop="localPosition", beats=4),
               swing("Body/Legs", length, 1, 5, beats=4)]
    return {"clips": {"scuttle": clip(length, tracks)}, "states": {"ScorpionScuttle": {"clip": "scuttle"}},
            "default": "ScorpionScuttle"}


def fat_slime_animations():
    wobble = track("Body", "localScale", [(0, (1, 1, 1)), (0.5, (1.06, 0.93, 1.06)), (1.0, (0.97, 1.05, 0.97)),
                                          (1.5, (1.04, 0.95, 1.04)), (2.0, (1, 1, 1))])
    blink = track("Body/Eyes", "localScale", [(0, (1, 1, 1)), (1.6, (1, 1, 1)), (1.68, (1, 0.1, 1)),
                                              (1.76, (1, 1, 1)), (2.0, (1, 1, 1))], smooth=False)
    return {"clips": {"idle": clip(2.0, [wobble, blink])}, "states": {"FatSlimeIdle": {"clip": "idle"}},
            "default": "FatSlimeIdle"}


ANIMATIONS_OUT = {
    "AnimalDog": dog_animations, "AnimalChicken": chicken_animations, "AnimalSheep": sheep_animations,
    "AnimalScorpion": scorpion_animations, "FatSlime": fat_slime_animations,
}


# ---- Layout ------------------------------------------------------------------------------------------------

def dog_parts():
    legs = [obj(name, (x, -0.06, z), components=[mesh("AnimalLegDog")])
            for name, x, z in (("LegFL", -0.08, 0.14), ("LegFR", 0.08, 0.14), ("LegBL", -0.08, -0.12),
                               ("LegBR", 0.08, -0.12))]
    return [obj("Body", (0, 0.2, 0), components=[mesh("AnimalBodyDog")], children=[
        obj("Head", (0, 0.1, 0.2), components=[mesh("AnimalHeadDog")]),
        obj("Tail", (0, 0.06, -0.22), components=[mesh("AnimalTailDog")]),
    ] + legs)]


def chicken_parts():
    return [obj("Body", (0, 0.13, 0), components=[mesh("AnimalBodyChicken")], children=[
        obj("Head", (0, 0.1, 0.08), components=[mesh("AnimalHeadChicken")]),
        obj("WingL", (-0.11, 0.05, 0), components=[mesh("AnimalWingChicken")]),
        obj("WingR", (0.11, 0.05, 0), scale=(-1, 1, 1), components=[mesh("AnimalWingChicken")]),
        obj("LegL", (-0.045, -0.03, 0.0), components=[mesh("AnimalLegChicken")]),
        obj("LegR", (0.045, -0.03, 0.0), components=[mesh("AnimalLegChicken")]),
    ])]


def sheep_parts():
    legs = [obj(name, (x, -0.1, z), components=[mesh("AnimalLegSheep")])
            for name, x, z in (("LegFL", -0.09, 0.14), ("LegFR", 0.09, 0.14), ("LegBL", -0.09, -0.14),
                               ("LegBR", 0.09, -0.14))]
    return [obj("Body", (0, 0.26, 0), components=[mesh("AnimalBodySheep")], children=[
        obj("Head", (0, 0.08, 0.24), components=[mesh("AnimalHeadSheep")])] + legs)]


def scorpion_parts():
    stinger = obj("Stinger", (0, 0.1, 0), components=[mesh("AnimalStingerScorpion")])
    link2 = obj("Link", (0, 0.1, 0), components=[mesh("AnimalTailScorpion")], children=[stinger])
    link1 = obj("Link", (0, 0.1, 0), components=[mesh("AnimalTailScorpion")], children=[link2])
    return [obj("Body", (0, 0.06, 0), components=[mesh("AnimalBodyScorpion")], children=[
        obj("Tail", (0, 0.03, -0.14), components=[mesh("AnimalTailScorpion")], children=[link1]),
        obj("ClawL", (-0.07, 0.0, 0.14), rot=(0, -15, 0), components=[mesh("AnimalClawScorpion")]),
        obj("ClawR", (0.07, 0.0, 0.14), rot=(0, 15, 0), components=[mesh("AnimalClawScorpion")]),
        obj("Legs", components=[mesh("AnimalLegsScorpion")]),
    ])]


KINDS = {
    "Dog": (dog_parts, 0.2, {}),
    "Chicken": (chicken_parts, 0.14, {}),
    "Sheep": (sheep_parts, 0.24, {"MoveSpeed": 0.7, "RunSpeed": 3.5}),
    "Scorpion": (scorpion_parts, 0.16, {"MoveSpeed": 0.6}),
}

# In unlock order: (name, kind, area centre (x, z), full area size (x, z), heading at rest).
ANIMALS = [
    ("Dog0", "Dog", (0.0, -3.0), (5.0, 5.0), 180),
    ("Chicken0", "Chicken", (-5.4, 1.2), (3.6, 2.4), 90),
    ("Chicken1", "Chicken", (-5.0, 1.6), (3.6, 2.4), 200),
    ("Sheep0", "Sheep", (6.0, 2.0), (3.2, 2.4), 250),
    ("Chicken2", "Chicken", (-5.8, 0.8), (3.6, 2.4), 320),
    ("Sheep1", "Sheep", (6.2, 1.6), (3.2, 2.4), 60),
    ("Scorpion0", "Scorpion", (3.6, -8.2), (3.2, 1.2), 90),
    ("Dog1", "Dog", (0.0, 7.0), (4.0, 2.4), 0),
    ("Sheep2", "Sheep", (5.8, 2.4), (3.2, 2.4), 140),
    ("Scorpion1", "Scorpion", (-4.0, -8.0), (3.0, 1.2), 270),
]

# Flowering bushes along the paths and around the plaza, each squashing on its own.
BUSHES = [(-2.5, -1.7), (2.5, -1.5), (-0.9, -4.2), (0.9, -4.6), (-2.4, 2.2), (2.5, 2.0), (-0.8, 5.4), (0.9, 5.6),
          (-4.6, 5.9), (4.8, 6.0), (-6.4, -0.4), (6.6, -0.2)]

MONUMENT = (-1.05, 1.6)
FAT_SLIME = (1.95, 2.95)


def animal(name, kind, centre, size, heading):
    parts, radius, tuning = KINDS[kind]
    components = [{"type": "RigidBody", "BodyType": "Dynamic"},
                  {"type": "CircleCollider", "Radius": radius},
                  dict({"type": "ScrAnimal", "AreaSize": [size[0], 0, size[1]], "AnimalTypeIndex": kind,
                        "Rotation": [0, heading, 0], "Angle": heading}, **tuning),
                  {"type": "Animator", "Controller": "Animal" + kind}]
    return obj(name, (centre[0], 0, centre[1]), rot=(0, heading, 0), layer="Animal", active=False,
               components=components, children=parts())


def wind():
    """Leaves blown across the view from its left edge, from a row of emitters that ride with the camera."""
    emitters = []
    for i, z in enumerate((-3.0, -0.8, 1.4, 3.6, 5.8)):
        emitters.append(obj(f"Gust{i}", (-6.5, 1.2 + 0.3 * (i % 2), z), rot=(0, 0, -84 + 4 * (i % 3)), components=[{
            "type": "ParticleEmitter", "MaxParticles": 8, "Loop": True, "Duration": 2, "Rate": 1.6 + 0.3 * (i % 2),
            "Burst": 1, "Lifetime": [5.0, 6.5], "Speed": [1.6, 2.4], "Size": [0.14, 0.2], "EndSize": 0.8,
            "StartColor": [1, 1, 1, 1], "EndColor": [1, 1, 1, 1], "Gravity": 0.05, "Shape": "Cone",
            "ConeAngle": 10, "Radius": 4.0, "Spin": 220, "Model": "HubLeaf"}]))
    return obj("Wind", children=emitters)


def layout():
    animals = [animal(*a) for a in ANIMALS]
    bushes = [obj(f"Bush{i}", (x, 0, z), rot=(0, (i * 47) % 360, 0), tag="Decoration", layer="Trigger",
                  components=[{"type": "ScrDecoration", "ScaleMax": 1.3},
                              {"type": "CircleCollider", "IsTrigger": True, "Radius": 0.32},
                              mesh("HubFlowerBush")])
              for i, (x, z) in enumerate(BUSHES)]
    slime = obj("FatSlime", (FAT_SLIME[0], 0, FAT_SLIME[1]), rot=(0, 200, 0), layer="Solid", components=[
        {"type": "RigidBody", "BodyType": "Kinematic"},
        {"type": "CircleCollider", "Radius": 0.6},
        {"type": "ScrFatSlime", "Rotation": [0, 200, 0], "Angle": 200},
        {"type": "Animator", "Controller": "FatSlime"}], children=[
        obj("Body", components=[mesh("FatSlime")], children=[
            obj("Eyes", (0, 0.76, 0.5), rot=(-25, 0, 0), components=[mesh("FatSlimeEyes")])])])
    mon = obj("Monument", (MONUMENT[0], 0, MONUMENT[1]), rot=(0, 160, 0), layer="Solid", components=[
        {"type": "ScrMonument", "Trigger": "HubLife/Monument/Marker"},
        {"type": "CircleCollider", "Radius": 0.33},
        mesh("HubMonument")], children=[obj("Marker", components=[mesh("HubMonumentMark", False)])])
    return {"name": "HubLife", "children": [
        obj("Animals", children=animals), obj("Bushes", children=bushes), slime, mon, wind()]}


def main():
    os.makedirs(MODELS, exist_ok=True)
    for name, build in MODEL_BUILDERS.items():
        content_json.write(os.path.join(MODELS, name + ".json"), build())
    for name, build in ANIMATIONS_OUT.items():
        content_json.write(os.path.join(ANIMATIONS, name + ".json"), build())
    content_json.write(TEMPLATE, layout())
    print("ScrWorld.Animals:", ", ".join('"World/Life/Animals/%s"' % a[0] for a in ANIMALS))


if __name__ == "__main__":
    main()
