#include "tests/tuning/CarSnapshot.h"

#include <cmath>
#include <map>

#include "engine/data/ComponentRegistry.h"
#include "engine/render/RenderComponents.h"

namespace t2test {

namespace {

using nlohmann::json;

bool leftOut(const std::string& type, const std::string& field) {
    if (field.rfind("old_", 0) == 0) return true;
    return type == "Upgradable" && (field == "list" || field == "ucount" || field == "lang");
}

void snapshotObject(engine::Engine& engine, const engine::GameObject& o, const std::string& path, bool isRoot,
                    json& out) {
    json& entry = out[path];
    entry["active"] = o.activeSelf();
    // Where a hidden object stands shows nowhere (a needle last turned before its gauge went).
    if (!isRoot && o.activeInHierarchy()) {
        const auto& t = o.transform;
        entry["position"] = {t.localPosition.x, t.localPosition.y, t.localPosition.z};
        entry["rotation"] = {t.localRotation.w, t.localRotation.x, t.localRotation.y, t.localRotation.z};
        entry["scale"] = {t.localScale.x, t.localScale.y, t.localScale.z};
    }
    std::map<std::string, int> seenTypes;
    for (const auto& c : o.components()) {
        const std::string type = engine.registry().nameOf(*c);
        const engine::ComponentType* info = engine.registry().find(type);
        std::string key = type.empty() ? "unregistered" : type;
        if (int n = seenTypes[key]++) key += "#" + std::to_string(n);
        json fields;
        if (auto* mesh = dynamic_cast<const engine::MeshFilter*>(c.get())) {
            // Geometry is the looks' own data, which no part edits in place (a new wheel
            // is a new object): its name and the sizes of the mesh it stands for tell one
            // mesh from another, at a fraction of the cost of every vertex.
            const auto data = engine::meshOf(*mesh);
            fields = {{"mesh", mesh->mesh},
                      {"vertices", data ? data->positions.size() : 0},
                      {"triangles", data ? data->indices.size() : 0}};
        } else {
            fields = info ? info->writeFields(*c) : json::object();
        }
        for (auto it = fields.begin(); it != fields.end();)
            it = leftOut(type, it.key()) ? fields.erase(it) : std::next(it);
        // Nor what a hidden display says (a read-out last copied while its part was on).
        if (type == "TextMesh" && !o.activeInHierarchy()) fields.erase("text");
        fields["enabled"] = c->enabled();
        entry["components"][key] = fields;
    }
    std::map<std::string, int> seenNames;
    for (const auto& child : o.children()) {
        if (child->destroyPending()) continue; // a wheel model replaced this frame
        std::string name = child->name;
        if (int n = seenNames[name]++) name += "#" + std::to_string(n);
        snapshotObject(engine, *child, path + "/" + name, false, out);
    }
}

// The place of a value: the keys and indices leading to it, joined only when a
// difference is reported.
using Place = std::vector<std::string>;

std::string joined(const Place& place) {
    std::string out;
    for (const std::string& p : place) out += p;
    return out;
}

void diff(const json& a, const json& b, Place& place, double tolerance, std::vector<std::string>& out) {
    auto report = [&](const std::string& what) { out.push_back(joined(place) + ": " + what); };
    if (a.is_number() && b.is_number()) {
        const double x = a.get<double>(), y = b.get<double>();
        if (std::fabs(x - y) > tolerance * std::max(1.0, std::max(std::fabs(x), std::fabs(y))))
            report(a.dump() + " vs " + b.dump());
        return;
    }
    if (a.type() != b.type()) return report(a.dump() + " vs " + b.dump());
    if (a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            place.push_back("." + it.key());
            auto other = b.find(it.key());
            if (other == b.end()) report("only in the first");
            else diff(*it, *other, place, tolerance, out);
            place.pop_back();
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) out.push_back(joined(place) + "." + it.key() + ": only in the second");
        return;
    }
    if (a.is_array()) {
        if (a.size() != b.size())
            return report(std::to_string(a.size()) + " vs " + std::to_string(b.size()) + " entries");
        for (size_t i = 0; i < a.size(); ++i) {
            place.push_back("[" + std::to_string(i) + "]");
            diff(a[i], b[i], place, tolerance, out);
            place.pop_back();
        }
        return;
    }
    if (a != b) report(a.dump() + " vs " + b.dump());
}

} // namespace

json carSnapshot(engine::Engine& engine, const engine::GameObject& root) {
    json out = json::object();
    snapshotObject(engine, root, root.name, true, out);
    return out;
}

std::vector<std::string> snapshotDifferences(const json& a, const json& b, double tolerance) {
    std::vector<std::string> out;
    Place place;
    diff(a, b, place, tolerance, out);
    return out;
}

} // namespace t2test
