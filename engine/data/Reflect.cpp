#include "engine/data/Reflect.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace engine {

std::string readableTypeName(const std::type_info& t) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> s(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && s ? s.get() : t.name();
    const size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

void LoadContext::defer(std::string path, std::function<void(GameObject&)> assign) {
    pending_.push_back({std::move(path), where, std::move(assign)});
}

void LoadContext::resolveAll() {
    for (auto& p : pending_) {
        where = p.where;
        GameObject* target = resolver_ ? resolver_(p.path) : nullptr;
        if (!target) throw FieldError("no object '" + p.path + "' in this file");
        p.assign(*target);
    }
    pending_.clear();
}

void readFieldsInto(void* self, const std::vector<FieldInfo>& fields, const std::string& typeName,
                    const nlohmann::json& j, LoadContext& ctx, bool componentEntry) {
    if (!j.is_object()) throw FieldError("expected an object of fields for " + typeName);
    const std::string base = ctx.where;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (componentEntry && (it.key() == "type" || it.key() == "enabled")) continue;
        const FieldInfo* field = nullptr;
        for (auto& f : fields)
            if (f.name == it.key()) field = &f;
        ctx.where = base + "." + it.key();
        if (!field) throw FieldError("unknown field '" + it.key() + "' of " + typeName);
        try {
            field->read(self, *it, ctx);
        } catch (const FieldError& e) { throw FieldError("field '" + it.key() + "' of " + typeName + ": " + e.what()); }
    }
    ctx.where = base;
}

nlohmann::json writeFieldsOf(const void* self, const std::vector<FieldInfo>& fields) {
    nlohmann::json out = nlohmann::json::object();
    for (const FieldInfo& f : fields) out[f.name] = f.write ? f.write(self) : nlohmann::json(nullptr);
    return out;
}

} // namespace engine
