#include "engine/widgets/UiEvent.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

std::string objectPath(const GameObject& object) {
    std::string path = object.name;
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name + "/" + path;
    return path;
}

bool invokePersistentCall(const Component& sender, const PersistentCall& call, const OperationArg& eventValue) {
    const std::string who = objectPath(sender.gameObject());
    GameObject* target = call.target.get();
    if (!target) {
        logWarning(who + ": call of '" + call.method + "' skipped, its target object is gone or was never set");
        return false;
    }
    std::string typeName, opName = call.method;
    if (const size_t dot = call.method.rfind('.'); dot != std::string::npos) {
        typeName = call.method.substr(0, dot);
        opName = call.method.substr(dot + 1);
    }
    ComponentRegistry& registry = sender.engine().registry();
    Component* component = nullptr;
    const Operation* op = nullptr;
    for (auto& c : target->components()) {
        if (!typeName.empty() && registry.nameOf(*c) != typeName) continue;
        if ((op = registry.findOperation(*c, opName))) {
            component = c.get();
            break;
        }
    }
    if (!op) {
        logWarning(who + ": no operation '" + call.method + "' on object '" + objectPath(*target) + "'");
        return false;
    }
    const OperationArg& arg = std::holds_alternative<std::monostate>(call.argument) ? eventValue : call.argument;
    std::string why;
    if (!op->call(*component, arg, why)) {
        logWarning(who + ": call of '" + call.method + "' on object '" + objectPath(*target) + "' skipped: " + why);
        return false;
    }
    return true;
}

} // namespace engine
