"""Helpers over the templates' object trees, shared by the generator and its modules."""


def num(x, digits=4):
    """A tidy number for the files: rounded, and whole numbers written without '.0'."""
    x = round(float(x), digits)
    return int(x) if x == int(x) else x


def nums(xs, digits=4):
    return [num(x, digits) for x in xs]


def r3(v):
    """A position, rotation or colour as the files hold it: three decimals."""
    return nums(v, 3)


def node(name, position=None, rotation=None, scale=None, components=None, children=None, active=None,
         layer=None, tag=None):
    """An object of a template or scene, with only the fields it sets."""
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = r3(position)
    if rotation is not None:
        o["rotation"] = r3(rotation)
    if scale is not None:
        o["scale"] = r3(scale)
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def child(obj, name):
    return next((c for c in obj.get("children", []) if c.get("name") == name), None)


def find(obj, path):
    """The object at a path of child names below obj (obj itself for ""), or None."""
    for name in path.split("/") if path else []:
        obj = child(obj, name)
        if obj is None:
            return None
    return obj


def component(o, kind):
    """The object's first component of a type, or None."""
    return next((c for c in (o or {}).get("components", []) if c.get("type") == kind), None)


def existing(obj, paths, kind=None):
    """The paths that exist below obj (and carry a component of kind, when given)."""
    return [p for p in paths if find(obj, p) is not None and (kind is None or component(find(obj, p), kind))]
