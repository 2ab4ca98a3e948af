// Triangle meshes on the CPU side: the procedural primitives scene files name and
// meshes built from inline vertex and index lists. Triangles face outwards where
// (b - a) x (c - a) points; the renderer draws that side.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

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

// Builds a mesh from lists as scene files hold them. Missing normals are smoothed from
// the triangles, missing uvs are zero; returns nullopt (with why) for an index out of
// range, a triangle list not in threes, or lists of different lengths.
std::optional<MeshData> meshFromLists(const std::vector<glm::vec3>& vertices, const std::vector<int>& triangles,
                                      const std::vector<glm::vec3>& normals, const std::vector<glm::vec2>& uvs,
                                      std::string* why = nullptr);

} // namespace engine
