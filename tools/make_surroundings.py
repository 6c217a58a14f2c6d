#!/usr/bin/env python3
"""Writes the dungeon's surroundings for the six themes: the ground that continues past the outer walls, the
props scattered over it and a backdrop on the far side, as models (content/models/surroundings/) and the
templates that show them (content/templates/Surround*.json). ScrSurroundings lays them out around a stage.

Per theme: four ground patches of 1.6 x 1.6 (two near the walls, two further out, where the ground turns into
the theme's distance: meadow grass, dunes, snowfield, lava sea, bog, frosting), four props (two small, two
large) and one backdrop. Patches come in several shades so no stretch of ground is one flat colour.

The game never runs this script: the generated JSON is committed.

    tools/make_surroundings.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, '..'))
MODELS = os.path.join(ROOT, 'content', 'models', 'surroundings')
TEMPLATES = os.path.join(ROOT, 'content', 'templates')
S = 1.6  # a patch covers two cells on a side


def box(size, at, color, top=None, **kw):
    p = {"shape": "roundbox", "size": list(size), "radius": 0.04, "segments": 1, "position": list(at), "color": color}
    if top:
        p["colorTop"] = top
    p.update(kw)
    return p


def sphere(r, at, color, top=None, scale=None, seg=8, rings=5, arc=None, **kw):
    p = {"shape": "sphere", "radius": r, "segments": seg, "rings": rings, "position": list(at), "color": color}
    if top:
        p["colorTop"] = top
    if scale:
        p["scale"] = list(scale)
    if arc:
        p["arc"] = arc
    p.update(kw)
    return p


def cyl(r, h, at, color, top=None, rt=None, seg=8, **kw):
    p = {"shape": "cylinder", "radius": r, "height": h, "segments": seg, "position": list(at), "color": color}
    if top:
        p["colorTop"] = top
    if rt is not None:
        p["radiusTop"] = rt
    p.update(kw)
    return p


def cone(r, h, at, color, top=None, seg=8, **kw):
    p = {"shape": "cone", "radius": r, "height": h, "segments": seg, "position": list(at), "color": color}
    if top:
        p["colorTop"] = top
    p.update(kw)
    return p


def patch(base, top, _dots, dot_top, seed, lift=0.0, emissive=None, dot_emissive=None):
    """A ground patch whose top lies a little under the stage's floor, with a few flecks of a second shade."""
    # The flecks are flat hexagonal cones resting on the top: a software rasteriser pays for every small
    # triangle, and the sides of a raised fleck were slivers a pixel tall. They come first, so the top
    # they cover fails the depth test instead of being shaded under them.
    parts = []
    spots = [(-0.45, -0.3, 0.28), (0.38, 0.42, 0.22), (0.3, -0.48, 0.18), (-0.3, 0.5, 0.16)]
    for i, (x, z, r) in enumerate(spots):
        if (seed >> i) & 1:
            kw = {"emissive": dot_emissive} if dot_emissive else {}
            parts.append(cone(r, 0.008, (x, -0.014 + lift, z), dot_top, seg=6, **kw))
    # A plain box: the patches butt edge to edge, and their per-patch tint already tells them apart.
    ground = dict(box((S, 0.14, S), (0, -0.09 + lift, 0), base, top, **({"emissive": emissive} if emissive else {})),
                  shape="box")
    ground.pop("radius")
    ground.pop("segments")
    return parts + [ground]


# Each theme: sky (also the fog the far ground fades to), ambient, near and far patches, props and backdrop.
def meadow():
    near = [patch("#4f8c3a", "#7dbb55", "#5f9c45", "#94cc66", 5), patch("#4f8c3a", "#74b24f", "#6aa84c", "#a5d574", 10)]
    far = [patch("#4a8738", "#6fae4c", "#ffffff", "#ffffff", 3), patch("#4a8738", "#66a447", "#ffd23f", "#ffe98a", 12)]
    bush = [sphere(0.3, (0, 0.2, 0), "#2f7a2a", "#58b040", scale=(1.2, 0.8, 1)),
            sphere(0.2, (0.28, 0.14, 0.1), "#2f7a2a", "#62ba48", scale=(1.1, 0.8, 1)),
            sphere(0.05, (0.1, 0.4, 0.2), "#e8443a"), sphere(0.05, (-0.18, 0.34, 0.16), "#e8443a")]
    rock = [sphere(0.26, (0, 0.08, 0), "#7f8ca3", "#b5c0d3", scale=(1.3, 0.7, 1), seg=7, rings=4),
            sphere(0.14, (0.26, 0.05, 0.12), "#7f8ca3", "#aab6ca", seg=6, rings=4)]
    # Large props cast shadows, and a software rasteriser pays for each small triangle twice (light's map
    # and screen): a few facets fewer do not show at this size.
    tree = [cyl(0.09, 0.6, (0, 0.3, 0), "#7a4f2c", "#8f6038", seg=6),
            sphere(0.5, (0, 0.95, 0), "#2f8a34", "#6cc04c", seg=9, rings=5),
            sphere(0.32, (0.3, 0.75, 0.2), "#2f8a34", "#5db345", seg=7, rings=4)]
    pine = [cyl(0.07, 0.3, (0, 0.15, 0), "#6a4426", seg=6),
            cone(0.45, 0.7, (0, 0.6, 0), "#24703a", "#3f9a4f", seg=8),
            cone(0.34, 0.55, (0, 1.0, 0), "#24703a", "#4aa858", seg=8)]
    hills = []
    for i, (x, r, h, c, t) in enumerate([(-9, 5.5, 2.2, "#3f8a3a", "#78c05a"), (-2, 6.5, 2.8, "#4a9640", "#8ccc64"),
                                         (6, 5.8, 2.4, "#3f8a3a", "#7cc45c"), (13, 6, 2.0, "#4a9640", "#86c860")]):
        hills.append(sphere(r, (x, -0.3, 2.0 + (i % 2) * 1.5), c, t, scale=(1, h / r, 0.6), seg=14, rings=6, arc=0.5))
    for x in (-11, -6.5, -4, 1.5, 4, 9.5, 11.5):
        hills += [cyl(0.12, 0.7, (x, 0.35, -0.6), "#7a4f2c", seg=6), sphere(0.7, (x, 1.2, -0.6), "#2f8a34", "#6cc04c")]
    return dict(sky=[0.66, 0.84, 0.95, 1], ambient=[0.62, 0.68, 0.78, 1], near=near, far=far,
                props=[bush, rock, tree, pine], backdrop=hills)


def desert():
    near = [patch("#c9964f", "#eec37c", "#e0b36a", "#f7d899", 6), patch("#c9964f", "#e8bb72", "#d9a95e", "#f2cf8a", 9)]
    far = [patch("#c48d47", "#e6b46c", "#f5d69a", "#fbe6b8", 3), patch("#c48d47", "#deaa62", "#eec37c", "#f8dca4", 12)]
    cactus = [cyl(0.13, 0.7, (0, 0.35, 0), "#2f8a4a", "#4fb066", seg=8),
              sphere(0.13, (0, 0.7, 0), "#3f9a58", seg=8, rings=4),
              cyl(0.08, 0.3, (0.2, 0.45, 0), "#2f8a4a", "#4fb066", seg=6, rotation=[0, 0, -30]),
              sphere(0.07, (0, 0.84, 0), "#ff6a9a")]
    rock = [sphere(0.3, (0, 0.1, 0), "#a8602f", "#d98c4f", scale=(1.2, 0.7, 1), seg=7, rings=4),
            sphere(0.16, (0.3, 0.06, -0.1), "#b86c36", "#e09a5a", seg=6, rings=4)]
    palm = [cyl(0.08, 1.1, (0, 0.55, 0), "#8a5a32", "#b07a48", seg=6, rotation=[0, 0, 8]),
            sphere(0.5, (0.08, 1.12, 0), "#2f8a3a", "#5fbf4a", scale=(1.4, 0.25, 1.4), seg=10, rings=4),
            sphere(0.09, (0.1, 1.02, 0.08), "#7a4a22")]
    mesa = [cyl(0.55, 0.5, (0, 0.25, 0), "#b86c36", "#e3a565", rt=0.42, seg=9),
            cyl(0.4, 0.3, (0.1, 0.62, 0), "#c27a42", "#efb878", rt=0.3, seg=8)]
    dunes = []
    for i, (x, r, h) in enumerate([(-10, 6, 1.8), (-3, 7, 2.4), (5, 6.5, 2.0), (12, 6, 1.6)]):
        dunes.append(sphere(r, (x, -0.3, 2.0 + (i % 2) * 1.2), "#d9a45a", ["#f7d899", "#f2cf8a"][i % 2],
                            scale=(1, h / r, 0.55), seg=14, rings=6, arc=0.5))
    for x in (-7, 2, 9):
        dunes += [cyl(1.0, 2.2, (x, 1.1, 3.2), "#b86c36", "#e3a565", rt=0.8, seg=9)]
    return dict(sky=[0.98, 0.87, 0.66, 1], ambient=[0.78, 0.68, 0.58, 1], near=near, far=far,
                props=[cactus, rock, palm, mesa], backdrop=dunes)


def frost():
    near = [patch("#b9cde2", "#eef4fa", "#dce8f4", "#ffffff", 5), patch("#b9cde2", "#e6eef7", "#cfe0ef", "#f6fafd", 10)]
    far = [patch("#aac2da", "#e2ecf6", "#ffffff", "#ffffff", 6), patch("#aac2da", "#d8e5f2", "#bcd6ec", "#eaf3fb", 9)]
    mound = [sphere(0.35, (0, 0, 0), "#c8d8ea", "#ffffff", scale=(1.3, 0.6, 1.1), seg=9, rings=4, arc=0.5),
             sphere(0.2, (0.35, 0, 0.2), "#c8d8ea", "#ffffff", scale=(1, 0.6, 1), seg=7, rings=4, arc=0.5)]
    ice = [cone(0.2, 0.6, (0, 0.3, 0), "#3f98d0", "#b4e8fc", seg=5, rotation=[8, 0, -6]),
           cone(0.14, 0.4, (0.22, 0.2, 0.08), "#5fb4e6", "#d0f2ff", seg=5, rotation=[-10, 0, 16])]
    pine = [cyl(0.07, 0.3, (0, 0.15, 0), "#5a3a22", seg=6),
            cone(0.48, 0.7, (0, 0.6, 0), "#1f5a44", "#ffffff", seg=8),
            cone(0.36, 0.6, (0, 1.02, 0), "#1f5a44", "#ffffff", seg=8)]
    snowman = [sphere(0.3, (0, 0.28, 0), "#dfe9f4", "#ffffff", seg=10, rings=6),
               sphere(0.2, (0, 0.7, 0), "#dfe9f4", "#ffffff", seg=10, rings=6),
               cone(0.04, 0.16, (0, 0.72, 0.22), "#ff8a2a", seg=5, rotation=[90, 0, 0]),
               cyl(0.14, 0.16, (0, 0.94, 0), "#2a2f45", seg=8)]
    field = []
    for i, (x, r, h) in enumerate([(-10, 6, 2.0), (-2.5, 7, 2.6), (5.5, 6, 2.2), (12.5, 6, 1.8)]):
        field.append(sphere(r, (x, -0.3, 2.0 + (i % 2) * 1.4), "#b9cde2", "#ffffff", scale=(1, h / r, 0.55),
                            seg=14, rings=6, arc=0.5))
    for x, hgt in ((-7, 3.4), (1, 4.2), (8.5, 3.0)):
        field += [cone(1.6, hgt, (x, hgt / 2, 3.4), "#7fa6c8", "#ffffff", seg=7)]
    return dict(sky=[0.8, 0.89, 0.97, 1], ambient=[0.6, 0.7, 0.86, 1], near=near, far=far,
                props=[mound, ice, pine, snowman], backdrop=field)


def volcano():
    near = [patch("#241e21", "#463c41", "#5a2a1c", "#7a3a22", 5, dot_emissive="#401004"),
            patch("#241e21", "#3d3438", "#5a4c52", "#6a5a60", 10)]
    far = [patch("#b8300c", "#ff6a1f", "#ffb03a", "#ffd060", 6, lift=-0.06, emissive="#a02a06", dot_emissive="#c06010"),
           patch("#b8300c", "#f0521a", "#2a2226", "#3d3438", 9, lift=-0.06, emissive="#8a2004")]
    rock = [sphere(0.3, (0, 0.1, 0), "#1c1619", "#3d3438", scale=(1.2, 0.75, 1), seg=7, rings=4),
            box((0.05, 0.02, 0.4), (0.05, 0.27, 0), "#ff6a1f", emissive="#e04a10", rotation=[0, 35, 0])]
    crystal = [cone(0.12, 0.5, (0, 0.25, 0), "#6a3dff", "#c9a8ff", seg=5, emissive="#3a1a8a", rotation=[6, 0, -8]),
               cone(0.08, 0.34, (0.15, 0.17, 0.06), "#8a5cff", "#e0ccff", seg=5, emissive="#3a1a8a",
                    rotation=[-8, 0, 18])]
    spire = [cone(0.5, 1.3, (0, 0.65, 0), "#1c1619", "#3d3438", seg=7),
             box((0.06, 0.9, 0.06), (0.12, 0.5, 0.38), "#ff6a1f", emissive="#e04a10", rotation=[0, 0, 6])]
    vent = [cyl(0.38, 0.3, (0, 0.15, 0), "#2a2226", "#463c41", rt=0.24, seg=8),
            cyl(0.18, 0.04, (0, 0.3, 0), "#ffb03a", emissive="#ff6a1f", seg=8)]
    cones = []
    for x, r, h in ((-9, 3.6, 3.6), (0, 4.6, 5.0), (9.5, 3.8, 3.4)):
        cones += [cyl(r, h, (x, h / 2 - 0.3, 3.0), "#1c1619", "#3d3438", rt=r * 0.28, seg=10),
                  cyl(r * 0.26, 0.1, (x, h - 0.28, 3.0), "#ffb03a", emissive="#ff6a1f", seg=10)]
    for x in (-5, 4.5, 13):
        cones.append(sphere(2.5, (x, -0.3, 1.4), "#241e21", "#463c41", scale=(1, 0.5, 0.6), seg=10, rings=5, arc=0.5))
    return dict(sky=[0.24, 0.1, 0.08, 1], ambient=[0.62, 0.46, 0.46, 1], near=near, far=far,
                props=[rock, crystal, spire, vent], backdrop=cones)


def swamp():
    near = [patch("#3b4230", "#566738", "#6a7c42", "#7a8e4c", 5), patch("#3b4230", "#5e6e3e", "#4a5a34", "#52623a", 10)]
    far = [patch("#1f3324", "#2f5238", "#5a8a3a", "#7aa84a", 6, lift=-0.05),
           patch("#1f3324", "#345a3e", "#3a6a44", "#4a7a50", 9, lift=-0.05)]
    reeds = [cyl(0.02, 0.6, (x, 0.3, z), "#5a7a32", "#8aa84a", seg=4) for x, z in ((0, 0), (0.1, 0.06), (-0.08, 0.1))]
    reeds += [capsule for capsule in [cyl(0.045, 0.16, (0.1, 0.62, 0.06), "#6a4426", seg=6)]]
    toad = [cyl(0.06, 0.22, (0, 0.11, 0), "#efe4cc", seg=6), sphere(0.2, (0, 0.2, 0), "#8a3ad0", "#b06aff", arc=0.5),
            sphere(0.035, (0.08, 0.33, 0.08), "#f0e0ff"), sphere(0.03, (-0.1, 0.3, 0.02), "#f0e0ff")]
    deadtree = [cyl(0.12, 1.1, (0, 0.55, 0), "#3a2e22", "#54432f", rt=0.06, seg=6),
                cyl(0.05, 0.5, (0.2, 0.9, 0), "#3a2e22", seg=5, rotation=[0, 0, -50]),
                cyl(0.04, 0.4, (-0.16, 0.8, 0.05), "#3a2e22", seg=5, rotation=[10, 0, 45]),
                sphere(0.2, (0.3, 1.05, 0), "#4a6a30", "#6a8a3a", scale=(1.2, 0.5, 1))]
    candle = [cyl(0.2, 0.22, (0, 0.11, 0), "#6a4a2a", "#8a6038", seg=8),
              cyl(0.05, 0.2, (0.04, 0.32, 0), "#f2e8c8", seg=6), sphere(0.04, (0.04, 0.46, 0), "#ffd060",
                                                                         emissive="#ffb020")]
    line = []
    for x in (-12, -9, -6.5, -3.5, -1, 2, 5, 7.5, 10.5, 13):
        h = 2.2 + (int(x * 7) % 3) * 0.5
        line += [cyl(0.2, h, (x, h / 2 - 0.2, 2.6 + (int(x) % 2) * 0.8), "#2a241c", rt=0.1, seg=6),
                 sphere(1.3, (x + 0.2, h, 2.6 + (int(x) % 2) * 0.8), "#24402a", "#3e6a3c", scale=(1, 0.7, 0.8))]
    line.append(box((30, 0.1, 3), (0, -0.12, 3.5), "#1a2a1e", "#24402a"))
    return dict(sky=[0.36, 0.45, 0.38, 1], ambient=[0.5, 0.58, 0.52, 1], near=near, far=far,
                props=[reeds, toad, deadtree, candle], backdrop=line)


def candy():
    near = [patch("#e48aae", "#ffc4da", "#fff0c8", "#fffaf0", 5), patch("#e48aae", "#ffb8d2", "#ffd4e6", "#ffe6f0", 10)]
    far = [patch("#8ad6c0", "#b8f0dc", "#ffffff", "#ffffff", 6), patch("#8ad6c0", "#a8e8d4", "#ff9ac4", "#ffc4da", 9)]
    gum = [sphere(0.2, (0, 0.05, 0), "#ff5a8a", "#ff9ab8", seg=8, rings=5, arc=0.5, scale=(1, 1.3, 1)),
           sphere(0.16, (0.28, 0.04, 0.1), "#5ad0ff", "#a0e8ff", seg=8, rings=5, arc=0.5, scale=(1, 1.3, 1))]
    lolly = [cyl(0.03, 0.7, (0, 0.35, 0), "#ffffff", seg=5),
             cyl(0.28, 0.07, (0, 0.82, 0), "#ff4fa0", "#ffd0e6", seg=12, rotation=[90, 0, 0]),
             cyl(0.16, 0.08, (0, 0.82, 0), "#ffffff", seg=10, rotation=[90, 0, 0])]
    cupcake = [cyl(0.34, 0.3, (0, 0.15, 0), "#e0a050", "#f0c070", rt=0.42, seg=10),
               sphere(0.42, (0, 0.32, 0), "#fff0f6", "#ffc4da", seg=10, rings=5, arc=0.5),
               sphere(0.09, (0, 0.66, 0), "#e8203a")]
    cane = [cyl(0.06, 0.9, (0, 0.45, 0), "#ffffff", "#ff3a5a", seg=6),
            {"shape": "torus", "radius": 0.14, "tube": 0.06, "segments": 8, "sides": 5, "arc": 0.5,
             "position": [0.14, 0.9, 0], "rotation": [90, 0, 0], "color": "#ff3a5a"}]
    cane[1].pop("arc")
    land = []
    for i, (x, r, h) in enumerate([(-10, 5.5, 2.6), (-2.5, 6.5, 3.2), (5, 6, 2.8), (12, 5.5, 2.4)]):
        land.append(sphere(r, (x, -0.3, 2.2 + (i % 2) * 1.4), ["#ffb8d2", "#b8f0dc", "#ffe0a0", "#d8c0ff"][i],
                           "#fff6fa", scale=(1, h / r, 0.55), seg=14, rings=6, arc=0.5))
    for x, c in ((-6.5, "#ff4fa0"), (1.5, "#5ad0ff"), (8.5, "#ffd03a")):
        land += [cyl(0.12, 2.4, (x, 1.2, 1.2), "#ffffff", seg=6),
                 cyl(1.0, 0.2, (x, 2.6, 1.2), c, "#ffffff", seg=14, rotation=[90, 0, 0])]
    return dict(sky=[1.0, 0.86, 0.93, 1], ambient=[0.8, 0.68, 0.8, 1], near=near, far=far,
                props=[gum, lolly, cupcake, cane], backdrop=land)


THEMES = [("Meadow", meadow), ("Desert", desert), ("Frost", frost), ("Volcano", volcano), ("Swamp", swamp),
          ("Candy", candy)]


def write_model(name, comment, parts):
    with open(os.path.join(MODELS, name + ".json"), "w") as f:
        f.write('{\n  "comment": %s,\n  "parts": [\n' % json.dumps(comment))
        f.write(",\n".join("    " + json.dumps(p) for p in parts))
        f.write("\n  ]\n}\n")


def write_template(name, model, shadows, per_vertex, ground=False):
    renderer = {"type": "MeshRenderer", "Model": model}
    if not shadows:
        renderer["CastShadows"] = False
    if per_vertex:
        # Wide, flat and away from the play: light per pixel would cost every pixel they cover and show nothing.
        renderer["VertexLighting"] = True
    if ground:
        # Its edges lie between shades of one ground, where smoothing shows little and costs four samples a pixel.
        renderer["Multisample"] = False
    with open(os.path.join(TEMPLATES, name + ".json"), "w") as f:
        json.dump({"name": name, "components": [renderer]}, f, indent=2)
        f.write("\n")


def main():
    os.makedirs(MODELS, exist_ok=True)
    summary = {}
    for theme, make in THEMES:
        t = make()
        tiles, decor = [], []
        for kind, group in (("Near", t["near"]), ("Far", t["far"])):
            for i, parts in enumerate(group):
                name = "Surround%s%s%d" % (theme, kind, i)
                write_model(name, "%s ground past the outer walls (%s, shade %d)" % (theme, kind.lower(), i), parts)
                write_template(name, name, False, True, ground=True)
                tiles.append(name)
        for i, parts in enumerate(t["props"]):
            name = "Surround%sProp%d" % (theme, i)
            write_model(name, "%s prop scattered past the outer walls (%s)" % (theme, "small" if i < 2 else "large"),
                        parts)
            write_template(name, name, i >= 2, True)  # small props cast no shadow: it costs more than it shows
            decor.append(name)
        name = "Surround%sBackdrop" % theme
        write_model(name, "%s backdrop beyond the far side of the stage" % theme, t["backdrop"])
        write_template(name, name, False, True)
        summary[theme] = dict(tiles=tiles, decor=decor, backdrop=name, sky=t["sky"], ambient=t["ambient"])
    print(json.dumps(summary, indent=1))


if __name__ == "__main__":
    main()
