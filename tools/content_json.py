"""JSON layout shared by the content generators: objects one key a line, arrays of plain values on one line,
so a generated file diffs well and reads like the hand-written content."""

import json


def _plain(v):
    return not isinstance(v, (dict, list))


def _flat(v):
    return _plain(v) or (isinstance(v, list) and all(_plain(x) for x in v))


def dumps(value, indent=2, level=0, width=110):
    pad = " " * (indent * level)
    inner = " " * (indent * (level + 1))
    if isinstance(value, dict):
        if not value:
            return "{}"
        if all(_flat(v) for v in value.values()):
            line = "{" + ", ".join("%s: %s" % (json.dumps(k), dumps(v)) for k, v in value.items()) + "}"
            if len(line) + len(inner) <= width:
                return line
        items = ["%s%s: %s" % (inner, json.dumps(k), dumps(v, indent, level + 1, width)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(_plain(v) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        items = [inner + dumps(v, indent, level + 1, width) for v in value]
        return "[\n" + ",\n".join(items) + "\n" + pad + "]"
    return json.dumps(value)


def write(path, value):
    with open(path, "w") as f:
        f.write(dumps(value) + "\n")
