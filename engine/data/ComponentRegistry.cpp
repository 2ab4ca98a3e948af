#include "engine/data/ComponentRegistry.h"

namespace engine {

const ComponentType* ComponentRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

std::string ComponentRegistry::nameOf(const Component& c) const {
    auto it = names_.find(std::type_index(typeid(c)));
    return it == names_.end() ? std::string() : it->second;
}

void ComponentRegistry::addOperationEntry(std::type_index type, Operation op) {
    auto& list = operations_[type];
    for (Operation& existing : list)
        if (existing.name == op.name) {
            existing = std::move(op);
            return;
        }
    list.push_back(std::move(op));
}

const Operation* ComponentRegistry::findOperation(const Component& c, std::string_view name) const {
    auto it = operations_.find(std::type_index(typeid(c)));
    if (it == operations_.end()) return nullptr;
    for (const Operation& op : it->second)
        if (op.name == name) return &op;
    return nullptr;
}

bool ComponentRegistry::handlesPointer(const Component& c) const {
    auto it = names_.find(std::type_index(typeid(c)));
    if (it == names_.end()) return true;
    return byName_.find(it->second)->second.pointerHandler;
}

std::vector<std::string> ComponentRegistry::names() const {
    std::vector<std::string> out;
    for (auto& [n, t] : byName_) out.push_back(n);
    return out;
}

} // namespace engine
