# Shared pieces of the highway generator: materials, object nodes, the road's cross
# section, and meshes grouped by material.
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tools", "cars"))

from meshes import Mesh  # noqa: E402,F401
from tree import node, r3  # noqa: E402,F401

LANE = 3.5  # m, lane width
MEDIAN = 1.0  # m from the road's centre line to the inner edge of lane 1
SHOULDER = 2.0  # m of asphalt outside the outer lane
LENGTH = 100.0  # m, one segment
TRAFFIC_LAYER = 9


def lit(colour, **extra):
    m = {"shader": "lit", "_Color": r3(list(colour[:3]) + [colour[3] if len(colour) > 3 else 1])}
    m.update(extra)
    return m


# Metres per repeat of each generated surface picture (tools/textures) on the ground
# and the walls; meshes of a textured material take theirs (see Parts.mesh).
SURFACE_TILES = {"asphalt": 4.0, "marking": 6.0, "grass": 6.0, "gravel": 3.0, "concrete": 2.0}
SURFACES = "Textures/Surfaces/"


def textured(colour, picture, **extra):
    """A lit surface showing one of the generated surface pictures, tinted by colour
    (the pictures carry their own shade: white keeps it)."""
    m = lit(colour)
    m["_MainTex"] = SURFACES + picture
    m.update(extra)
    return m


def unlit(colour, transparent=False):
    m = {"shader": "unlit", "_Color": r3(list(colour[:3]) + [colour[3] if len(colour) > 3 else 1])}
    if transparent:
        m["transparent"] = True
    return m


def box_collider(centre, size):
    return {"type": "BoxCollider", "center": r3(centre), "size": r3(size)}


class Parts:
    """Meshes by look: each look (a name and a material) becomes one child object."""

    def __init__(self):
        self.meshes = {}
        self.materials = {}
        self.texts = []  # sign lettering: nodes with a TextMesh

    def mesh(self, name, material):
        if name not in self.meshes:
            self.meshes[name] = Mesh()
            self.materials[name] = material
            picture = (material or {}).get("_MainTex", "")
            if picture.startswith(SURFACES):
                self.meshes[name].tile = SURFACE_TILES[picture[len(SURFACES):]]
        return self.meshes[name]

    def nodes(self, layer=None, shadows=True):
        out = []
        for name, m in self.meshes.items():
            if m.empty():
                continue
            renderer = {"type": "MeshRenderer", "material": self.materials[name]}
            if not shadows:
                renderer["castShadows"] = False
            out.append(node(name, components=[m.component(), renderer], layer=layer))
        return out + self.texts

    def text(self, name, text, position, height, rotation=None):
        """White lettering `height` metres tall whose middle sits at position, read from
        -z (turned by rotation)."""
        self.texts.append(node(name, position=position, rotation=rotation, components=[
            {"type": "TextMesh", "text": text, "fontSize": 64, "characterSize": round(height / 64, 4),
             "anchor": "MiddleCenter", "color": [1, 1, 1, 1]}]))


def quad(m, x0, x1, z0, z1, y, uvs=None):
    """A flat upward rectangle; `uvs` at the corners (x0 z0, x0 z1, x1 z1, x1 z0) when
    given, else as the mesh's tile projects them."""
    m.face([(x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0)], (0.0, 1.0, 0.0), uvs=uvs)


def lane_x(lane, lanes_each_way, towards):
    """The centre of lane 1..n; towards +1 the player's side (+x), -1 the oncoming side."""
    return towards * (MEDIAN + LANE * (lane - 0.5))


def road_edge(lanes):
    return MEDIAN + LANE * lanes
