#!/usr/bin/env python3
"""Writes the home, its upgrade panel and the shop: the twelve vehicle models (content/models/vehicles), the
manor (the home's top level), the dust of each expansion, the home's node in templates/Hub.json, the
templates HomeUpgrade and ShopMenu, and
the shop's sprites (tabs, icons, the item stage).

The numbers that place the panels' controls live here once, so the timelines in tests/fixtures/timelines can
be checked against them (see BUTTONS at the end, printed with --buttons).

    tools/make_shop.py            # rewrite the content
    tools/make_shop.py --buttons  # where each control's centre lies on the 720 x 1280 screen
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import content_json  # noqa: E402
import content_parts  # noqa: E402
from content_parts import box, mesh, part, rbox, sphere  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'content'))

CHARACTERS = 36
VEHICLES = 12
# The home's price list: its length is the top level, so the buildings run from level 0 to len(HOME_PRICES).
HOME_PRICES = [150, 400, 900, 1800, 3500]


# ---- Model parts -------------------------------------------------------------------------------------------

def cyl(radius, height, pos, color, top=None, seg=10, rot=None, **kw):
    return content_parts.cyl(radius, height, pos, color, top, seg, rot, **kw)


TYRE = '#2b2b33'
RIM = '#d8dce6'
GLASS = '#7fc4f0'
GLASS_TOP = '#c8ecff'
LAMP = '#fff3b0'


def wheel(x, z, r, w, rim=RIM, y=None):
    """A chunky tyre across the x axis with a bright hub cap on its outer side."""
    y = r if y is None else y
    side = 1 if x >= 0 else -1
    return [cyl(r, w, [x, y, z], TYRE, rot=[0, 0, 90], seg=10, bevel=r * 0.2, bevelSegments=1),
            cyl(r * 0.5, 0.02, [x + side * w / 2, y, z], rim, rot=[0, 0, 90], seg=8)]


def wheels(half_track, front, back, r, w, rim=RIM):
    out = []
    for x in (-half_track, half_track):
        for z in (front, back):
            out += wheel(x, z, r, w, rim)
    return out


def lamps(half, y, z, r=0.045):
    return [sphere(r, [x, y, z], LAMP, seg=8, rings=4, emissive='#504010') for x in (-half, half)]


def vehicle(name, parts, comment):
    return {'comment': comment, 'parts': parts, 'outline': {'width': 0.012, 'color': '#232030'}}


def scooter():
    body, top = '#4fc3c9', '#8fe6ea'
    parts = wheel(0, 0.3, 0.12, 0.08) + wheel(0, -0.32, 0.12, 0.08)
    parts += [rbox([0.22, 0.08, 0.62], [0, 0.18, -0.02], body, top, radius=0.04),
              rbox([0.26, 0.22, 0.3], [0, 0.28, -0.24], body, top, radius=0.1),
              rbox([0.2, 0.06, 0.26], [0, 0.42, -0.24], '#3a3040', '#5a4a60', radius=0.03),
              cyl(0.025, 0.42, [0, 0.4, 0.3], '#c0c4cc', rot=[-18, 0, 0], seg=6),
              rbox([0.36, 0.04, 0.04], [0, 0.6, 0.36], '#3a3040', radius=0.015),
              rbox([0.2, 0.14, 0.06], [0, 0.36, 0.34], body, top, radius=0.04),
              sphere(0.05, [0, 0.44, 0.38], LAMP, emissive='#504010')]
    return vehicle('scooter', parts, 'Vehicle 0, scooter: a teal step-through with a tan seat.')


def kart():
    body, top = '#e8453c', '#ff7a6a'
    parts = wheels(0.26, 0.26, -0.26, 0.1, 0.1)
    parts += [rbox([0.44, 0.08, 0.8], [0, 0.12, 0], '#30303a', radius=0.03),
              rbox([0.36, 0.12, 0.3], [0, 0.2, 0.28], body, top, radius=0.06),
              rbox([0.3, 0.24, 0.06], [0, 0.3, -0.12], body, top, radius=0.04),
              rbox([0.26, 0.06, 0.22], [0, 0.2, -0.02], '#3a3040', radius=0.03),
              part('torus', radius=0.08, tube=0.018, segments=12, sides=4, position=[0, 0.3, 0.14],
                   rotation=[60, 0, 0], color='#30303a'),
              rbox([0.5, 0.04, 0.1], [0, 0.2, -0.4], body, top, radius=0.02),
              cyl(0.03, 0.1, [0.1, 0.18, -0.42], '#a0a4ac', rot=[90, 0, 0], seg=6)]
    return vehicle('kart', parts, 'Vehicle 1, go-kart: a low red racer with a bare frame and a bumper.')


def buggy():
    body, top = '#f2a33a', '#ffd27a'
    parts = wheels(0.3, 0.3, -0.28, 0.15, 0.12)
    parts += [rbox([0.48, 0.16, 0.74], [0, 0.26, 0], body, top, radius=0.07),
              rbox([0.4, 0.08, 0.3], [0, 0.38, -0.08], '#3a3040', radius=0.03)]
    # A roll cage of four bars.
    for x in (-0.2, 0.2):
        parts.append(cyl(0.02, 0.34, [x, 0.5, 0.1], '#40404a', seg=6, rot=[15, 0, 0]))
        parts.append(cyl(0.02, 0.34, [x, 0.5, -0.26], '#40404a', seg=6, rot=[-15, 0, 0]))
    parts += [rbox([0.44, 0.03, 0.42], [0, 0.67, -0.08], '#40404a', radius=0.015)]
    parts += lamps(0.14, 0.36, 0.38)
    return vehicle('buggy', parts, 'Vehicle 2, dune buggy: orange tub, fat tyres and a roll cage.')


def tractor():
    body, top = '#3f9a3a', '#6fd060'
    parts = wheel(-0.28, -0.2, 0.24, 0.14, '#f6c640') + wheel(0.28, -0.2, 0.24, 0.14, '#f6c640')
    parts += wheel(-0.24, 0.3, 0.13, 0.1, '#f6c640') + wheel(0.24, 0.3, 0.13, 0.1, '#f6c640')
    parts += [rbox([0.32, 0.22, 0.5], [0, 0.3, 0.18], body, top, radius=0.06),
              rbox([0.42, 0.36, 0.32], [0, 0.44, -0.2], body, top, radius=0.05),
              rbox([0.38, 0.22, 0.28], [0, 0.72, -0.2], GLASS, GLASS_TOP, radius=0.04),
              rbox([0.46, 0.05, 0.36], [0, 0.85, -0.2], '#f6f0e2', radius=0.02),
              cyl(0.035, 0.3, [0.1, 0.52, 0.3], '#50505a', seg=6),
              rbox([0.26, 0.1, 0.06], [0, 0.26, 0.44], '#30303a', radius=0.02)]
    parts += lamps(0.1, 0.38, 0.43, 0.035)
    return vehicle('tractor', parts, 'Vehicle 3, tractor: green, big yellow-rimmed back wheels, a cab.')


def jeep():
    body, top = '#6b7d3a', '#98ab5a'
    parts = wheels(0.3, 0.28, -0.28, 0.14, 0.11, '#a0a4ac')
    parts += [rbox([0.54, 0.22, 0.84], [0, 0.3, 0], body, top, radius=0.05),
              rbox([0.5, 0.2, 0.4], [0, 0.5, -0.12], body, top, radius=0.04),
              rbox([0.46, 0.16, 0.03], [0, 0.52, 0.09], GLASS, GLASS_TOP, radius=0.01),
              rbox([0.56, 0.05, 0.46], [0, 0.62, -0.12], '#4a5a28', radius=0.02),
              cyl(0.12, 0.08, [0, 0.34, -0.46], TYRE, rot=[90, 0, 0], seg=12),
              rbox([0.4, 0.08, 0.05], [0, 0.26, 0.43], '#30303a', radius=0.02)]
    parts += lamps(0.18, 0.36, 0.43)
    return vehicle('jeep', parts, 'Vehicle 4, jeep: olive, boxy, a spare wheel on the back.')


def hover():
    body, top = '#b36ae2', '#dca8ff'
    parts = [cyl(0.34, 0.1, [0, 0.14, 0], '#40365a', seg=16, bevel=0.04),
             cyl(0.3, 0.03, [0, 0.09, 0], '#6af0ff', seg=16, emissive='#2a8aa0'),
             rbox([0.5, 0.16, 0.78], [0, 0.26, 0], body, top, radius=0.08),
             sphere(0.2, [0, 0.38, -0.02], GLASS, seg=12, rings=6, scale=[1, 0.7, 1.3]),
             rbox([0.16, 0.06, 0.2], [0.3, 0.3, -0.26], body, top, radius=0.03, rot=[0, 0, -20]),
             rbox([0.16, 0.06, 0.2], [-0.3, 0.3, -0.26], body, top, radius=0.03, rot=[0, 0, 20])]
    parts += lamps(0.16, 0.28, 0.39)
    return vehicle('hover', parts, 'Vehicle 5, hover car: a purple pod over a glowing ring, no wheels.')


def pickup():
    body, top = '#3a6fd0', '#6a9af0'
    parts = wheels(0.29, 0.3, -0.3, 0.13, 0.1)
    parts += [rbox([0.52, 0.18, 0.92], [0, 0.28, 0], body, top, radius=0.05),
              rbox([0.48, 0.2, 0.34], [0, 0.46, 0.08], body, top, radius=0.05),
              rbox([0.44, 0.14, 0.03], [0, 0.48, 0.25], GLASS, GLASS_TOP, radius=0.01),
              rbox([0.44, 0.1, 0.34], [0, 0.4, -0.28], '#2a4a90', radius=0.02),
              rbox([0.1, 0.08, 0.1], [0.08, 0.48, -0.28], '#c98a45', radius=0.02),
              rbox([0.12, 0.1, 0.12], [-0.1, 0.49, -0.3], '#e6c070', radius=0.02)]
    parts += lamps(0.18, 0.32, 0.47)
    return vehicle('pickup', parts, 'Vehicle 6, pickup truck: blue, with two crates in the bed.')


def van():
    body, top = '#f5f0e6', '#ffffff'
    parts = wheels(0.28, 0.3, -0.3, 0.12, 0.1)
    parts += [rbox([0.54, 0.5, 0.9], [0, 0.42, 0], body, top, radius=0.08),
              rbox([0.56, 0.1, 0.92], [0, 0.3, 0], '#f2a0c0', radius=0.03),
              rbox([0.48, 0.18, 0.03], [0, 0.52, 0.45], GLASS, GLASS_TOP, radius=0.02),
              rbox([0.03, 0.2, 0.36], [0.28, 0.5, -0.08], '#6a4a3a', radius=0.02),
              part('cone', radius=0.1, height=0.2, segments=10, position=[0, 0.7, -0.1],
                   rotation=[180, 0, 0], color='#d8a860'),
              sphere(0.11, [0, 0.76, -0.1], '#ffb0d0', seg=10, rings=6),
              sphere(0.05, [0.02, 0.86, -0.1], '#e8404a', seg=8, rings=4)]
    parts += lamps(0.18, 0.36, 0.46)
    return vehicle('van', parts, 'Vehicle 7, ice-cream van: cream and pink, a cone on the roof.')


def tuktuk():
    body, top = '#f6c640', '#ffe27a'
    parts = wheel(0, 0.32, 0.11, 0.09) + wheel(-0.24, -0.22, 0.11, 0.09) + wheel(0.24, -0.22, 0.11, 0.09)
    parts += [rbox([0.5, 0.2, 0.5], [0, 0.28, -0.14], body, top, radius=0.06),
              rbox([0.24, 0.16, 0.34], [0, 0.26, 0.22], body, top, radius=0.06),
              rbox([0.56, 0.04, 0.74], [0, 0.76, -0.02], '#2a8a5a', '#40b07a', radius=0.03),
              cyl(0.02, 0.4, [0.22, 0.56, 0.3], '#40404a', seg=6),
              cyl(0.02, 0.4, [-0.22, 0.56, 0.3], '#40404a', seg=6),
              cyl(0.02, 0.4, [0.22, 0.56, -0.36], '#40404a', seg=6),
              cyl(0.02, 0.4, [-0.22, 0.56, -0.36], '#40404a', seg=6),
              rbox([0.4, 0.08, 0.24], [0, 0.42, -0.2], '#3a3040', radius=0.03),
              sphere(0.05, [0, 0.38, 0.4], LAMP, emissive='#504010')]
    return vehicle('tuktuk', parts, 'Vehicle 8, tuk-tuk: yellow three-wheeler under a green canopy.')


def racer():
    body, top = '#e8e8f0', '#ffffff'
    stripe = '#e8453c'
    parts = wheels(0.3, 0.34, -0.3, 0.11, 0.12)
    parts += [rbox([0.4, 0.12, 1.0], [0, 0.18, 0], body, top, radius=0.05),
              part('wedge', size=[0.36, 0.1, 0.34], position=[0, 0.27, 0.3], color=body, colorTop=top),
              rbox([0.08, 0.02, 1.0], [0, 0.25, 0], stripe, radius=0.005),
              sphere(0.11, [0, 0.3, -0.06], '#30303a', seg=10, rings=5),
              rbox([0.6, 0.03, 0.14], [0, 0.42, -0.46], stripe, radius=0.01),
              rbox([0.04, 0.16, 0.06], [0.2, 0.34, -0.46], '#30303a', radius=0.01),
              rbox([0.04, 0.16, 0.06], [-0.2, 0.34, -0.46], '#30303a', radius=0.01),
              rbox([0.6, 0.03, 0.12], [0, 0.12, 0.5], stripe, radius=0.01)]
    return vehicle('racer', parts, 'Vehicle 9, racing car: white with a red stripe, wings front and back.')


def monster():
    body, top = '#2aa86a', '#5ad89a'
    parts = wheels(0.34, 0.3, -0.3, 0.24, 0.2, '#e8453c')
    parts += [rbox([0.46, 0.2, 0.5], [0, 0.44, 0], '#30303a', radius=0.03),
              rbox([0.56, 0.22, 0.86], [0, 0.6, 0], body, top, radius=0.07),
              rbox([0.46, 0.2, 0.36], [0, 0.8, -0.06], body, top, radius=0.06),
              rbox([0.42, 0.14, 0.03], [0, 0.82, 0.12], GLASS, GLASS_TOP, radius=0.01)]
    for x in (-0.14, 0.14):
        parts.append(sphere(0.06, [x, 0.95, 0.05], '#ffffff', seg=8, rings=4))
        parts.append(sphere(0.03, [x, 0.96, 0.1], '#222222', seg=6, rings=3))
    parts += lamps(0.2, 0.64, 0.44)
    return vehicle('monster', parts, 'Vehicle 10, monster truck: green, huge red-rimmed wheels, googly eyes.')


def rocket():
    body, top = '#e6503c', '#ff8a6a'
    parts = [sphere(0.3, [0, 0.36, 0], body, seg=14, rings=8, scale=[0.8, 0.8, 1.6]),
             part('cone', radius=0.2, height=0.3, segments=12, position=[0, 0.36, 0.55], rotation=[90, 0, 0],
                  color='#f6f0e2'),
             sphere(0.14, [0, 0.5, 0.1], GLASS, seg=10, rings=5, scale=[1, 0.8, 1.3]),
             cyl(0.12, 0.12, [0, 0.36, -0.5], '#50505a', rot=[90, 0, 0], seg=12),
             cyl(0.09, 0.04, [0, 0.36, -0.57], '#ffb030', rot=[90, 0, 0], seg=12, emissive='#a04000')]
    for ang in (0, 120, 240):
        a = math.radians(ang)
        parts.append(rbox([0.04, 0.26, 0.26], [0.28 * math.sin(a), 0.36 + 0.28 * math.cos(a), -0.34], '#f6c640',
                          radius=0.02, rot=[0, 0, -ang]))
    parts += [cyl(0.05, 0.05, [x, 0.05, z], '#40404a', seg=8) for x in (-0.16, 0.16) for z in (-0.3, 0.3)]
    return vehicle('rocket', parts, 'Vehicle 11, rocket car: a red rocket on little feet, fins and a flame.')


VEHICLE_BUILDERS = [scooter, kart, buggy, tractor, jeep, hover, pickup, van, tuktuk, racer, monster, rocket]


def manor():
    """Home level 5: a two-storey manor with two wings, columns at the door, towers and a gold flag."""
    walls, roof, roof_top = '#fbf3e4', '#2f5ea8', '#5a88d0'
    w, d, h = 2.0, 1.35, 1.35
    parts = [rbox([3.4, 0.1, d + 0.35], [0, 0.05, 0], '#9a968c', '#c4bfb2', radius=0.03),
             rbox([w, h, d], [0, 0.1 + h / 2, 0], walls, radius=0.03),
             box([w + 0.02, 0.08, d + 0.02], [0, 0.14, 0], '#a89f8e'),
             box([w + 0.04, 0.06, d + 0.04], [0, 0.1 + h / 2, 0], '#e6d8bc')]
    half = w / 2 + 0.12
    for side in (1, -1):
        parts.append(part('wedge', size=[d + 0.24, 0.6, half], position=[side * half / 2, 0.1 + h + 0.3, 0],
                          rotation=[0, side * 90, 0], color=roof, colorTop=roof_top))
        # Wings, lower, with their own hipped roofs.
        x = side * (w / 2 + 0.32)
        parts.append(rbox([0.7, 0.8, 1.1], [x, 0.5, 0.05], walls, radius=0.03))
        parts.append(part('cone', radius=0.55, height=0.4, segments=4, position=[x, 0.9, 0.05],
                          rotation=[0, 45, 0], color=roof, colorTop=roof_top))
        for wy in (0.5,):
            parts.append(box([0.28, 0.26, 0.03], [x, wy, 0.61], '#f6f0e2'))
            parts.append(box([0.22, 0.2, 0.035], [x, wy, 0.615], '#5a8ed0', '#a9d6ff', emissive='#1a2a40'))
        # Corner towers.
        tx = side * (w / 2 + 0.72)
        parts.append(cyl(0.22, 1.5, [tx, 0.85, 0.35], walls, seg=10))
        parts.append(part('cone', radius=0.3, height=0.5, segments=10, position=[tx, 1.85, 0.35], color=roof,
                          colorTop=roof_top))
    parts.append(box([0.08, 0.08, d + 0.28], [0, 0.1 + h + 0.6, 0], '#23406e', rot=[0, 0, 45]))
    front = d / 2 + 0.02
    for fx in (-0.6, -0.2, 0.2, 0.6):
        for fy in (0.5, 1.1):
            if abs(fx) < 0.3 and fy < 1:
                continue
            parts.append(box([0.26, 0.3, 0.03], [fx, fy, front], '#f6f0e2'))
            parts.append(box([0.2, 0.24, 0.035], [fx, fy, front + 0.004], '#5a8ed0', '#a9d6ff', emissive='#1a2a40'))
    # The door under a portico on four columns, and steps.
    parts += [rbox([0.42, 0.6, 0.05], [0, 0.4, front], '#7a4428', '#a86a3d', radius=0.02),
              sphere(0.025, [0.12, 0.4, front + 0.04], '#f0c24a', seg=6, rings=3),
              rbox([0.9, 0.08, 0.45], [0, 0.86, front + 0.22], walls, radius=0.02),
              part('wedge', size=[0.9, 0.22, 0.45], position=[0, 1.0, front + 0.22], rotation=[0, 0, 0],
                   color=roof, colorTop=roof_top),
              rbox([0.9, 0.05, 0.5], [0, 0.12, front + 0.22], '#d8d0c0', radius=0.02)]
    for cx in (-0.38, -0.13, 0.13, 0.38):
        parts.append(cyl(0.04, 0.72, [cx, 0.5, front + 0.38], '#ffffff', seg=8))
    parts += [cyl(0.015, 0.4, [0, 0.1 + h + 0.8, 0], '#5a4a3a', seg=4),
              box([0.24, 0.14, 0.02], [0.12, 0.1 + h + 0.92, 0], '#ffcc33', emissive='#403000')]
    # Hedges either side of the steps.
    for side in (1, -1):
        parts.append(rbox([0.5, 0.2, 0.18], [side * 0.75, 0.2, front + 0.3], '#3f8a3a', '#6abf55', radius=0.08))
    return {'comment': 'Home, level 5, the manor: faces +z with its door at the front.', 'parts': parts,
            'outline': {'width': 0.015, 'color': '#3a2a20'}}


def dust_chip():
    return {'comment': 'A fleck of building dust thrown up when the home grows.',
            'parts': [rbox([0.06, 0.04, 0.05], [0, 0, 0], '#c8b89a', '#e8dcc4', radius=0.012)]}


def sparkle():
    return {'comment': 'A golden star fleck that the last expansions throw up.',
            'parts': [part('cone', radius=0.04, height=0.05, segments=4, position=[0, 0, 0], color='#ffd84a',
                           emissive='#806000'),
                      part('cone', radius=0.04, height=0.05, segments=4, position=[0, 0, 0], rotation=[180, 0, 0],
                           color='#ffd84a', emissive='#806000')]}


# ---- Objects ----------------------------------------------------------------------------------------------

def r4(v):
    return content_parts.r4(v, floats=True)


def obj(name, pos=None, *args, **kw):
    """Here an object given no position leaves it out, and every number is written as a float."""
    return content_parts.obj(name, pos, *args, floats=True, **kw)


# Each expansion's dust: the colour of what is being built, growing with the home. Every effect plays once
# and switches its own object off when its last particle is gone; that ends the construction.
DUSTS = [
    ('wood', '#d8b07a', '#f2d6a8', 'DustChip', 0.9, 18),
    ('plaster', '#e8dcc4', '#fff6e4', 'DustChip', 1.0, 22),
    ('brick', '#d88a6a', '#f6c0a0', 'DustChip', 1.1, 26),
    ('stone', '#c8ccd8', '#eef0f6', 'DustChip', 1.2, 30),
    ('marble', '#fff0c0', '#ffffff', 'Sparkle', 1.4, 36),
]


def dust(level, kind, color, light, chip, radius, count):
    puff = {'type': 'ParticleEmitter', 'MaxParticles': count * 2 + 16, 'PlayOnAwake': True, 'Loop': False,
            'Duration': 1.2, 'Rate': 14, 'Burst': count * 2, 'Lifetime': [1.0, 1.7], 'Speed': [0.6, 1.4],
            'Size': [0.5, 0.9], 'EndSize': 2.0, 'StartColor': [*hex_rgb(light), 1.0],
            'EndColor': [*hex_rgb(color), 0], 'Gravity': -0.4, 'Drag': 1.6, 'Shape': 'Hemisphere',
            'Radius': radius, 'Blend': 'Alpha', 'StopAction': 'Disable'}
    chips = {'type': 'ParticleEmitter', 'MaxParticles': 16, 'PlayOnAwake': True, 'Loop': False, 'Duration': 0.6,
             'Rate': 10, 'Burst': 10, 'Lifetime': [0.6, 1.0], 'Speed': [1.8, 3.0], 'Size': [0.8, 1.3],
             'EndSize': 0.6, 'StartColor': [1, 1, 1, 1], 'EndColor': [1, 1, 1, 1], 'Gravity': 6, 'Drag': 0.2,
             'Shape': 'Cone', 'ConeAngle': 40, 'Radius': radius * 0.6, 'Spin': 360, 'Model': chip}
    return obj(f'Dust{level}', (0, 0.2, 0), active=False,
               components=[puff], children=[obj('Flecks', (0, 0.3, 0), components=[chips])])


def hex_rgb(h):
    h = h.lstrip('#')
    return [round(int(h[i:i + 2], 16) / 255, 3) for i in (0, 2, 4)]


# The home: buildings for levels 0..5 from the hub's generator (0..4) and this one (5). Each level carries its
# own footprint, so only the shown building stops the player.
HOME_FOOTPRINTS = [((1.5, 1.2), (0, 0, 0)), ((1.7, 1.3), (0, 0, 0)), ((1.8, 1.4), (0, 0, 0)),
                   ((2.6, 1.5), (0.35, 0, 0)), ((3.0, 1.5), (0.17, 0, 0)), ((3.5, 1.6), (0, 0, 0))]
# Where the vehicle parks: left of the home, a little in front of it, turned towards the path.
PARKING = (-2.35, 0, -0.55)


def home(position=(0, 0, 0), path='Home'):
    """The home as it stands in the hub; `path` is its path in the document that holds it."""
    levels = [obj(f'Level{lv}', rot=(0, 180, 0), active=(lv == 0), layer='Solid',
                  components=[mesh(f'HubHomeLevel{lv}'),
                              {'type': 'BoxCollider', 'Size': [HOME_FOOTPRINTS[lv][0][0], 1,
                                                               HOME_FOOTPRINTS[lv][0][1]],
                               'Center': r4(HOME_FOOTPRINTS[lv][1])}])
              for lv in range(len(HOME_PRICES) + 1)]
    dusts = [dust(i, *d) for i, d in enumerate(DUSTS)]
    vehicles = [obj(f'Vehicle{i:02d}', active=False, layer='Solid', scale=(1.3, 1.3, 1.3),
                    components=[mesh(f'Vehicle{i:02d}'), {'type': 'BoxCollider', 'Size': [0.6, 1, 0.9]}])
                for i in range(VEHICLES)]
    entrance = obj('Entrance', (0, 0, -1.2), tag='Entrance', layer='Trigger',
                   components=[{'type': 'ScrEntrance', 'GameStateIndex': 'HomeUpgrade'},
                               {'type': 'CircleCollider', 'IsTrigger': True, 'Radius': 0.36},
                               mesh('HubEntranceMark', False)])
    return obj('Home', position, components=[{
        'type': 'ScrHome',
        'Buildings': [f'{path}/Level{lv}' for lv in range(len(levels))],
        'DustParticles': [f'{path}/Dust/Dust{i}' for i in range(len(dusts))],
        'Vehicles': [f'{path}/Parking/Vehicle{i:02d}' for i in range(VEHICLES)],
    }], children=levels + [obj('Dust', children=dusts),
                           obj('Parking', PARKING, rot=(0, 150, 0), children=vehicles), entrance])


# ---- UI ---------------------------------------------------------------------------------------------------

def rect(amin, amax, pos=(0, 0), size=(0, 0), pivot=(0.5, 0.5)):
    return {'type': 'UiRect', 'AnchorMin': list(amin), 'AnchorMax': list(amax), 'Pivot': list(pivot),
            'AnchoredPosition': r4(pos), 'SizeDelta': r4(size)}


def image(sprite=None, color=None, sliced=False, block=False, hides=False):
    """hides: the image's middle is opaque, so the scene behind it need not be drawn."""
    c = {'type': 'UiImage'}
    if sprite:
        c['Sprite'] = sprite
    if color:
        c['Color'] = color
    if sliced:
        c['Type'] = 'Sliced'
    if block:
        c['BlockPointer'] = True
    if hides:
        c['HidesScene'] = True
    return c


def text(t, size=36, color=(1, 1, 1, 1), bold=True, outline=3, align='MiddleCenter', shadow=True):
    c = {'type': 'UiText', 'Text': t, 'FontSize': size, 'Color': list(color), 'Alignment': align, 'Bold': bold,
         'Outline': outline, 'Wrap': False}
    if shadow:
        c['ShadowOffset'] = [0, -3]
    return c


def button(target, op, argument=None, main=False, cancel=False):
    # main: key and pad focus starts on it; cancel: Escape (or the pad's B) presses it.
    c = {'type': 'UiButton', 'Target': target, 'Operation': op}
    if argument is not None:
        c['Argument'] = argument
    if main:
        c['Main'] = True
    if cancel:
        c['Cancel'] = True
    return c


def centred(name, pos, size, comps, children=None, active=None):
    o = obj(name, components=[rect((0.5, 0.5), (0.5, 0.5), pos, size)] + comps, children=children)
    if active is not None:
        o['active'] = active
    return o


def label(name, t, pos, extent, **kw):
    return centred(name, pos, extent, [text(t, **kw)])


def icon(name, sprite, pos, size):
    return centred(name, pos, (size, size), [image(sprite)])


BUTTONS = {}


def note(key, parent_centre, pos):
    """Records a control's centre on the 720 x 1280 screen (parents centred, no scale)."""
    BUTTONS[key] = (parent_centre[0] + pos[0], parent_centre[1] + pos[1])


# The shop panel, centred a little below the middle so the HUD's top row stays clear of its title.
SHOP_PANEL = (660, 1080)
SHOP_CENTRE = (360, 640 - 40)
STAGE = (600, 560)
STAGE_POS = (0, 40)
TAB_Y = 380
CONTROL_Y = -400


def carousel(name, items, world_y, spacing, scale_max, scale_min, default_rot, spin, camera):
    cam_pos, cam_rot, fov = camera
    row = [dict(item, name=f'Item{i:02d}') for i, item in enumerate(items)]
    return obj(name, (0, world_y, 0), active=False, components=[{
        'type': 'ScrItemsList',
        'Items': [f'ShopMenu/{name}/List/Item{i:02d}' for i in range(len(items))],
        'List': f'ShopMenu/{name}/List', 'View': f'ShopMenu/{name}/View', 'Spacing': spacing,
        'MaxSpeed': 0.6, 'Dampening': 0.02, 'DefaultRotation': default_rot, 'RotationSpeed': spin,
        'ScaleSpeed': 0.125, 'ScaleMax': scale_max, 'ScaleMin': scale_min}], children=[
        obj('View', cam_pos, rot=cam_rot, components=[{
            'type': 'Camera', 'FieldOfView': fov, 'NearClip': 0.5, 'FarClip': 12,
            'Background': [0, 0, 0, 0], 'Layers': ['UI']}]),
        obj('List', children=row)])


def character_item(i):
    parts = [('Body', (0, 0.14, 0)), ('Head', (0, 0.2, 0)), ('ArmLeft', (-0.155, 0.17, 0)),
             ('ArmRight', (0.155, 0.17, 0)), ('LegLeft', (-0.065, 0, 0)), ('LegRight', (0.065, 0, 0))]
    body = obj('Body', parts[0][1], layer='UI', components=[mesh(f'Char{i:02d}Body')],
               children=[obj(n, p, layer='UI', components=[mesh(f'Char{i:02d}{n}')]) for n, p in parts[1:]])
    return obj('Item', layer='UI', children=[body])


def vehicle_item(i):
    return obj('Item', layer='UI', children=[obj('Model', (0, 0, -0.05), layer='UI',
                                                 components=[mesh(f'Vehicle{i:02d}')])])


def page(name, stage_sprite, view, hint, active):
    return obj(name, components=[rect((0, 0), (1, 1))], active=active, children=[
        centred('Stage', STAGE_POS, STAGE, [image(stage_sprite, sliced=True)], children=[
            obj('View', components=[rect((0, 0), (1, 1), (0, 0), (-16, -16)),
                                    {'type': 'UiViewport', 'Camera': view}])]),
        label('Hint', hint, (0, STAGE_POS[1] - STAGE[1] / 2 - 34), (560, 40), size=28, outline=0,
              color=(0.36, 0.3, 0.46, 1), shadow=False, bold=False)])


def shop_menu():
    chars = [character_item(i) for i in range(CHARACTERS)]
    cars = [vehicle_item(i) for i in range(VEHICLES)]
    tabs = []
    tab_icons = [('IconPerson', 'Heroes'), ('IconCar', 'Rides'), ('IconStar', 'More')]
    for i, (ic, name) in enumerate(tab_icons):
        x = (i - 1) * 206
        note(f'tab{i}', SHOP_CENTRE, (x, TAB_Y))
        tabs.append(centred(f'Tab{i}', (x, TAB_Y), (196, 118), [image('TabOff', sliced=True),
                                                                 button('ShopMenu', 'ButtonTabs', i)],
                            children=[icon('Icon', ic, (0, 16), 58),
                                      label('Label', name, (0, -34), (180, 36), size=28, outline=3)]))
    pages = [page('PageCharacters', 'ShopStage', 'ShopMenu/CharacterList/View', 'Drag to see every hero', True),
             page('PageVehicles', 'ShopStage', 'ShopMenu/VehicleList/View', 'Drag to see every ride', False),
             obj('PageMisc', components=[rect((0, 0), (1, 1))], active=False, children=[
                 centred('Stage', STAGE_POS, STAGE, [image('ShopStage', sliced=True)], children=[
                     icon('Lock', 'IconLock', (0, 70), 120),
                     label('Soon', 'Coming soon', (0, -40), (520, 60), size=44),
                     label('More', 'Hats, trails and more\nare on their way', (0, -120), (520, 90), size=28,
                           outline=0, color=(0.36, 0.3, 0.46, 1), shadow=False, bold=False)])])]
    note('buy', SHOP_CENTRE, (0, CONTROL_Y))
    note('select', SHOP_CENTRE, (0, CONTROL_Y))
    note('close', SHOP_CENTRE, (SHOP_PANEL[0] / 2 - 62, SHOP_PANEL[1] / 2 - 62))
    note('stage', SHOP_CENTRE, STAGE_POS)
    controls = [
        centred('ChosenInfo', (0, CONTROL_Y), (340, 104), [image('ShopChosen', sliced=True)], active=False,
                children=[label('Text', 'In use', (0, 2), (300, 60), size=40, color=(1, 1, 1, 1))]),
        centred('SelectButton', (0, CONTROL_Y), (340, 112), [image('ButtonBlue', sliced=True),
                                                            button('ShopMenu', 'ButtonSelect')], active=False,
                children=[label('Text', 'Select', (0, 8), (300, 60), size=42)]),
        centred('BuyButton', (0, CONTROL_Y), (340, 112), [image('ButtonGreen', sliced=True),
                                                         button('ShopMenu', 'ButtonBuy', main=True)], active=False,
                children=[label('Price', '0', (56, 8), (190, 60), size=44, align='MiddleLeft'),
                          icon('Coin', 'IconCoin', (-76, 8), 60)]),
        centred('LockedInfo', (0, CONTROL_Y), (340, 104), [image('PanelDark', sliced=True)], active=False,
                children=[label('Text', 'Locked', (0, 2), (300, 60), size=40)]),
    ]
    panel = obj('Panel', components=[rect((0.5, 0.5), (0.5, 0.5), (0, SHOP_CENTRE[1] - 640), SHOP_PANEL),
                                     image('Panel', sliced=True, hides=True)], children=[
        label('Title', 'SHOP', (0, SHOP_PANEL[1] / 2 - 64), (300, 70), size=54, color=(1, 0.84, 0.3, 1),
              outline=5),
        centred('Credit', (-190, SHOP_PANEL[1] / 2 - 64), (220, 76), [image('PanelDark', sliced=True)],
                children=[icon('Icon', 'IconCoin', (-66, 0), 54),
                          centred('Text', (26, 2), (140, 60), [text('0', size=36, align='MiddleLeft')])]),
        centred('Close', (SHOP_PANEL[0] / 2 - 62, SHOP_PANEL[1] / 2 - 62), (104, 112),
                [image('ButtonRed', sliced=True), button('ShopMenu', 'ButtonClose', cancel=True)],
                children=[label('Text', 'X', (0, 8), (80, 70), size=48)]),
        obj('Tabs', components=[rect((0, 0), (1, 1))], children=tabs),
        obj('Pages', components=[rect((0, 0), (1, 1))], children=pages),
        # Over the stage and drawn after it, so presses on the models reach the carousel.
        centred('DragArea', STAGE_POS, STAGE, [{'type': 'UiPressArea', 'Target': 'ShopMenu',
                                                'Operation': 'AreaScroll'}]),
    ] + controls)
    root = obj('ShopMenu', components=[
        rect((0, 0), (1, 1)),
        {'type': 'ScrShopMenu',
         'Tabs': [f'ShopMenu/Panel/Tabs/Tab{i}' for i in range(3)], 'TabOn': 'TabOn', 'TabOff': 'TabOff',
         'TabIndex': 'Characters',
         'Pages': ['ShopMenu/Panel/Pages/PageCharacters', 'ShopMenu/Panel/Pages/PageVehicles',
                   'ShopMenu/Panel/Pages/PageMisc'],
         'CharacterList': 'ShopMenu/CharacterList', 'VehicleList': 'ShopMenu/VehicleList',
         'ChosenInfo': 'ShopMenu/Panel/ChosenInfo', 'SelectButton': 'ShopMenu/Panel/SelectButton',
         'BuyButton': 'ShopMenu/Panel/BuyButton', 'LockedInfo': 'ShopMenu/Panel/LockedInfo',
         'CharacterBasePrice': 100, 'CharacterPriceInflation': 0.5, 'CharacterLotCount': 4,
         'VehicleBasePrice': 200, 'VehiclePriceInflation': 1, 'VehicleLotCount': 3,
         'Panel': 'ShopMenu/Panel', 'Background': 'ShopMenu/Backdrop', 'AnimSpeed': 0.08},
        {'type': 'ScrCreditLabel', 'Text': 'ShopMenu/Panel/Credit/Text'}], children=[
        obj('Backdrop', components=[rect((0, 0), (1, 1)), image(color=[0.08, 0.05, 0.16, 0.62], block=True)]),
        panel,
        # The carousels stand far below the island, on the UI layer only their own cameras draw.
        carousel('CharacterList', chars, -40, 1.5, 2.5, 1.3, [0, 180, 0], [0, 1.5, 0],
                 ((0, 1.15, -6.0), (4, 0, 0), 30)),
        carousel('VehicleList', cars, -60, 2.0, 2.0, 1.15, [0, 145, 0], [0, 1.2, 0],
                 ((0, 1.55, -5.6), (12, 0, 0), 30)),
    ])
    return root


HOME_PANEL = (680, 430)


def home_upgrade():
    h = HOME_PANEL[1]
    centre = (360, h / 2)
    note('home_buy', centre, (130, -60))
    note('home_close', centre, (HOME_PANEL[0] / 2 - 62, h / 2 - 62))
    panel = obj('Panel', components=[rect((0.5, 0), (0.5, 0), (0, 0), HOME_PANEL, pivot=(0.5, 0)),
                                     image('Panel', sliced=True, hides=True), ], children=[
        centred('Badge', (-190, 30), (200, 200), [image('ShopStage', sliced=True)],
                children=[icon('House', 'IconHouse', (0, 0), 150)]),
        centred('Info', (90, 48), (330, 110), [text('Expand Home \nLv. 1', size=40, color=(0.25, 0.2, 0.36, 1),
                                                    outline=0, shadow=False)]),
        centred('BuyButton', (130, -60), (320, 112), [image('ButtonGreen', sliced=True),
                                                     button('HomeUpgrade', 'ButtonBuy', main=True)],
                children=[centred('Price', (50, 8), (180, 60), [text('0', size=44, align='MiddleLeft')]),
                          icon('Coin', 'IconCoin', (-76, 8), 60)]),
        centred('Close', (HOME_PANEL[0] / 2 - 62, h / 2 - 62), (104, 112),
                [image('ButtonRed', sliced=True), button('HomeUpgrade', 'ButtonClose', cancel=True)],
                children=[label('Text', 'X', (0, 8), (80, 70), size=48)]),
    ])
    return obj('HomeUpgrade', components=[
        rect((0, 0), (1, 1)),
        {'type': 'ScrHomeUpgrade', 'Panel': 'HomeUpgrade/Panel', 'AnimSpeed': 0.05,
         'PriceText': 'HomeUpgrade/Panel/BuyButton/Price', 'PriceList': HOME_PRICES,
         'BuyButton': 'HomeUpgrade/Panel/BuyButton', 'InfoText': 'HomeUpgrade/Panel/Info'}],
        children=[panel])


# ---- Sprites ----------------------------------------------------------------------------------------------

SHADOW = {'offset': [0, -5], 'blur': 4, 'color': [0.05, 0.03, 0.12, 0.35]}


def sprites():
    out = {}
    out['TabOn'] = {'comment': 'Open shop tab: a warm gold face with a thick outline; slice it.',
                    'size': [96, 110], 'border': [40, 48, 40, 40], 'layers': [
                        {'shape': 'roundrect', 'rect': [6, 10, 90, 104], 'radius': 28, 'color': '#e89a1c',
                         'outline': 6, 'outlineColor': '#5a3208', 'shadow': SHADOW},
                        {'shape': 'roundrect', 'rect': [12, 22, 84, 98], 'radius': 22, 'color': '#ffd45a',
                         'colorBottom': '#f6b432'}]}
    out['TabOff'] = {'comment': 'Closed shop tab: a muted lilac face, so the open one stands out; slice it.',
                     'size': [96, 110], 'border': [40, 48, 40, 40], 'layers': [
                         {'shape': 'roundrect', 'rect': [6, 10, 90, 104], 'radius': 28, 'color': '#6a5a8a',
                          'outline': 6, 'outlineColor': '#2e2a45', 'shadow': SHADOW},
                         {'shape': 'roundrect', 'rect': [12, 22, 84, 98], 'radius': 22, 'color': '#a898c8',
                          'colorBottom': '#8a7aac'}]}
    out['ShopStage'] = {'comment': 'The sunken stage the shop models turn on: a soft sky gradient; slice it.',
                        'size': [96, 96], 'border': [36, 36, 36, 36], 'layers': [
                            {'shape': 'roundrect', 'rect': [4, 4, 92, 92], 'radius': 28, 'color': '#cfe9ff',
                             'colorBottom': '#f6eefc', 'outline': 5, 'outlineColor': '#b8a8d0'}]}
    out['ShopChosen'] = {'comment': 'The in-use note: a flat green pill with no press edge; slice it.',
                         'size': [96, 96], 'border': [40, 40, 40, 40], 'layers': [
                             {'shape': 'roundrect', 'rect': [6, 6, 90, 90], 'radius': 30, 'color': '#4cb85a',
                              'colorBottom': '#3a9a48', 'outline': 6, 'outlineColor': '#1c3b24'}]}
    out['IconPerson'] = {'comment': 'Heroes tab icon: a round-headed figure.', 'size': [64, 64], 'layers': [
        {'shape': 'roundrect', 'rect': [14, 6, 50, 34], 'radius': 13, 'color': '#5ab0f0', 'colorBottom': '#3a80d0',
         'outline': 4, 'outlineColor': '#1e2a50', 'shadow': {'offset': [0, -2], 'blur': 2, 'color': [0, 0, 0, 0.3]}},
        {'shape': 'circle', 'center': [32, 44], 'radius': 14, 'color': '#ffe0c0', 'colorBottom': '#f0c090',
         'outline': 4, 'outlineColor': '#1e2a50'},
        {'shape': 'circle', 'center': [27, 45], 'radius': 2.2, 'color': '#1e2a50'},
        {'shape': 'circle', 'center': [37, 45], 'radius': 2.2, 'color': '#1e2a50'}]}
    out['IconCar'] = {'comment': 'Rides tab icon: a chunky little car from the side.', 'size': [64, 64], 'layers': [
        {'shape': 'polygon', 'points': [[6, 16], [58, 16], [58, 30], [46, 32], [38, 46], [20, 46], [12, 32], [6, 30]],
         'round': 4, 'color': '#f25a4a', 'colorBottom': '#c8382c', 'outline': 4, 'outlineColor': '#3a1418',
         'shadow': {'offset': [0, -2], 'blur': 2, 'color': [0, 0, 0, 0.3]}},
        {'shape': 'polygon', 'points': [[22, 33], [30, 33], [30, 42], [24, 42]], 'color': '#c8ecff'},
        {'shape': 'polygon', 'points': [[34, 33], [43, 33], [37, 42], [34, 42]], 'color': '#c8ecff'},
        {'shape': 'circle', 'center': [18, 16], 'radius': 8, 'color': '#2b2b33', 'outline': 3,
         'outlineColor': '#101014'},
        {'shape': 'circle', 'center': [46, 16], 'radius': 8, 'color': '#2b2b33', 'outline': 3,
         'outlineColor': '#101014'},
        {'shape': 'circle', 'center': [18, 16], 'radius': 3, 'color': '#d8dce6'},
        {'shape': 'circle', 'center': [46, 16], 'radius': 3, 'color': '#d8dce6'}]}
    return out


def main():
    models = os.path.join(ROOT, 'models', 'vehicles')
    os.makedirs(models, exist_ok=True)
    for i, build in enumerate(VEHICLE_BUILDERS):
        content_json.write(os.path.join(models, f'Vehicle{i:02d}.json'), build())
    content_json.write(os.path.join(ROOT, 'models', 'hub', 'HubHomeLevel5.json'), manor())
    content_json.write(os.path.join(ROOT, 'models', 'fx', 'DustChip.json'), dust_chip())
    content_json.write(os.path.join(ROOT, 'models', 'fx', 'Sparkle.json'), sparkle())
    # The home lives inside the hub's layout (a template cannot hold another's copy while both load), in the
    # place the hub's generator (tests/fixtures/hub_art/make_hub.py) gives it; only its node is rewritten.
    hub_path = os.path.join(ROOT, 'templates', 'Hub.json')
    with open(hub_path) as f:
        hub = json.load(f)
    for i, child in enumerate(hub['children']):
        if child['name'] == 'Home':
            hub['children'][i] = home(child.get('position', (0, 0, 0)), 'Hub/Home')
    with open(hub_path, 'w') as f:
        json.dump(hub, f, indent=1)
        f.write('\n')
    content_json.write(os.path.join(ROOT, 'templates', 'HomeUpgrade.json'), home_upgrade())
    content_json.write(os.path.join(ROOT, 'templates', 'ShopMenu.json'), shop_menu())
    for name, s in sprites().items():
        content_json.write(os.path.join(ROOT, 'sprites', f'{name}.json'), s)


if __name__ == '__main__':
    if '--buttons' in sys.argv:
        shop_menu()
        home_upgrade()
        for k, (x, y) in BUTTONS.items():
            print(f'{k}: {x:.0f} {y:.0f}')
    else:
        main()
