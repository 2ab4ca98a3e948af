// The component types that scene and template files may name, each with a factory
// and its reflected fields. Every subsystem registers its own types at start-up.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

// The value a named operation is called with: none, or one flag, whole number, number
// or text. Scene files write it as null, true/false, 3, 0.5 or "text".
using OperationArg = std::variant<std::monostate, bool, int, float, std::string>;

template <>
struct FieldCodec<OperationArg> {
    static void read(OperationArg& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_null()) v = std::monostate{};
        else if (j.is_boolean()) v = j.get<bool>();
        else if (j.is_number_integer()) v = j.get<int>();
        else if (j.is_number()) v = j.get<float>();
        else if (j.is_string()) v = j.get<std::string>();
        else throw FieldError("expected null, true or false, a number or a text");
    }
    static nlohmann::json write(const OperationArg& v) {
        return std::visit(
            [](const auto& a) -> nlohmann::json {
                if constexpr (std::is_same_v<std::decay_t<decltype(a)>, std::monostate>) return nullptr;
                else return a;
            },
            v);
    }
};

// A public operation of a component type that scene data may call by name (a button's
// click calling Menu.ButonClick("play")). `call` returns false with the reason when the
// argument does not fit.
struct Operation {
    std::string name;
    std::function<bool(Component&, const OperationArg&, std::string& why)> call;
};

// Converts a call's argument to what an operation takes; false when it cannot.
template <class A>
bool operationArgAs(const OperationArg& in, A& out) {
    if constexpr (std::is_same_v<A, std::string>) {
        if (auto* s = std::get_if<std::string>(&in)) return out = *s, true;
    } else if constexpr (std::is_same_v<A, bool>) {
        if (auto* b = std::get_if<bool>(&in)) return out = *b, true;
    } else if constexpr (std::is_same_v<A, int>) {
        if (auto* i = std::get_if<int>(&in)) return out = *i, true;
    } else if constexpr (std::is_same_v<A, float>) {
        if (auto* f = std::get_if<float>(&in)) return out = *f, true;
        if (auto* i = std::get_if<int>(&in)) return out = float(*i), true;
    } else {
        static_assert(sizeof(A) == 0, "operations take no argument or one bool, int, float or std::string");
    }
    return false;
}

// Whether a component type overrides any pointer entry point, told by the type of the
// member: one declared by Component itself means nobody overrode it.
template <class T>
constexpr bool handlesPointerEvents() {
    using Entry = void (Component::*)(const PointerEvent&);
    return !std::is_same_v<decltype(&T::onPointerDown), Entry> || !std::is_same_v<decltype(&T::onPointerUp), Entry> ||
           !std::is_same_v<decltype(&T::onDrag), Entry> || !std::is_same_v<decltype(&T::onPointerClick), Entry>;
}

struct ComponentType {
    std::string name;
    bool pointerHandler = false; // overrides a pointer entry point
    std::function<std::unique_ptr<Component>()> create;
    // Reads the file's fields into a component made by `create`.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> readFields;
    // Every reflected field of such a component, by name (an empty object when it has none).
    std::function<nlohmann::json(const Component&)> writeFields;
};

class ComponentRegistry {
public:
    // T must be default-constructible. Its fields are those of ReflectAs::reflect: T
    // itself, or a base whose fields a subclass without a reflect of its own shares.
    template <class T, class ReflectAs = T>
    void add(const std::string& name) {
        static_assert(std::is_base_of_v<ReflectAs, T> && std::is_base_of_v<Component, ReflectAs>);
        ComponentType type;
        type.name = name;
        type.create = [] { return makeComponent<T>(); };
        type.readFields = [name](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            static const std::vector<FieldInfo> none;
            const std::vector<FieldInfo>* fields = &none;
            if constexpr (Reflected<ReflectAs>) fields = &fieldsOf<ReflectAs>().list;
            ReflectAs* self = static_cast<T*>(&c);
            readFieldsInto(self, *fields, name, j, ctx, true);
        };
        type.writeFields = [](const Component& c) {
            if constexpr (Reflected<ReflectAs>) {
                const ReflectAs* self = static_cast<const T*>(&c);
                return writeFieldsOf(self, fieldsOf<ReflectAs>().list);
            } else {
                return nlohmann::json::object();
            }
        };
        type.pointerHandler = handlesPointerEvents<T>();
        byName_[name] = std::move(type);
        names_[std::type_index(typeid(T))] = name;
    }

    // Named operations, callable from scene data: registry.addOperation<Menu>("ButonClick", &Menu::ButonClick).
    // The operation takes no argument or one bool, int, float or std::string (by value
    // or const reference); what it returns is ignored.
    template <class T, class R>
    void addOperation(const std::string& name, R (T::*fn)()) {
        addOperationEntry(std::type_index(typeid(T)), {name, [fn](Component& c, const OperationArg&, std::string&) {
                                                           (static_cast<T&>(c).*fn)();
                                                           return true;
                                                       }});
    }
    template <class T, class R, class A>
    void addOperation(const std::string& name, R (T::*fn)(A)) {
        using Arg = std::remove_cvref_t<A>;
        addOperationEntry(std::type_index(typeid(T)),
                          {name, [fn](Component& c, const OperationArg& in, std::string& why) {
                               Arg value{};
                               if (!operationArgAs(in, value)) {
                                   why = std::string("it takes ") + argName<Arg>();
                                   return false;
                               }
                               (static_cast<T&>(c).*fn)(value);
                               return true;
                           }});
    }
    // The operation of that name on the component's own type, or nullptr.
    const Operation* findOperation(const Component& c, std::string_view name) const;

    // Whether the component's type overrides a pointer entry point. Types not
    // registered count as handlers, so code-made components get their events.
    bool handlesPointer(const Component& c) const;

    const ComponentType* find(std::string_view name) const;
    // Registered name of a component's dynamic type, or empty.
    std::string nameOf(const Component& c) const;
    std::vector<std::string> names() const;

private:
    template <class A>
    static const char* argName() {
        if constexpr (std::is_same_v<A, std::string>) return "a text";
        else if constexpr (std::is_same_v<A, bool>) return "true or false";
        else if constexpr (std::is_same_v<A, int>) return "a whole number";
        else return "a number";
    }
    void addOperationEntry(std::type_index type, Operation op);

    std::map<std::type_index, std::vector<Operation>> operations_;
    std::map<std::string, ComponentType, std::less<>> byName_;
    std::map<std::type_index, std::string> names_;
};

} // namespace engine
