"""Building blocks shared by the content generators: the parts of a model (content/models/*.json) and the
objects of a template (content/templates/*.json). Keys go in a fixed order, so a generator's output changes
only when its numbers do."""


# ---- Model parts -------------------------------------------------------------------------------------------

def part(shape, **kw):
    p = {'shape': shape}
    p.update(kw)
    return p


def _finish(p, top, rot):
    if top:
        p['colorTop'] = top
    if rot:
        p['rotation'] = rot
    return p


def rbox(size, pos, color, top=None, radius=0.04, rot=None, **kw):
    return _finish(part('roundbox', size=size, radius=radius, segments=1, position=pos, color=color, **kw), top, rot)


def box(size, pos, color, top=None, rot=None, **kw):
    return _finish(part('box', size=size, position=pos, color=color, **kw), top, rot)


def cyl(radius, height, pos, color, top=None, seg=8, rot=None, **kw):
    return _finish(part('cylinder', radius=radius, height=height, segments=seg, position=pos, color=color, **kw),
                   top, rot)


def cone(radius, height, pos, color, top=None, seg=6, **kw):
    return _finish(part('cone', radius=radius, height=height, segments=seg, position=pos, color=color, **kw),
                   top, None)


def sphere(radius, pos, color, top=None, seg=8, rings=5, **kw):
    return _finish(part('sphere', radius=radius, segments=seg, rings=rings, position=pos, color=color, **kw),
                   top, None)


# ---- Template objects --------------------------------------------------------------------------------------

def r4(v, floats=False):
    """Rounded to four places; floats writes whole numbers as 1.0 rather than 1."""
    return [round(float(x) if floats else x, 4) for x in v]


def obj(name, pos=(0, 0, 0), rot=None, scale=None, components=None, children=None, floats=False, **kw):
    """A scene object; pos None leaves the position out (the loader's default, the origin)."""
    o = {'name': name}
    o.update(kw)
    if pos is not None:
        o['position'] = r4(pos, floats)
    if rot is not None:
        o['rotation'] = r4(rot, floats)
    if scale is not None:
        o['scale'] = r4(scale, floats)
    if components:
        o['components'] = components
    if children:
        o['children'] = children
    return o


def mesh(model, shadows=True):
    c = {'type': 'MeshRenderer', 'Model': model}
    if not shadows:
        c['CastShadows'] = False
    return c
