// The whole car as data, for "is this the same car?": every reflected field of every
// component on the car's objects, with each object's active flag and local transform,
// keyed by object path. Read through the component registry, so a field added to any
// component is compared without a test naming it.
//
// Left out: the root's own transform (where the car stands is not the car), the
// transforms and 3D texts of hidden objects (they show nowhere), mesh geometry beyond its name and
// sizes (no part edits it in place), the tuned
// car's load bookkeeping (its list of captions, load count and language) and what the
// parts keep for their own removal (fields named old_...).
#pragma once
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace t2test {

nlohmann::json carSnapshot(engine::Engine& engine, const engine::GameObject& root);

// Each place where the snapshots differ ("WheelFL/model:Wheel.radius: 0.29 vs 0.3"),
// numbers counting as equal within a relative tolerance; empty when they are the same.
std::vector<std::string> snapshotDifferences(const nlohmann::json& a, const nlohmann::json& b, double tolerance = 1e-5);

} // namespace t2test
