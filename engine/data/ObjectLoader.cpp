#include "engine/data/ObjectLoader.h"

#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/DataError.h"
#include "engine/data/Resources.h"

namespace engine {
namespace {

constexpr int kMaxTemplateDepth = 16;

class Builder {
public:
    Builder(Engine& engine, std::string file, int depth) : engine_(engine), file_(std::move(file)), depth_(depth) {}

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw DataError(file_, where, what);
    }

    std::unique_ptr<GameObject> object(const nlohmann::json& j, const std::string& where) {
        if (!j.is_object()) fail(where, "expected an object");
        std::unique_ptr<GameObject> obj;
        if (auto t = j.find("template"); t != j.end()) {
            if (!t->is_string()) fail(where + ".template", "expected a resource path");
            if (depth_ >= kMaxTemplateDepth) fail(where + ".template", "templates nested too deeply");
            obj = buildNested(t->get<std::string>(), where + ".template");
        } else {
            obj = std::make_unique<GameObject>(engine_, "GameObject");
        }
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const std::string at = where + "." + key;
            const nlohmann::json& v = *it;
            LoadContext scratch;
            try {
                if (key == "template") continue;
                else if (key == "name") FieldCodec<std::string>::read(obj->name, v, scratch);
                else if (key == "tag") FieldCodec<std::string>::read(obj->tag, v, scratch);
                else if (key == "layer") {
                    FieldCodec<int>::read(obj->layer, v, scratch);
                    if (obj->layer < 0 || obj->layer > 31) throw FieldError("layer must be 0 to 31");
                } else if (key == "active") {
                    bool on = true;
                    FieldCodec<bool>::read(on, v, scratch);
                    obj->setActive(on);
                } else if (key == "position") FieldCodec<glm::vec3>::read(obj->transform.localPosition, v, scratch);
                else if (key == "rotation") {
                    glm::vec3 e{0.f};
                    FieldCodec<glm::vec3>::read(e, v, scratch);
                    obj->transform.localRotation = quatFromEulerDegrees(e);
                } else if (key == "scale") FieldCodec<glm::vec3>::read(obj->transform.localScale, v, scratch);
                else if (key == "components") components(*obj, v, at);
                else if (key == "children") {
                    if (!v.is_array()) throw FieldError("expected a list of objects");
                    for (size_t i = 0; i < v.size(); ++i) {
                        obj->adoptChild(object(v[i], at + "[" + std::to_string(i) + "]"));
                    }
                } else throw FieldError("unknown key '" + key + "'");
            } catch (const FieldError& e) { fail(at, e.what()); }
        }
        return obj;
    }

    void components(GameObject& obj, const nlohmann::json& list, const std::string& where) {
        if (!list.is_array()) throw FieldError("expected a list of components");
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const nlohmann::json& c = list[i];
            if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
                fail(at, "a component needs a \"type\" text");
            const std::string typeName = c["type"].get<std::string>();
            const ComponentType* type = engine_.registry().find(typeName);
            if (!type) fail(at, "unknown component type '" + typeName + "'");
            std::unique_ptr<Component> comp = type->create();
            ctx_.where = at;
            if (auto e = c.find("enabled"); e != c.end()) {
                if (!e->is_boolean()) fail(at + ".enabled", "expected true or false");
                comp->setEnabled(e->get<bool>());
            }
            try {
                type->readFields(*comp, c, ctx_);
            } catch (const FieldError& e) { fail(ctx_.where, e.what()); }
            obj.addComponent(std::move(comp));
        }
    }

    std::unique_ptr<GameObject> buildNested(const std::string& path, const std::string& where) {
        auto file = engine_.resources().resourcePath(path);
        if (!file) fail(where, "bad resource path '" + path + "'");
        const nlohmann::json* doc;
        try {
            doc = &engine_.resources().loadJson(*file);
        } catch (const DataError& e) { fail(where, std::string("template '") + path + "': " + e.what()); }
        return Builder(engine_, engine_.resources().displayName(*file), depth_ + 1).templateRoot(*doc);
    }

    std::unique_ptr<GameObject> templateRoot(const nlohmann::json& doc) {
        if (!doc.is_object() || !doc.contains("object")) fail("", "a template file needs an \"object\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "object") fail(it.key(), "unknown key '" + it.key() + "'");
        auto root = object(doc["object"], "object");
        GameObject* r = root.get();
        ctx_.setResolver([r](std::string_view path) { return r->find(path); });
        resolve();
        return root;
    }

    std::vector<std::unique_ptr<GameObject>> scene(const nlohmann::json& doc) {
        if (!doc.is_object() || !doc.contains("objects")) fail("", "a scene file needs \"objects\"");
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") fail(it.key(), "unknown key '" + it.key() + "'");
        const auto& list = doc["objects"];
        if (!list.is_array()) fail("objects", "expected a list of objects");
        std::vector<std::unique_ptr<GameObject>> roots;
        for (size_t i = 0; i < list.size(); ++i) roots.push_back(object(list[i], "objects[" + std::to_string(i) + "]"));
        ctx_.setResolver([&roots](std::string_view path) -> GameObject* {
            const size_t slash = path.find('/');
            for (auto& r : roots)
                if (r->name == path.substr(0, slash))
                    return slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
            return nullptr;
        });
        resolve();
        return roots;
    }

private:
    void resolve() {
        try {
            ctx_.resolveAll();
        } catch (const FieldError& e) { fail(ctx_.where, e.what()); }
    }

    Engine& engine_;
    std::string file_;
    int depth_;
    LoadContext ctx_;
};

} // namespace

std::vector<std::unique_ptr<GameObject>> buildSceneObjects(Engine& engine, const std::string& fileLabel,
                                                           const nlohmann::json& doc) {
    return Builder(engine, fileLabel, 0).scene(doc);
}

std::unique_ptr<GameObject> buildTemplate(Engine& engine, std::string_view resourcePath) {
    const std::string path(resourcePath);
    auto file = engine.resources().resourcePath(path);
    if (!file) throw DataError(path, "", "bad resource path");
    const nlohmann::json& doc = engine.resources().loadJson(*file);
    return buildTemplateObject(engine, engine.resources().displayName(*file), doc);
}

std::unique_ptr<GameObject> buildTemplateObject(Engine& engine, const std::string& fileLabel,
                                                const nlohmann::json& doc) {
    return Builder(engine, fileLabel, 0).templateRoot(doc);
}

} // namespace engine
