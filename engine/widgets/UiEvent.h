// What a widget does when something happens to it (a click, a new value): a list of
// calls written in the scene data, each naming an object and an operation registered
// with the component registry, plus listeners that code adds. In a scene file:
//
//   "onClick": [{"target": "Menu", "method": "Menu.ButonClick", "argument": "play"},
//               {"target": "Canvas/Shop", "method": "OnClick"}]
//
// "method" is "Type.Operation" or just "Operation" (the first component of the target
// that has it). A call without an argument hands the operation the event's own value
// (a toggle's state, a slider's value) when it takes one. A call that cannot be made
// (target gone, no such component or operation, unfit argument) logs one line and the
// other calls still run.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/data/Reflect.h"

namespace engine {

struct PersistentCall {
    Ref<GameObject> target;
    std::string method;
    OperationArg argument;

    static void reflect(Fields<PersistentCall>& f) {
        f("target", &PersistentCall::target)("method", &PersistentCall::method)("argument", &PersistentCall::argument);
    }
};

// Makes one scene-data call; `sender` names the widget in the log line of a failure.
// Returns whether the operation ran.
bool invokePersistentCall(const Component& sender, const PersistentCall& call, const OperationArg& eventValue);

template <class... Args>
class UiEvent {
public:
    std::vector<PersistentCall> calls;

    void addListener(std::function<void(Args...)> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    // Runs the scene-data calls in order, then the listeners.
    void invoke(const Component& sender, Args... args) const {
        OperationArg value;
        if constexpr (sizeof...(Args) == 1) value = OperationArg((args, ...));
        const auto callsNow = calls; // a call may change the list
        for (const PersistentCall& c : callsNow) invokePersistentCall(sender, c, value);
        const auto listenersNow = listeners_;
        for (const auto& l : listenersNow) l(args...);
    }

private:
    std::vector<std::function<void(Args...)>> listeners_;
};

template <class... Args>
struct FieldCodec<UiEvent<Args...>> {
    static void read(UiEvent<Args...>& v, const nlohmann::json& j, LoadContext& ctx) {
        FieldCodec<std::vector<PersistentCall>>::read(v.calls, j, ctx);
    }
};

// The path of an object from its root ("Canvas/Panel/Play"), for messages.
std::string objectPath(const GameObject& object);

} // namespace engine
