/*
 * Builds triangle meshes from three sources, namely shapes made in code, lists of vertices and the
 * binary mesh format, and derives coarser versions of them for drawing small. The round shapes are
 * profiles that lathe revolves, and orientTriangles then settles the winding, so the builders need
 * not care about it. File bytes are decoded by meshFromFile and pass through meshFromLists, which
 * checks them and fills in absent normals and uvs. Other meshes get their levels from
 * coarserLevels, which merges vertices on ever larger grids with clustered.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <unordered_map>

#include "engine/data/DataError.h"
#include "engine/data/Resources.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;

// Puts every triangle's winding in line with its vertices' normals.
void orientTriangles(MeshData& m) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        uint32_t& a = m.indices[t];
        uint32_t& b = m.indices[t + 1];
        uint32_t& c = m.indices[t + 2];
        const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
        const glm::vec3 n = m.normals[a] + m.normals[b] + m.normals[c];
        // A negative product means the face looks away from its normals, and swapping two corners
        // turns it round. A triangle without area gives 0 and is left alone.
        if (glm::dot(face, n) < 0.f) std::swap(b, c);
    }
}

// The corners must go round the outline in order, as the quad is split along a to c.
void addQuad(MeshData& m, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

// A profile point of a surface of revolution about Y: radius, height, and the normal
// in the (radius, height) plane.
struct ProfilePoint {
    float r, y;
    glm::vec2 n;
};

// Revolves each strip (a polyline of the profile) about Y with `segments` steps; strips
// meet at hard edges.
void lathe(MeshData& m, const std::vector<std::vector<ProfilePoint>>& strips, int segments) {
    for (const auto& strip : strips) {
        // Indices are counted from the vertices already in the mesh. Strips share none, which is
        // what keeps the edges between them hard.
        const uint32_t base = uint32_t(m.positions.size());
        for (size_t i = 0; i < strip.size(); ++i) {
            // The last step repeats the first one's place with u = 1 instead of 0, so the texture
            // does not run backwards across the seam. 32 segments make 33 vertices a ring.
            for (int s = 0; s <= segments; ++s) {
                const float a = 2.f * kPi * float(s) / float(segments);
                const float ca = std::cos(a), sa = std::sin(a);
                const ProfilePoint& p = strip[i];
                m.positions.push_back({p.r * ca, p.y, p.r * sa});
                m.normals.push_back(glm::normalize(glm::vec3(p.n.x * ca, p.n.y, p.n.x * sa)));
                // v runs from 0 to 1 along the strip; a strip needs at least two points, or this
                // divides by zero.
                m.uvs.push_back({float(s) / float(segments), float(i) / float(strip.size() - 1)});
            }
        }
        const uint32_t row = uint32_t(segments + 1);
        for (uint32_t i = 0; i + 1 < strip.size(); ++i)
            for (uint32_t s = 0; s < uint32_t(segments); ++s)
                addQuad(m, base + i * row + s, base + i * row + s + 1, base + (i + 1) * row + s + 1,
                        base + (i + 1) * row + s);
    }
}

// A cube of side 1 about the origin. Each face has four vertices of its own, 24 in total, so that
// normals and uvs do not blend across edges.
MeshData box() {
    MeshData m;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.f, -1.f}) {
            const glm::vec3 n = axes[axis] * sign;
            // The two axes after the face's own span it: for X they are Y and Z. On the three
            // negative faces this order winds the wrong way round, which orientTriangles puts
            // right.
            const glm::vec3 u = axes[(axis + 1) % 3] * 0.5f;
            const glm::vec3 v = axes[(axis + 2) % 3] * 0.5f;
            const glm::vec3 c = n * 0.5f;
            const uint32_t base = uint32_t(m.positions.size());
            const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
            for (auto k : corners) {
                m.positions.push_back(c + u * k.x + v * k.y);
                m.normals.push_back(n);
                m.uvs.push_back((k + 1.f) * 0.5f);
            }
            addQuad(m, base, base + 1, base + 2, base + 3);
        }
    return m;
}

// Revolves a half circle of radius 0.5 from the bottom pole to the top. On a unit circle the
// normal is the direction itself, so it reuses the same sine and cosine. 17 points by 33 steps
// make 561 vertices.
MeshData sphere() {
    std::vector<ProfilePoint> arc;
    const int rings = 16;
    for (int i = 0; i <= rings; ++i) {
        const float a = -kPi / 2 + kPi * float(i) / float(rings);
        arc.push_back({0.5f * std::cos(a), 0.5f * std::sin(a), {std::cos(a), std::sin(a)}});
    }
    MeshData m;
    lathe(m, {arc}, 32);
    return m;
}

// Radius 0.5 and height 2, from -1 to 1. The bottom, the wall and the top are separate strips, so
// the rims carry two normals and stay sharp.
MeshData cylinder() {
    MeshData m;
    lathe(m,
          {{{0.f, -1.f, {0, -1}}, {0.5f, -1.f, {0, -1}}},
           {{0.5f, -1.f, {1, 0}}, {0.5f, 1.f, {1, 0}}},
           {{0.5f, 1.f, {0, 1}}, {0.f, 1.f, {0, 1}}}},
          32);
    return m;
}

// A flat square of side 10 at height 0, facing up: 11 by 11 vertices and 200 triangles.
MeshData plane() {
    MeshData m;
    const int n = 10;
    for (int z = 0; z <= n; ++z)
        for (int x = 0; x <= n; ++x) {
            m.positions.push_back({-5.f + float(x), 0.f, -5.f + float(z)});
            m.normals.push_back({0, 1, 0});
            m.uvs.push_back({float(x) / n, float(z) / n});
        }
    for (uint32_t z = 0; z < uint32_t(n); ++z)
        for (uint32_t x = 0; x < uint32_t(n); ++x) {
            // A row holds n + 1 vertices, so a + n + 1 is the vertex one step further in z. This
            // order winds facing down until orientTriangles flips it.
            const uint32_t a = z * (n + 1) + x;
            addQuad(m, a, a + 1, a + n + 2, a + n + 1);
        }
    return m;
}

// How finely a tyre is built: steps round the axle and steps of each rounded shoulder.
struct TyreDetail {
    int segments;
    int shoulderSteps;
};

// A tyre: flat sidewalls down to a hub, rounded shoulders and a flat tread, turned to
// roll about X. The hub is a recessed ring that ends under the rim: every rim of the
// wheel models covers a radius of 0.24, but many leave a dark ring of the hub showing.
MeshData wheel(const TyreDetail& d) {
    const float radius = 0.5f, halfWidth = 0.15f, shoulder = 0.05f, hub = 0.3f, under = 0.24f;
    std::vector<std::vector<ProfilePoint>> strips;
    strips.push_back({{hub, -halfWidth, {0, -1}}, {radius - shoulder, -halfWidth, {0, -1}}});
    std::vector<ProfilePoint> tread;
    const float steps = float(d.shoulderSteps);
    // A quarter circle of radius 0.05 round the point (0.45, -0.1), from facing sideways to facing
    // outwards.
    for (int i = 0; i <= d.shoulderSteps; ++i) { // shoulder towards -Y
        const float a = -kPi / 2 + (kPi / 2) * float(i) / steps;
        tread.push_back({radius - shoulder + shoulder * std::cos(a),
                         -halfWidth + shoulder + shoulder * std::sin(a),
                         {std::cos(a), std::sin(a)}});
    }
    // Goes on in the same strip: the step from the first arc's end at height -0.1 to this one's
    // start at 0.1 is the flat tread, and both ends have outward normals.
    for (int i = 0; i <= d.shoulderSteps; ++i) { // shoulder towards +Y
        const float a = (kPi / 2) * float(i) / steps;
        tread.push_back({radius - shoulder + shoulder * std::cos(a),
                         halfWidth - shoulder + shoulder * std::sin(a),
                         {std::cos(a), std::sin(a)}});
    }
    strips.push_back(tread);
    strips.push_back({{radius - shoulder, halfWidth, {0, 1}}, {hub, halfWidth, {0, 1}}});
    // The recessed rings lie at 0.6 of the half width, 0.09 from the middle, and run from radius
    // 0.3 in to 0.24.
    strips.push_back({{hub, -halfWidth * 0.6f, {0, -1}}, {under, -halfWidth * 0.6f, {0, -1}}});
    strips.push_back({{hub, halfWidth * 0.6f, {0, 1}}, {under, halfWidth * 0.6f, {0, 1}}});
    // Short walls facing the axle close the step between each sidewall and its ring.
    strips.push_back({{hub, -halfWidth, {-1, 0}}, {hub, -halfWidth * 0.6f, {-1, 0}}});
    strips.push_back({{hub, halfWidth * 0.6f, {-1, 0}}, {hub, halfWidth, {-1, 0}}});
    MeshData m;
    lathe(m, strips, d.segments);
    // Swapping two coordinates mirrors the mesh and so reverses its winding; both callers run
    // orientTriangles afterwards.
    for (auto& p : m.positions) p = {p.y, p.x, p.z}; // axis Y -> X
    for (auto& n : m.normals) n = {n.y, n.x, n.z};
    return m;
}

// The tyre up close, and its coarser levels by the height it takes on the picture: each
// keeps the outline within about a pixel of round where it is drawn.
constexpr TyreDetail kTyreFull{28, 3};
constexpr struct {
    float belowPixels;
    TyreDetail detail;
} kTyreLods[] = {{120.f, {20, 2}}, {40.f, {12, 1}}};

} // namespace

// coarserLevels uses this list to tell primitives from other meshes, so a shape added to
// primitiveMesh has to be named here as well.
const std::vector<std::string_view>& primitiveNames() {
    static const std::vector<std::string_view> names = {"box", "sphere", "cylinder", "plane", "wheel"};
    return names;
}

std::optional<MeshData> primitiveMesh(std::string_view name) {
    MeshData m;
    if (name == "box") m = box();
    else if (name == "sphere") m = sphere();
    else if (name == "cylinder") m = cylinder();
    else if (name == "plane") m = plane();
    else if (name == "wheel") m = wheel(kTyreFull);
    else return std::nullopt;
    orientTriangles(m);
    return m;
}

// Of the primitives only the wheel has coarser levels; the others get an empty list.
std::vector<MeshLod> primitiveLods(std::string_view name) {
    std::vector<MeshLod> lods;
    if (name != "wheel") return lods;
    for (const auto& l : kTyreLods) {
        lods.push_back({l.belowPixels, wheel(l.detail)});
        orientTriangles(lods.back().mesh);
    }
    return lods;
}

// Simplifies by laying a grid of `cell`-sized cubes over the mesh and merging what falls into the
// same cube. An empty mesh or a cell size of 0 or less returns the mesh unchanged.
MeshData clustered(const MeshData& m, float cell) {
    MeshData out;
    if (m.positions.empty() || cell <= 0.f) return m;
    // Measuring from the lowest corner keeps the cell numbers from going negative, which the
    // unsigned packing below relies on.
    glm::vec3 lo = m.positions[0];
    for (const glm::vec3& p : m.positions) lo = glm::min(lo, p);
    // Each vertex's cell, and each cell's place: the mean of its vertices, shared by all
    // the corners in it so that no seam opens between faces.
    auto cellOf = [&](const glm::vec3& p) {
        const glm::uvec3 c(glm::max(glm::floor((p - lo) / cell), glm::vec3(0.f)));
        // Each axis gets 21 bits, so ids stay distinct up to 2097151 cells an axis. coarserLevels
        // asks for about 256 at most.
        return uint64_t(c.x) | uint64_t(c.y) << 21 | uint64_t(c.z) << 42;
    };
    std::unordered_map<uint64_t, std::pair<glm::vec3, int>> cells;
    std::vector<uint64_t> cellIds(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        cellIds[i] = cellOf(m.positions[i]);
        auto& [sum, n] = cells[cellIds[i]];
        sum += m.positions[i];
        ++n;
    }
    // A corner per cell and normal direction: hard edges stay hard, smooth ones smooth.
    auto bin = [](const glm::vec3& n) {
        // Rounding to halves groups normals that point roughly the same way: (0, 1, 0) becomes (2,
        // 4, 2) and bin 72, while (0, -1, 0) becomes (2, 0, 2) and bin 52.
        const glm::ivec3 q = glm::ivec3(glm::round(n * 2.f)) + 2; // 0..4 each way
        return uint64_t(q.x + 5 * (q.y + 5 * q.z));
    };
    std::unordered_map<uint64_t, uint32_t> corners; // cell x 125 + normal bin -> output vertex
    std::vector<uint32_t> cornerOf(m.positions.size());
    for (size_t i = 0; i < m.positions.size(); ++i) {
        // There are 125 bins, numbered 0 to 124, so cell 2 with bin 7 gets key 257 and no other
        // bin of a neighbouring cell reaches it.
        const uint64_t key = cellIds[i] * 125u + bin(m.normals[i]);
        // The value is the index the vertex will have if it is new; a known key keeps its earlier
        // one.
        auto [it, fresh] = corners.emplace(key, uint32_t(out.positions.size()));
        if (fresh) {
            const auto& [sum, n] = cells[cellIds[i]];
            out.positions.push_back(sum / float(n));
            out.normals.push_back(glm::vec3(0.f));
            // The uv comes from the first vertex to arrive and is not averaged, unlike the
            // position and the normal.
            out.uvs.push_back(m.uvs[i]);
        }
        out.normals[it->second] += m.normals[i];
        cornerOf[i] = it->second;
    }
    // Normals that cancel out to zero cannot be normalised and point up instead.
    for (glm::vec3& n : out.normals) n = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
        // Two corners in one cell now share a place, so the triangle has shrunk to a line or a
        // point.
        if (cellIds[a] == cellIds[b] || cellIds[b] == cellIds[c] || cellIds[a] == cellIds[c]) continue; // gone
        const uint32_t ca = cornerOf[a], cb = cornerOf[b], cc = cornerOf[c];
        const glm::vec3 face = glm::cross(out.positions[cb] - out.positions[ca], out.positions[cc] - out.positions[ca]);
        // Folded over by the collapse: it would show its back.
        if (glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) <= 0.f) continue;
        out.indices.insert(out.indices.end(), {ca, cb, cc});
    }
    return out;
}

// Primitives use their own levels, rebuilt from the shape; other meshes are clustered, with the
// finest level first.
std::vector<MeshLod> coarserLevels(std::string_view name, const MeshData& full) {
    const auto& primitives = primitiveNames();
    if (std::find(primitives.begin(), primitives.end(), name) != primitives.end()) return primitiveLods(name);
    std::vector<MeshLod> lods;
    // Meshes with fewer than kClusterFrom triangles get no coarser levels.
    if (full.indices.size() / 3 < kClusterFrom || full.positions.empty()) return lods;
    glm::vec3 lo = full.positions[0], hi = lo;
    for (const glm::vec3& p : full.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // The diagonal of the bounding box stands for the mesh's size on the picture. If it is 0,
    // clustered returns the full mesh and the check below drops each level.
    const float across = glm::length(hi - lo);
    size_t triangles = full.indices.size() / 3;
    // At 320 pixels a cell is 1/256 of the diagonal, at 60 it is 1/48. Each level starts from the
    // full mesh, so merging errors do not add up.
    for (float below : {320.f, 140.f, 60.f}) {
        // Cells of about 1.25 pixels where the level starts to be drawn.
        MeshData coarse = clustered(full, across * 1.25f / below);
        const size_t left = coarse.indices.size() / 3;
        // A level must have at most three quarters of the triangles of the last one kept. After
        // 1000, a level of 800 is skipped and one of 700 is kept, and the next may have 525 at
        // most.
        if (left == 0 || left * 4 > triangles * 3) continue; // not worth a level of its own
        triangles = left;
        lods.push_back({below, std::move(coarse)});
    }
    return lods;
}

// Normals and uvs may be empty, otherwise there must be one per vertex. On failure the result is
// empty and `why`, if given, says what is wrong; on success `why` is not touched.
std::optional<MeshData> meshFromLists(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                      const std::vector<glm::vec3>& normals, const std::vector<glm::vec2>& uvs,
                                      std::string* why) {
    auto fail = [why](std::string text) -> std::optional<MeshData> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    if (triangles.size() % 3 != 0)
        return fail("the triangle list has " + std::to_string(triangles.size()) + " indices, not a multiple of 3");
    if (!normals.empty() && normals.size() != vertices.size())
        return fail(std::to_string(normals.size()) + " normals for " + std::to_string(vertices.size()) + " vertices");
    if (!uvs.empty() && uvs.size() != vertices.size())
        return fail(std::to_string(uvs.size()) + " uvs for " + std::to_string(vertices.size()) + " vertices");
    MeshData m;
    m.positions = vertices;
    for (size_t i = 0; i < triangles.size(); ++i) {
        const int t = triangles[i];
        // The negative test comes first, as a negative index cast to size_t would become a huge
        // number.
        if (t < 0 || size_t(t) >= vertices.size())
            return fail("triangle index " + std::to_string(t) + " at " + std::to_string(i) + " is outside the " +
                        std::to_string(vertices.size()) + " vertices");
        m.indices.push_back(uint32_t(t));
    }
    if (normals.empty()) {
        // Each vertex sums the cross products of its triangles. Their length is twice the area, so
        // large faces weigh more, and a vertex no triangle uses stays at zero and ends up pointing
        // up.
        m.normals.assign(vertices.size(), glm::vec3(0.f));
        for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
            const glm::vec3& a = m.positions[m.indices[t]];
            const glm::vec3 face =
                glm::cross(m.positions[m.indices[t + 1]] - a, m.positions[m.indices[t + 2]] - a); // area-weighted
            for (int k = 0; k < 3; ++k) m.normals[m.indices[t + k]] += face;
        }
        for (auto& n : m.normals) n = glm::length(n) > 0.f ? glm::normalize(n) : glm::vec3(0, 1, 0);
    } else {
        m.normals = normals;
    }
    m.uvs = uvs.empty() ? std::vector<glm::vec2>(vertices.size(), glm::vec2(0.f)) : uvs;
    return m;
}

namespace {

constexpr std::string_view kMeshMagic = "T2MS";
constexpr uint32_t kMeshVersion = 1;
// Bits of the flags word: the first two say which optional blocks are present, the third that
// indices take 4 bytes instead of 2.
constexpr uint32_t kHasNormals = 1, kHasUvs = 2, kWideIndices = 4;
// The magic's 4 bytes and four 4-byte numbers.
constexpr size_t kMeshHeader = 20;

// Reads the little-endian values of a mesh file in order.
struct ByteReader {
    // Moves on with each read and has no end to check against, so the caller must have verified
    // the length first.
    const unsigned char* p;
    uint32_t u32() {
        // Put together byte by byte, so neither the machine's byte order nor the alignment of `p`
        // matters.
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        p += 4;
        return v;
    }
    uint32_t u16() {
        const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
        p += 2;
        return v;
    }
    float f32() { return std::bit_cast<float>(u32()); }
};

} // namespace

std::optional<MeshData> meshFromFile(std::string_view bytes, std::string* why) {
    auto fail = [why](std::string text) -> std::optional<MeshData> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    if (bytes.size() < kMeshHeader || bytes.substr(0, 4) != kMeshMagic) return fail("not a mesh file");
    ByteReader in{reinterpret_cast<const unsigned char*>(bytes.data()) + 4};
    // Declared in the order the file stores them, since the initialisers run from left to right.
    const uint32_t version = in.u32(), vertices = in.u32(), indices = in.u32(), flags = in.u32();
    if (version != kMeshVersion) return fail("mesh file version " + std::to_string(version) + ", not 1");
    if (flags & ~(kHasNormals | kHasUvs | kWideIndices)) return fail("unknown flags " + std::to_string(flags));
    const uint64_t perVertex = 12 + (flags & kHasNormals ? 12 : 0) + (flags & kHasUvs ? 8 : 0);
    // Computed in 64 bits, where two 32-bit counts cannot overflow it. Three vertices with normals
    // and uvs and three short indices take 20 + 32 * 3 + 2 * 3 = 122 bytes.
    const uint64_t want = kMeshHeader + perVertex * vertices + uint64_t(flags & kWideIndices ? 4 : 2) * indices;
    // An exact match is required before anything is allocated, so wrong counts cannot ask for more
    // than the file holds and the reader stays inside the bytes.
    if (bytes.size() != want)
        return fail(std::to_string(bytes.size()) + " bytes where " + std::to_string(vertices) + " vertices and " +
                    std::to_string(indices) + " indices take " + std::to_string(want));
    auto vec3s = [&](std::vector<glm::vec3>& out) {
        out.resize(vertices);
        for (auto& v : out) v.x = in.f32(), v.y = in.f32(), v.z = in.f32();
    };
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<int> triangles(indices);
    // The blocks follow one another without gaps, so they must be read in this order: positions,
    // normals, uvs, indices.
    vec3s(positions);
    if (flags & kHasNormals) vec3s(normals);
    if (flags & kHasUvs) {
        uvs.resize(vertices);
        for (auto& v : uvs) v.x = in.f32(), v.y = in.f32();
    }
    for (int& t : triangles) {
        // Compared while still unsigned, before the conversion to int could turn a large value
        // negative.
        const uint32_t i = flags & kWideIndices ? in.u32() : in.u16();
        if (i >= vertices)
            return fail("index " + std::to_string(i) + " is outside the " + std::to_string(vertices) + " vertices");
        t = int(i);
    }
    return meshFromLists(positions, triangles, normals, uvs, why);
}

// Throws DataError both for a path that does not resolve and for bytes that do not decode, the
// latter with meshFromFile's reason.
std::shared_ptr<const MeshData> loadMeshResource(Resources& resources, std::string_view path) {
    auto file = resources.resourcePath(path, ".mesh");
    if (!file) throw DataError(std::string(path), "", "bad resource path");
    return resources.loadDecoded<MeshData>(*file, [&resources](const std::filesystem::path& f) {
        std::string why;
        auto mesh = meshFromFile(resources.readFile(f), &why);
        if (!mesh) throw DataError(resources.displayName(f), "", why);
        return std::move(*mesh);
    });
}

} // namespace engine
