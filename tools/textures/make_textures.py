"""The surface pictures of the roads, grounds and cars: small power-of-two tiles that
repeat without a seam (every noise here wraps at the tile's edge), painted from value
noise. The renderer makes their mipmaps. Surfaces tile them by their UVs: the road's run
along the road, so a marking's wear runs along the line.

    Textures/Surfaces/asphalt.png   grey grit with darker patches and fine cracks
    Textures/Surfaces/marking.png   white road paint worn through to the asphalt
    Textures/Surfaces/grass.png     verges and fields: blades, clumps and dry patches
    Textures/Surfaces/gravel.png    shoulders and banks: stones in dust
    Textures/Surfaces/concrete.png  barriers, decks and the showroom floor: cast slabs
    Textures/Surfaces/rubber.png    tyres: tread blocks round the wheel
    Textures/Surfaces/carshadow.png the car's ground shadow: dark in the middle, soft edges

    python3 tools/textures/make_textures.py           writes the files
    python3 tools/textures/make_textures.py --check   writes nothing; fails if a file differs
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OUT = os.path.join(ROOT, "assets", "resources", "Textures", "Surfaces")
sys.path.insert(0, os.path.join(ROOT, "tools", "controls"))
sys.path.insert(0, os.path.join(ROOT, "tools", "sky"))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import pictures  # noqa: E402  (its PNG writer)
import generated  # noqa: E402
from make_sky import Noise  # noqa: E402


def clamp01(x):
    return 0.0 if x < 0.0 else 1.0 if x > 1.0 else x


def paint(size_x, size_y, colour_at):
    """RGBA bytes of a picture whose colour_at(u, v) gives (r, g, b[, a]) in 0..1, u and v
    running 0..1 across the tile (v up)."""
    out = bytearray(size_x * size_y * 4)
    for row in range(size_y):
        v = (size_y - 1 - row + 0.5) / size_y
        for col in range(size_x):
            c = colour_at((col + 0.5) / size_x, v)
            a = c[3] if len(c) > 3 else 1.0
            i = (row * size_x + col) * 4
            out[i:i + 4] = bytes(int(round(clamp01(x) * 255)) for x in (c[0], c[1], c[2], a))
    return out


def wrapped(noise, u, v, cells):
    """Octaves of a Noise whose lattice is `cells` wide; whole-number octave steps keep
    the sum wrapping at u, v = 0 and 1."""
    x, y = u * cells, v * cells
    return (noise.value(x, y) * 0.5 + noise.value(x * 2, y * 2) * 0.27 + noise.value(x * 4, y * 4) * 0.15 +
            noise.value(x * 8, y * 8) * 0.08)


def asphalt():
    n, grit, patch = Noise(11, 16), Noise(12, 128), Noise(13, 8)
    cracks = Noise(14, 8)
    size = 256

    def at(u, v):
        g = grit.value(u * 128, v * 128)
        p = wrapped(patch, u, v, 8)
        k = wrapped(n, u, v, 16)
        shade = 0.2 + (g - 0.5) * 0.07 + (p - 0.5) * 0.06 + (k - 0.5) * 0.04
        # Thin dark cracks where a coarse noise crosses its middle.
        c = abs(wrapped(cracks, u, v, 8) - 0.5)
        if c < 0.006:
            shade *= 0.62
        # Now and then a light stone in the grit.
        if g > 0.93:
            shade += 0.06
        return (shade, shade, shade * 1.05)
    return size, size, paint(size, size, at)


def marking():
    wear, fine = Noise(21, 4), Noise(22, 64)
    w, h = 16, 128

    def at(u, v):
        # Worn through along the line where tyres cross it, flecked everywhere.
        worn = wrapped(wear, 0.0, v, 4) * 0.7 + fine.value(u * 4, v * 64) * 0.5
        paint_left = clamp01((0.78 - worn) * 5.0)
        white, road = 0.86, 0.22
        s = road + (white - road) * paint_left
        return (s, s, s * 0.97)
    return w, h, paint(w, h, at)


def grass():
    blades, clumps, dry = Noise(31, 128), Noise(32, 16), Noise(33, 4)
    size = 256

    def at(u, v):
        b = blades.value(u * 128, v * 128)
        c = wrapped(clumps, u, v, 16)
        d = clamp01((wrapped(dry, u, v, 4) - 0.5) * 2.5)
        light = 0.8 + (b - 0.5) * 0.45 + (c - 0.5) * 0.35
        green = (0.3, 0.45, 0.18)
        straw = (0.5, 0.48, 0.26)
        col = tuple(g + (s - g) * d * 0.6 for g, s in zip(green, straw))
        return tuple(x * light for x in col)
    return size, size, paint(size, size, at)


def gravel():
    stones, dust = Noise(41, 64), Noise(42, 8)
    size = 128

    def at(u, v):
        s = stones.value(u * 64, v * 64)
        d = wrapped(dust, u, v, 8)
        light = 0.85 + (d - 0.5) * 0.3 + (0.18 if s > 0.78 else -0.12 if s < 0.22 else 0.0)
        return (0.5 * light, 0.47 * light, 0.4 * light)
    return size, size, paint(size, size, at)


def concrete():
    speck, cloud = Noise(51, 128), Noise(52, 8)
    size = 128

    def at(u, v):
        s = speck.value(u * 128, v * 128)
        c = wrapped(cloud, u, v, 8)
        light = 0.95 + (c - 0.5) * 0.18 + (s - 0.5) * 0.12
        # A seam between slabs at the tile's edge.
        if min(u, 1 - u, v, 1 - v) < 0.008:
            light *= 0.7
        return (light, light, light * 0.98)
    return size, size, paint(size, size, at)


def rubber():
    """The tyre as the wheel mesh maps it: u round the wheel, v across the tread. Ribs
    along the tread, block grooves across it, staggered rib to rib."""
    grain = Noise(61, 64)
    w, h = 128, 32

    def at(u, v):
        g = grain.value(u * 64, v * 16)
        shade = 0.13 + (g - 0.5) * 0.03
        rib = int(v * 4)
        ribs = abs(((v * 4.0) % 1.0) - 0.5) > 0.44
        blocks = abs(((u * 32.0 + (0.5 if rib % 2 else 0.0)) % 1.0) - 0.5) > 0.4
        if (ribs or blocks) and 0.1 < v < 0.9:
            shade *= 0.4
        return (shade, shade, shade)
    return w, h, paint(w, h, at)


def car_shadow():
    """Alpha only (black): a rounded rectangle, darkest under the middle, fading out
    over the outer quarter so no hard edge shows on the ground."""
    w, h = 64, 128

    def at(u, v):
        x, y = abs(u - 0.5) * 2, abs(v - 0.5) * 2  # 0 in the middle, 1 at the edge
        # Distance outside a rectangle inset by the fade width, rounded at its corners.
        fx, fy = max(x - 0.45, 0.0) / 0.55, max(y - 0.62, 0.0) / 0.38
        d = math.sqrt(fx * fx + fy * fy)
        a = clamp01(1.0 - d)
        a = a * a * (3 - 2 * a)
        return (0.0, 0.0, 0.0, a)
    return w, h, paint(w, h, at)


PICTURES = {
    "asphalt": asphalt,
    "marking": marking,
    "grass": grass,
    "gravel": gravel,
    "concrete": concrete,
    "rubber": rubber,
    "carshadow": car_shadow,
}


def outputs():
    files = {}
    for name, make in PICTURES.items():
        w, h, rgba = make()
        files[os.path.join(OUT, name + ".png")] = pictures.png(w, h, rgba)
    return files


def main(argv):
    return generated.write_or_check(outputs(), "tools/textures/make_textures.py", argv)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
