# The road segments: 100 m of dual carriageway along +z (local z 0..100) with its
# markings, median barrier, guardrails and verges, and what stands beside it: fields with
# kilometre posts and telegraph poles, street lamps, a village, the edge of a town; and
# the special segments a stage swaps in now and then: a river bridge, a level crossing,
# an overpass, a traffic police post, a filling station.
import math

from common import (LENGTH, SHOULDER, SURFACE_TILES, Parts, box_collider, lit, node, quad, road_edge, textured,
                    unlit)

MARKING_TILE = SURFACE_TILES["marking"]

ASPHALT = textured([1, 1, 1], "asphalt")
MARKING = textured([1, 1, 1], "marking")
GRASS = textured([1, 1, 1], "grass")
GRAVEL = textured([1, 1, 1], "gravel")
METAL = lit([0.72, 0.74, 0.76], _ClearCoat=0.35, _Shininess=40)
CONCRETE = textured([0.66, 0.65, 0.62], "concrete")
WOOD = lit([0.36, 0.26, 0.17])
WHITE = lit([0.9, 0.9, 0.88])
BLACK = lit([0.08, 0.08, 0.08])
LAMP = unlit([1.0, 0.86, 0.55])
RED_LAMP = unlit([1.0, 0.12, 0.08])
WINDOW = lit([0.16, 0.2, 0.27])
WATER = lit([0.2, 0.33, 0.45])
RAIL = lit([0.45, 0.43, 0.42])
SIGN_BLUE = lit([0.1, 0.3, 0.7])
RED = lit([0.75, 0.1, 0.08])
HOUSE_WALLS = [[0.55, 0.38, 0.22], [0.42, 0.55, 0.62], [0.68, 0.6, 0.3], [0.5, 0.62, 0.42]]
ROOFS = [[0.3, 0.33, 0.32], [0.45, 0.18, 0.12], [0.25, 0.4, 0.3]]

VERGE = 400.0  # m of grass either side of the road, out to where the fog hides it


def road(p, lanes, verge=GRASS, guardrails=True):
    """Asphalt, markings, the median barrier, guardrails and the verges; returns the
    colliders (the ground, the median, the guardrails)."""
    edge = road_edge(lanes) + SHOULDER
    quad(p.mesh("Asphalt", ASPHALT), -edge, edge, 0, LENGTH, 0.01)
    g = p.mesh("Verge", verge)
    quad(g, -VERGE, -edge, 0, LENGTH, 0.0)
    quad(g, edge, VERGE, 0, LENGTH, 0.0)
    markings(p, lanes)
    # The median: a low concrete barrier.
    c = p.mesh("Median", CONCRETE)
    c.box((0, 0.4, LENGTH / 2), (0.5, 0.8, LENGTH))
    colliders = [box_collider((0, -0.5, LENGTH / 2), (2 * VERGE, 1, LENGTH)),
                 box_collider((0, 0.5, LENGTH / 2), (0.5, 1, LENGTH))]
    if guardrails:
        rail = p.mesh("Guardrail", METAL)
        x = edge + 0.3
        for side in (-1, 1):
            rail.box((side * x, 0.65, LENGTH / 2), (0.08, 0.3, LENGTH))
            for z in range(2, int(LENGTH), 4):
                rail.box((side * (x + 0.12), 0.4, z), (0.1, 0.8, 0.1))
            colliders.append(box_collider((side * x, 0.6, LENGTH / 2), (0.3, 1.2, LENGTH)))
    return colliders


def markings(p, lanes):
    """The painted lines; their picture runs across each line (u) and along it (v), so
    the wear follows the line."""
    m = p.mesh("Markings", MARKING)
    inner = road_edge(lanes)

    def line(x0, x1, z0, z1):
        v0, v1 = z0 / MARKING_TILE, z1 / MARKING_TILE
        quad(m, x0, x1, z0, z1, 0.02, uvs=[(0, v0), (0, v1), (1, v1), (1, v0)])

    for side in (-1, 1):
        # Solid lines along the median and the outer edge of the lanes.
        for x in (0.85, inner - 0.1):
            line(side * x - 0.08, side * x + 0.08, 0, LENGTH)
        # Dashes between the lanes: 3 m of line, 9 m of gap.
        for k in range(1, lanes):
            x = side * (1.0 + 3.5 * k)
            for z in range(0, int(LENGTH), 12):
                line(x - 0.07, x + 0.07, z, z + 3)


def km_post(p, x, z):
    p.mesh("Posts", WHITE).box((x, 0.6, z), (0.15, 1.2, 0.15))
    p.mesh("PostBands", BLACK).box((x, 1.05, z), (0.16, 0.15, 0.16))


def telegraph_poles(p, x, spacing=33):
    w = p.mesh("Poles", WOOD)
    for z in range(10, int(LENGTH), spacing):
        w.box((x, 4.0, z), (0.22, 8.0, 0.22))
        w.box((x, 7.4, z), (1.6, 0.12, 0.12))
    wires = p.mesh("Wires", BLACK)
    for dx in (-0.7, 0.7):
        wires.box((x + dx, 7.45, LENGTH / 2), (0.03, 0.03, LENGTH))


def street_lamps(p, xs, spacing=33, start=5):
    """Lamp posts with a head that glows; at x 0 an arm over each carriageway."""
    pole, head = p.mesh("LampPosts", METAL), p.mesh("LampHeads", LAMP)
    for x in xs:
        for z in range(start, int(LENGTH), spacing):
            pole.box((x, 4.5, z), (0.18, 9.0, 0.18))
            arms = (-1, 1) if x == 0 else ((-1,) if x > 0 else (1,))
            for a in arms:
                pole.box((x + a * 1.0, 8.9, z), (2.0, 0.1, 0.12))
                head.box((x + a * 1.9, 8.75, z), (0.7, 0.2, 0.35))


def house(p, x, z, width, depth, height, index, facing):
    """A one-storey wooden house with a pitched roof, windows towards the road."""
    walls = p.mesh("Walls%d" % (index % len(HOUSE_WALLS)), lit(HOUSE_WALLS[index % len(HOUSE_WALLS)]))
    walls.box((x, height / 2, z), (width, height, depth))
    roof = p.mesh("Roof%d" % (index % len(ROOFS)), lit(ROOFS[index % len(ROOFS)]))
    hw, hd, top = width / 2 + 0.3, depth / 2 + 0.3, height + 2.2
    # A ridge along z: two sloping boards meeting over the middle.
    roof.hexahedron([(x - hw, height, z - hd), (x, top, z - hd), (x, top + 0.15, z - hd), (x - hw, height + 0.15, z - hd),
                     (x - hw, height, z + hd), (x, top, z + hd), (x, top + 0.15, z + hd),
                     (x - hw, height + 0.15, z + hd)])
    roof.hexahedron([(x, top, z - hd), (x + hw, height, z - hd), (x + hw, height + 0.15, z - hd), (x, top + 0.15, z - hd),
                     (x, top, z + hd), (x + hw, height, z + hd), (x + hw, height + 0.15, z + hd),
                     (x, top + 0.15, z + hd)])
    gable = p.mesh("Gables", WOOD)
    for dz in (-depth / 2, depth / 2):
        gable.face([(x - width / 2, height, z + dz), (x + width / 2, height, z + dz), (x, top, z + dz)],
                   (0.0, 0.0, 1.0 if dz > 0 else -1.0))
    win = p.mesh("Windows", WINDOW)
    wx = x + facing * (width / 2 + 0.02)
    for dz in (-depth / 4, depth / 4):
        win.box((wx, height * 0.55, z + dz), (0.05, 1.0, 0.9))
    # A picket fence in front.
    fence = p.mesh("Fences", WOOD)
    fx = x + facing * (width / 2 + 3.0)
    fence.box((fx, 0.9, z), (0.06, 0.12, depth + 6))
    for k in range(int(depth + 6)):
        fence.box((fx, 0.6, z - (depth + 6) / 2 + k + 0.5), (0.08, 1.2, 0.12))


def village(p, lanes):
    edge = road_edge(lanes) + SHOULDER
    k = 0
    for side in (-1, 1):
        for z in (12, 38, 64, 88):
            off = (z * 7 + side * 13) % 5
            house(p, side * (edge + 12 + off), z, 6 + off % 3, 8, 3 + (off % 2) * 0.4, k + (side > 0), -side)
            k += 1
    # A bus stop shelter on the player's side.
    s = p.mesh("Shelter", lit([0.55, 0.65, 0.75]))
    x = edge + 3
    s.box((x + 1.2, 1.3, 50), (0.1, 2.6, 4))
    s.box((x, 2.65, 50), (2.6, 0.12, 4.2))
    for dz in (-2, 2):
        s.box((x, 1.3, 50 + dz), (2.4, 2.6, 0.08))
    street_lamps(p, [-(edge + 1.0), edge + 1.0], spacing=50, start=25)


def panel_block(p, x, z, width, depth, floors, facing, tint):
    h = floors * 2.8
    p.mesh("Blocks%d" % tint, lit([[0.78, 0.76, 0.7], [0.7, 0.72, 0.74], [0.8, 0.72, 0.62]][tint])).box(
        (x, h / 2, z), (width, h, depth))
    win = p.mesh("BlockWindows", WINDOW)
    wx = x + facing * (width / 2 + 0.03)
    n = int(depth // 3)
    for f in range(floors):
        for i in range(n):
            win.box((wx, 1.4 + f * 2.8, z - depth / 2 + 1.5 + i * 3), (0.05, 1.3, 1.5))


def city_edge(p, lanes):
    edge = road_edge(lanes) + SHOULDER
    curb = p.mesh("Curbs", CONCRETE)
    for side in (-1, 1):
        curb.box((side * (edge + 2.0), 0.08, LENGTH / 2), (3.0, 0.16, LENGTH))
    panel_block(p, edge + 30, 30, 12, 48, 9, -1, 0)
    panel_block(p, edge + 34, 82, 12, 30, 5, -1, 1)
    panel_block(p, -(edge + 28), 55, 12, 60, 9, 1, 2)
    street_lamps(p, [0])


def fields(p, lanes, lamps=False):
    edge = road_edge(lanes) + SHOULDER
    km_post(p, edge + 1.5, 50)
    telegraph_poles(p, -(edge + 8))
    if lamps:
        street_lamps(p, [0])


def bridge(p, lanes):
    """A river under the road: the deck, railings, the banks and the water."""
    edge = road_edge(lanes) + SHOULDER
    quad(p.mesh("Asphalt", ASPHALT), -edge, edge, 0, LENGTH, 0.01)
    markings(p, lanes)
    p.mesh("Median", CONCRETE).box((0, 0.4, LENGTH / 2), (0.5, 0.8, LENGTH))
    deck = p.mesh("Deck", CONCRETE)
    deck.box((0, -0.6, 50), (2 * edge + 1.2, 1.2, 70))
    for z in (28, 50, 72):
        for x in (-edge * 0.5, edge * 0.5):
            deck.box((x, -4.5, z), (1.6, 8, 1.6))
    rail = p.mesh("Railings", METAL)
    for side in (-1, 1):
        rail.box((side * (edge + 0.3), 1.0, LENGTH / 2), (0.1, 0.1, LENGTH))
        for z in range(0, int(LENGTH), 2):
            rail.box((side * (edge + 0.3), 0.5, z + 1), (0.06, 1.0, 0.06))
    banks = p.mesh("Verge", GRASS)
    quad(banks, -VERGE, VERGE, 0, 15, 0.0)
    quad(banks, -VERGE, VERGE, 85, LENGTH, 0.0)
    slope = p.mesh("Banks", GRAVEL)
    slope.face([(-VERGE, 0, 15), (VERGE, 0, 15), (VERGE, -6, 25), (-VERGE, -6, 25)])
    slope.face([(-VERGE, -6, 75), (VERGE, -6, 75), (VERGE, 0, 85), (-VERGE, 0, 85)])
    quad(p.mesh("River", WATER), -VERGE, VERGE, 25, 75, -5.0)
    s = p.mesh("Signs", SIGN_BLUE)
    s.box((edge + 1.5, 2.2, 8), (1.6, 0.8, 0.05))
    p.text("RiverName", "р. Ока", (edge + 1.5, 2.2, 7.95), 0.4)
    p.mesh("Posts", WHITE).box((edge + 1.5, 1.0, 8.06), (0.08, 2.0, 0.08))
    street_lamps(p, [-(edge + 0.6), edge + 0.6], spacing=35, start=15)
    return [box_collider((0, -0.5, 7.5), (2 * VERGE, 1, 15)), box_collider((0, -0.5, 92.5), (2 * VERGE, 1, 15)),
            box_collider((0, -0.6, 50), (2 * edge + 1.2, 1.2, 70)), box_collider((0, 0.5, 50), (0.5, 1, LENGTH)),
            box_collider((-(edge + 0.3), 0.6, 50), (0.2, 1.2, LENGTH)),
            box_collider((edge + 0.3, 0.6, 50), (0.2, 1.2, LENGTH)),
            box_collider((0, -5.5, 50), (2 * VERGE, 1, 50))]


def level_crossing(p, lanes):
    edge = road_edge(lanes) + SHOULDER
    z0 = 50
    sleepers, rails = p.mesh("Sleepers", WOOD), p.mesh("Rails", RAIL)
    for track in (-2.0, 2.0):
        for k in range(-60, 61):
            sleepers.box((k * 2.5, 0.03, z0 + track), (0.25, 0.06, 2.6))
        for dz in (-0.76, 0.76):
            rails.box((0, 0.1, z0 + track + dz), (2 * VERGE, 0.14, 0.08))
    quad(p.mesh("Deck", CONCRETE), -edge, edge, z0 - 4, z0 + 4, 0.015)
    post, red, white = p.mesh("Posts", WHITE), p.mesh("Stripes", RED), p.mesh("CrossSigns", WHITE)
    lamps = p.mesh("SignalLamps", RED_LAMP)
    for side, z in ((1, z0 - 8), (-1, z0 + 8)):
        x = side * (edge + 1.5)
        post.box((x, 1.6, z), (0.14, 3.2, 0.14))
        lamps.box((x, 2.5, z - side * 0.1), (0.5, 0.25, 0.1))
        # St Andrew's cross.
        for a in (35, -35):
            white.box((x, 3.4, z), (0.04, 0.25, 1.5), (a, 0, 0))
        # The barrier arm, raised.
        red.box((x - side * 0.5, 1.0, z), (0.3, 2.0, 0.3))
        for k in range(4):
            (red if k % 2 else white).box((x - side * 0.5, 2.3 + k * 0.9, z), (0.15, 0.9, 0.15))
    hut = p.mesh("Hut", lit([0.6, 0.5, 0.3]))
    hut.box((edge + 8, 1.3, z0 - 12), (3, 2.6, 3))
    p.mesh("Roof1", lit(ROOFS[1])).box((edge + 8, 2.75, z0 - 12), (3.4, 0.3, 3.4))
    km_post(p, -(edge + 1.5), 20)


def overpass(p, lanes):
    edge = road_edge(lanes) + SHOULDER
    c = p.mesh("Overpass", CONCRETE)
    z = 50
    c.box((0, 6.6, z), (2 * edge + 30, 1.2, 12))
    for x in (-(edge + 2.5), 0, edge + 2.5):
        c.box((x, 3.0, z), (1.2, 6.0, 8))
    # Ramps down to the fields on both sides.
    for side in (-1, 1):
        x0 = side * (edge + 15)
        c.hexahedron([(x0, 6.0, z - 6), (x0 + side * 40, 0, z - 6), (x0 + side * 40, 0.3, z - 6), (x0, 7.2, z - 6),
                      (x0, 6.0, z + 6), (x0 + side * 40, 0, z + 6), (x0 + side * 40, 0.3, z + 6), (x0, 7.2, z + 6)])
    rail = p.mesh("Railings", METAL)
    for dz in (-5.9, 5.9):
        rail.box((0, 7.7, z + dz), (2 * edge + 30, 0.1, 0.1))
    p.mesh("Signs", SIGN_BLUE).box((0, 5.4, z - 6.1), (2 * edge - 2, 1.2, 0.1))
    p.text("Direction", "МОСКВА", (edge * 0.5, 5.4, z - 6.17), 0.8)
    street_lamps(p, [0], spacing=40, start=20)
    return [box_collider((x, 3.0, z), (1.2, 6.0, 8)) for x in (-(edge + 2.5), edge + 2.5)]


def police_post(p, lanes):
    edge = road_edge(lanes) + SHOULDER
    booth = p.mesh("Booth", WHITE)
    booth.box((edge + 6, 1.5, 50), (4, 3, 4))
    p.mesh("BoothStripe", SIGN_BLUE).box((edge + 6, 2.2, 50), (4.05, 0.4, 4.05))
    p.text("BoothName", "ДПС", (edge + 6, 2.2, 47.96), 0.36)
    win = p.mesh("Windows", WINDOW)
    win.box((edge + 3.98, 1.8, 50), (0.05, 1.2, 3.2))
    p.mesh("BoothRoof", lit([0.3, 0.3, 0.32])).box((edge + 6, 3.1, 50), (4.6, 0.25, 4.6))
    quad(p.mesh("Lay-by", ASPHALT), edge, edge + 4, 20, 80, 0.012)
    lamps = p.mesh("SignalLamps", RED_LAMP)
    lamps.box((edge + 6, 3.4, 50), (0.4, 0.3, 0.4))
    km_post(p, -(edge + 1.5), 70)
    street_lamps(p, [edge + 1.0], spacing=30, start=20)


def filling_station(p, lanes):
    edge = road_edge(lanes) + SHOULDER
    quad(p.mesh("Forecourt", ASPHALT), edge, edge + 22, 20, 80, 0.012)
    canopy = p.mesh("Canopy", WHITE)
    canopy.box((edge + 11, 5.2, 50), (12, 0.6, 20))
    p.mesh("CanopyBand", RED).box((edge + 11, 5.2, 50), (12.1, 0.3, 20.1))
    for x in (edge + 7, edge + 15):
        for z in (43, 57):
            canopy.box((x, 2.5, z), (0.4, 5, 0.4))
    pumps = p.mesh("Pumps", lit([0.85, 0.6, 0.1]))
    for z in (45, 55):
        pumps.box((edge + 11, 0.8, z), (0.8, 1.6, 1.2))
    p.mesh("Kiosk", lit([0.7, 0.7, 0.65])).box((edge + 30, 1.6, 50), (6, 3.2, 10))
    p.mesh("Canopylights", LAMP).box((edge + 11, 4.88, 50), (8, 0.05, 14))
    p.mesh("Signs", SIGN_BLUE).box((edge + 2, 6, 25), (2, 2, 0.2))
    p.text("StationName", "АЗС", (edge + 2, 6, 24.88), 0.8)
    p.mesh("Posts", WHITE).box((edge + 2, 2.5, 25), (0.2, 5, 0.2))


# name -> (builder, special). A builder adds its meshes and returns extra colliders.
KINDS = {
    "Field": (lambda p, n: fields(p, n), False),
    "FieldLamps": (lambda p, n: fields(p, n, lamps=True), False),
    "Village": (village, False),
    "CityEdge": (city_edge, False),
    "Bridge": (bridge, True),
    "LevelCrossing": (level_crossing, True),
    "Overpass": (overpass, True),
    "PolicePost": (police_post, True),
    "FillingStation": (filling_station, True),
}

# The segments with plants on their verges: the open road. The village, the town's edge
# and the special segments have their own buildings, rails or water beside the road.
PLANTED = ("Field", "FieldLamps")


def segment(kind, lanes):
    """The template of one segment kind for a road of `lanes` lanes each way."""
    build, special = KINDS[kind]
    p = Parts()
    colliders = None
    if kind == "Bridge":
        colliders = bridge(p, lanes)
    else:
        colliders = road(p, lanes, verge=GRASS)
        extra = build(p, lanes)
        if extra:
            colliders += extra
    children = p.nodes()
    if kind in PLANTED:
        # Trees, bushes and grass beside the open road; the wider road has them further out.
        children.append({"template": "World/Scenery/Verge100" if lanes == 2 else "World/Scenery/Verge100Wide"})
    root = node("Segment" + kind, tag="segment_special" if special else "segment", components=colliders,
                children=children)
    return {"object": root}


def name(kind, lanes):
    return "Highway/%s%d" % (kind, lanes)
