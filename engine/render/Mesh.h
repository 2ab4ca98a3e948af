// Triangle meshes on the CPU side: the procedural primitives scene files name, meshes
// built from inline vertex and index lists and mesh resources read from their files.
// Triangles face outwards where (b - a) x (c - a) points; the renderer draws that side.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Resources;

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<uint32_t> indices;
};

// "box" (1 x 1 x 1), "sphere" (radius 0.5), "cylinder" (radius 0.5, height 2, along Y),
// "plane" (10 x 10 on XZ, facing +Y), "wheel" (a tyre of radius 0.5 and width 0.3,
// rolling about X). nullopt for any other name.
std::optional<MeshData> primitiveMesh(std::string_view name);
const std::vector<std::string_view>& primitiveNames();

// A coarser version of a mesh, drawn instead of it while the mesh's bounding sphere is
// less than belowPixels tall on the picture.
struct MeshLod {
    float belowPixels;
    MeshData mesh;
};
// The coarser levels of a primitive, finest first (the wheel has them; the others are
// few triangles already).
std::vector<MeshLod> primitiveLods(std::string_view name);

// The mesh with its vertices gathered into cubes of that size: each cube's corners move
// to one point (one corner per normal direction, so hard edges stay), and what that
// flattens or folds over goes. A standard automatic level of detail.
MeshData clustered(const MeshData& mesh, float cell);
// The coarser levels of the mesh of that name: the primitive's own, or for a mesh of
// kClusterFrom triangles or more, clustered ones where they spare a quarter or more.
inline constexpr size_t kClusterFrom = 200;
std::vector<MeshLod> coarserLevels(std::string_view name, const MeshData& full);

// Builds a mesh from lists as scene files hold them. Missing normals are smoothed from
// the triangles, missing uvs are zero; returns nullopt (with why) for an index out of
// range, a triangle list not in threes, or lists of different lengths.
std::optional<MeshData> meshFromLists(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                      const std::vector<glm::vec3>& normals, const std::vector<glm::vec2>& uvs,
                                      std::string* why = nullptr);

// A mesh resource file ("<path>.mesh" under the resources, as the car generator writes
// them), little-endian: the bytes "T2MS"; uint32 version (1), vertex count, index count
// and flags (1: normals, 2: uvs, 4: 32-bit indices, else 16-bit); float32 x, y, z per
// vertex; then, as the flags say, the normals likewise and u, v per vertex; last the
// indices. The lists are checked as meshFromLists checks them; nullopt (with why) for
// anything else, a file cut short or with bytes left over included.
std::optional<MeshData> meshFromFile(std::string_view bytes, std::string* why = nullptr);

// The mesh resource at a path ("Meshes/Vaz2107/Body" is assets/resources/Meshes/Vaz2107/
// Body.mesh), read on the first ask and shared after by every user of these resources;
// throws DataError naming the file when it is missing or does not read.
std::shared_ptr<const MeshData> loadMeshResource(Resources& resources, std::string_view path);

} // namespace engine
