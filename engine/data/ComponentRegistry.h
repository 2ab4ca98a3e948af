// The component types that scene and template files may name, each with a factory
// and its reflected fields. Every subsystem registers its own types at start-up.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    // Reads the file's fields into a component made by `create`.
    std::function<void(Component&, const nlohmann::json&, LoadContext&)> readFields;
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
        type.create = [] { return std::make_unique<T>(); };
        type.readFields = [name](Component& c, const nlohmann::json& j, LoadContext& ctx) {
            static const std::vector<FieldInfo> none;
            const std::vector<FieldInfo>* fields = &none;
            if constexpr (Reflected<ReflectAs>) fields = &fieldsOf<ReflectAs>().list;
            ReflectAs* self = static_cast<T*>(&c);
            readFieldsInto(self, *fields, name, j, ctx, true);
        };
        byName_[name] = std::move(type);
        names_[std::type_index(typeid(T))] = name;
    }

    const ComponentType* find(std::string_view name) const;
    // Registered name of a component's dynamic type, or empty.
    std::string nameOf(const Component& c) const;
    std::vector<std::string> names() const;

private:
    std::map<std::string, ComponentType, std::less<>> byName_;
    std::map<std::type_index, std::string> names_;
};

} // namespace engine
