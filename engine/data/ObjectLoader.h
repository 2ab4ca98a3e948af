// Builds object trees from scene and template files.
//
// A scene file is {"objects": [OBJECT...]}; a template file is {"object": OBJECT}.
// OBJECT: {"name", "tag", "layer", "active", "position", "rotation" (Euler degrees),
//          "scale", "template" (start from that resource, then add the rest),
//          "components": [{"type": NAME, "enabled": BOOL, FIELD: VALUE...}], "children": [OBJECT...]}
// References to objects are paths within the same file: in a scene the first part is a
// root object's name; in a template the path starts below the template's root ("" is it).
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"

namespace engine {

class Engine;

// Builds the root objects of a scene document; throws DataError naming file and place.
std::vector<std::unique_ptr<GameObject>> buildSceneObjects(Engine& engine, const std::string& fileLabel,
                                                           const nlohmann::json& doc);

// Builds one object tree from the template at a resource path; throws DataError.
std::unique_ptr<GameObject> buildTemplate(Engine& engine, std::string_view resourcePath);
// Builds one object tree from a template document; throws DataError naming fileLabel.
std::unique_ptr<GameObject> buildTemplateObject(Engine& engine, const std::string& fileLabel,
                                                const nlohmann::json& doc);

} // namespace engine
