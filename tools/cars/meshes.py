# A small mesh builder for the car looks: boxes, beams, discs, rings and lofts of
# cross-sections, gathered into one mesh per material, written as a MeshFilter with its
# lists; mesh_file() turns those lists into the mesh resource the game loads.
#
# Axes as the scene files have them: +X right, +Y up, +Z forward. A triangle faces
# where its vertices' normals point; finish() winds every triangle that way, as the
# renderer's own primitives are wound.
import math
import os
import struct


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, k):
    return (a[0] * k, a[1] * k, a[2] * k)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def norm(a, fallback=(0.0, 1.0, 0.0)):
    n = math.sqrt(dot(a, a))
    return mul(a, 1 / n) if n > 1e-9 else fallback


def rotate(v, euler):
    """v turned by Euler degrees the way the scene files apply them: Z, then X, then Y."""
    x, y, z = v
    ax, ay, az = (math.radians(e) for e in euler)
    x, y = x * math.cos(az) - y * math.sin(az), x * math.sin(az) + y * math.cos(az)
    y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
    x, z = x * math.cos(ay) + z * math.sin(ay), -x * math.sin(ay) + z * math.cos(ay)
    return (x, y, z)


class Mesh:
    def __init__(self):
        self.vertices = []
        self.normals = []
        self.triangles = []
        self.uvs = {}  # vertex index -> texture coordinates, for faces given them
        self.tile = None  # metres per texture repeat for faces given no texture coordinates

    def empty(self):
        return not self.triangles

    def vertex(self, p, n):
        self.vertices.append(tuple(p))
        self.normals.append(tuple(n))
        return len(self.vertices) - 1

    def face(self, points, normal=None, uvs=None):
        """A flat convex polygon; its normal from the points unless given. Texture
        coordinates per point when given, or on a mesh with a `tile` (metres per repeat)
        projected from the world on the face's nearest axis plane, so neighbouring faces
        line up (a mesh with any writes them all, 0 0 elsewhere)."""
        if normal is None:
            normal = (0.0, 0.0, 0.0)
            for i in range(1, len(points) - 1):
                normal = add(normal, cross(sub(points[i], points[0]), sub(points[i + 1], points[0])))
            normal = norm(normal)
        ids = [self.vertex(p, normal) for p in points]
        if uvs is None and self.tile:
            uvs = [planar(p, normal, self.tile) for p in points]
        if uvs is not None:
            for i, uv in zip(ids, uvs):
                self.uvs[i] = tuple(uv)
        for i in range(1, len(ids) - 1):
            self.triangles += [ids[0], ids[i], ids[i + 1]]

    def hexahedron(self, c):
        """Six flat faces from eight corners: c[0..3] the near ring, c[4..7] the far one,
        in the same turn; faces point away from the centre."""
        centre = mul(c[0], 0)
        for p in c:
            centre = add(centre, mul(p, 1 / 8))
        quads = [(0, 1, 2, 3), (4, 5, 6, 7)] + [(i, (i + 1) % 4, 4 + (i + 1) % 4, 4 + i) for i in range(4)]
        for q in quads:
            pts = [c[i] for i in q]
            n = (0.0, 0.0, 0.0)
            for i in range(1, 3):
                n = add(n, cross(sub(pts[i], pts[0]), sub(pts[i + 1], pts[0])))
            mid = mul(add(add(pts[0], pts[1]), add(pts[2], pts[3])), 0.25)
            n = norm(n, norm(sub(mid, centre)))
            if dot(n, sub(mid, centre)) < 0:
                n = mul(n, -1)
            self.face(pts, n)

    def box(self, centre, size, euler=(0, 0, 0)):
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        ring = [(-hx, -hy), (hx, -hy), (hx, hy), (-hx, hy)]
        corners = [(x, y, -hz) for x, y in ring] + [(x, y, hz) for x, y in ring]
        self.hexahedron([add(centre, rotate(p, euler)) for p in corners])

    def beam(self, p0, p1, across, width, thick):
        """A bar from p0 to p1, `width` wide along `across` and `thick` deep across both."""
        along = norm(sub(p1, p0))
        w = norm(sub(across, mul(along, dot(across, along))))
        t = norm(cross(along, w))
        ring = [mul(w, -width / 2), mul(w, width / 2)]
        ring = [add(ring[0], mul(t, -thick / 2)), add(ring[1], mul(t, -thick / 2)),
                add(ring[1], mul(t, thick / 2)), add(ring[0], mul(t, thick / 2))]
        self.hexahedron([add(p0, r) for r in ring] + [add(p1, r) for r in ring])

    def disc(self, centre, axis, radius, length, segments=16, euler=(0, 0, 0), caps=(True, True)):
        """A short cylinder along axis "x", "y" or "z" (then turned by euler)."""
        i = "xyz".index(axis)

        def point(a, h):
            u, v = radius * math.cos(a), radius * math.sin(a)
            p = [0.0, 0.0, 0.0]
            p[i], p[(i + 1) % 3], p[(i + 2) % 3] = h, u, v
            return tuple(p)

        def place(p):
            return add(centre, rotate(p, euler))

        steps = [2 * math.pi * k / segments for k in range(segments + 1)]
        base = len(self.vertices)
        for a in steps:
            for h in (-length / 2, length / 2):
                radial = point(a, 0.0)
                self.vertex(place(point(a, h)), norm(rotate(radial, euler)))
        for k in range(segments):
            a, b, c, d = base + 2 * k, base + 2 * k + 1, base + 2 * k + 3, base + 2 * k + 2
            self.triangles += [a, b, c, a, c, d]
        for h, cap in zip((-length / 2, length / 2), caps):
            if cap:
                n = [0.0, 0.0, 0.0]
                n[i] = 1.0 if h > 0 else -1.0
                self.face([place(point(a, h)) for a in steps[:-1]], norm(rotate(tuple(n), euler)))

    def ring(self, centre, axis, radius, tube, segments=20, sides=6, euler=(0, 0, 0)):
        """A torus about axis "z" (then turned by euler): a steering wheel's rim."""
        base = len(self.vertices)
        for s in range(segments + 1):
            a = 2 * math.pi * s / segments
            cx, cy = math.cos(a), math.sin(a)
            for k in range(sides + 1):
                b = 2 * math.pi * k / sides
                n = (cx * math.cos(b), cy * math.cos(b), math.sin(b))
                p = ((radius + tube * math.cos(b)) * cx, (radius + tube * math.cos(b)) * cy, tube * math.sin(b))
                self.vertex(add(centre, rotate(p, euler)), rotate(n, euler))
        row = sides + 1
        for s in range(segments):
            for k in range(sides):
                a = base + s * row + k
                self.triangles += [a, a + 1, a + row + 1, a, a + row + 1, a + row]

    def loft(self, rings, caps=(True, True)):
        """A skin through cross-sections (lists of points with the same count, going round
        the same way): smooth round each section, hard from one section to the next. The
        first and last sections are closed with flat caps."""
        n = len(rings[0])
        for i in range(len(rings) - 1):
            a, b = rings[i], rings[i + 1]
            centre = mul(add(sum_points(a), sum_points(b)), 0.5 / n)
            faces = []
            for j in range(n):
                k = (j + 1) % n
                f = cross(sub(b[k], a[j]), sub(b[j], a[k]))
                mid = mul(add(add(a[j], a[k]), add(b[j], b[k])), 0.25)
                out = sub(mid, centre)
                f = norm(f, norm(out))
                if dot(f, out) < 0:
                    f = mul(f, -1)
                faces.append(f)
            base = len(self.vertices)
            for j in range(n):
                sm = norm(add(faces[j - 1], faces[j]), faces[j])
                self.vertex(a[j], sm)
                self.vertex(b[j], sm)
            for j in range(n):
                k = (j + 1) % n
                self.triangles += [base + 2 * j, base + 2 * k, base + 2 * k + 1,
                                   base + 2 * j, base + 2 * k + 1, base + 2 * j + 1]
        for ring, cap, towards in ((rings[0], caps[0], rings[1]), (rings[-1], caps[1], rings[-2])):
            if cap:
                c = mul(sum_points(ring), 1 / n)
                inward = sub(mul(sum_points(towards), 1 / n), c)
                normal = (0.0, 0.0, 0.0)
                for j in range(n):
                    normal = add(normal, cross(sub(ring[j], c), sub(ring[(j + 1) % n], c)))
                normal = norm(normal, norm(mul(inward, -1)))
                if dot(normal, inward) > 0:
                    normal = mul(normal, -1)
                ci = self.vertex(c, normal)
                ids = [self.vertex(p, normal) for p in ring]
                for j in range(n):
                    self.triangles += [ci, ids[j], ids[(j + 1) % n]]

    def finish(self):
        """Winds each triangle to face along its vertices' normals."""
        t = self.triangles
        for i in range(0, len(t) - 2, 3):
            a, b, c = (self.vertices[t[i + k]] for k in range(3))
            face = cross(sub(b, a), sub(c, a))
            n = add(add(self.normals[t[i]], self.normals[t[i + 1]]), self.normals[t[i + 2]])
            if dot(face, n) < 0:
                t[i + 1], t[i + 2] = t[i + 2], t[i + 1]
        return self

    def component(self, digits=3):
        self.finish()
        r = lambda x: (lambda v: int(v) if v == int(v) else v)(round(x, digits))  # noqa: E731
        out = {"type": "MeshFilter",
               "vertices": [[r(c) for c in p] for p in self.vertices],
               "triangles": list(self.triangles),
               "normals": [[r(c) for c in p] for p in self.normals]}
        if self.uvs:
            out["uvs"] = [[r(c) for c in self.uvs.get(i, (0.0, 0.0))] for i in range(len(self.vertices))]
        return out


def mesh_file(c):
    """The bytes of the mesh resource of a MeshFilter's lists, as engine/render/Mesh.h reads
    them: little-endian "T2MS", version 1, vertex count, index count, flags (1 normals,
    2 uvs, 4 32-bit indices), float32 positions, normals and uvs, then the indices."""
    vertices, normals, uvs, triangles = c["vertices"], c.get("normals", []), c.get("uvs", []), c["triangles"]
    for rows, what in ((normals, "normals"), (uvs, "uvs")):
        if rows and len(rows) != len(vertices):
            raise ValueError("%d %s for %d vertices" % (len(rows), what, len(vertices)))
    wide = len(vertices) > 0x10000
    flags = (1 if normals else 0) | (2 if uvs else 0) | (4 if wide else 0)
    out = [b"T2MS", struct.pack("<4I", 1, len(vertices), len(triangles), flags)]
    for rows in (vertices, normals, uvs):
        flat = [float(x) for row in rows for x in row]
        out.append(struct.pack("<%df" % len(flat), *flat))
    out.append(struct.pack("<%d%s" % (len(triangles), "I" if wide else "H"), *triangles))
    return b"".join(out)


def planar(p, normal, tile):
    """Texture coordinates of p on the axis plane nearest to a face with that normal:
    along the road (z) as v on the ground and the sides, x as u on the ground and ends."""
    ax, ay, az = (abs(c) for c in normal)
    if ay >= ax and ay >= az:
        return (p[0] / tile, p[2] / tile)
    if ax >= az:
        return (p[2] / tile, p[1] / tile)
    return (p[0] / tile, p[1] / tile)


def sum_points(points):
    s = (0.0, 0.0, 0.0)
    for p in points:
        s = add(s, p)
    return s


def section(z, bottom, top, half_bottom, half_top, r_top, r_bottom, segments=3):
    """One cross-section of a body at z: flat floor, sides leaning in from half_bottom
    to half_top, corners rounded with the two radii. Goes round from the floor's
    centre over the right side, the roof and the left side."""
    r_top = max(0.0, min(r_top, (top - bottom) * 0.45, half_top * 0.9))
    r_bottom = max(0.0, min(r_bottom, (top - bottom) * 0.45, half_bottom * 0.9))
    right = [(0.0, bottom)]
    for k in range(segments + 1):  # lower corner, from the floor up the side
        a = -math.pi / 2 + (math.pi / 2) * k / segments
        right.append((half_bottom - r_bottom + r_bottom * math.cos(a), bottom + r_bottom + r_bottom * math.sin(a)))
    for k in range(segments + 1):  # upper corner, from the side over to the roof
        a = (math.pi / 2) * k / segments
        right.append((half_top - r_top + r_top * math.cos(a), top - r_top + r_top * math.sin(a)))
    right.append((0.0, top))
    left = [(-x, y) for x, y in reversed(right[1:-1])]
    return [(x, y, z) for x, y in right + left]


def split_meshes(doc, owner, resources, mesh_name, files):
    """Moves each mesh of a template into a mesh resource of its own, named by
    mesh_name(path of child names below the template's object), and has its MeshFilter
    name that resource instead; the mesh files go into files. Children that are other
    templates keep their meshes."""
    def walk(o, path):
        for i, c in enumerate(o.get("components", [])):
            if c["type"] != "MeshFilter" or "vertices" not in c:
                continue
            name = mesh_name(path)
            file = os.path.join(resources, *name.split("/")) + ".mesh"
            if not path or file in files:
                raise ValueError("%s: a mesh at '%s' has no path of its own" % (owner, path))
            files[file] = mesh_file(c)
            o["components"][i] = {"type": "MeshFilter", "mesh": name}
        for ch in o.get("children", []):
            if "template" in ch:
                continue
            walk(ch, path + "/" + ch["name"] if path else ch["name"])

    walk(doc["object"], "")
    return doc
