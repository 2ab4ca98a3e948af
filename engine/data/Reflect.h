// Field reflection: a component or data struct lists its public fields once,
//
//   static void reflect(engine::Fields<Upgrade>& f) { f("kind", &Upgrade::kind)("installed", &Upgrade::installed); }
//
// and scene and template files can then set any of them by name. References to other
// objects of the same file are written as paths and resolved after the file is built.
#pragma once
#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/DataError.h"

namespace engine {

std::string readableTypeName(const std::type_info& t);

// Collects object references while a file is built and resolves them at the end.
class LoadContext {
public:
    using Resolver = std::function<GameObject*(std::string_view path)>;

    void setResolver(Resolver r) { resolver_ = std::move(r); }
    // Queues assign(target) for the object at path; the place is kept for messages.
    void defer(std::string path, std::function<void(GameObject&)> assign);
    // Resolves every queued reference; throws FieldError naming the place of a bad one.
    void resolveAll();

    // Place of the value being read, for messages ("objects[2].components[0].car_name").
    std::string where;

private:
    struct Pending {
        std::string path, where;
        std::function<void(GameObject&)> assign;
    };
    Resolver resolver_;
    std::vector<Pending> pending_;
};

struct FieldInfo {
    std::string name;
    // Reads a JSON value into the field of the object at `self` (exactly the reflected type).
    std::function<void(void* self, const nlohmann::json&, LoadContext&)> read;
    // The field's value as JSON (what a file would hold; references by object name), for
    // comparing and showing objects. Null for a type whose codec cannot write.
    std::function<nlohmann::json(const void* self)> write;
};

template <class T>
struct FieldCodec; // specialised per field type below

// A field's value as JSON, where its codec knows how to write it; null otherwise.
template <class F>
nlohmann::json writeField(const F& v) {
    if constexpr (requires { FieldCodec<F>::write(v); }) return FieldCodec<F>::write(v);
    else return nullptr;
}

template <class T>
class Fields {
public:
    template <class C, class F>
    Fields& operator()(const char* name, F C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field must belong to the reflected type or a base");
        list.push_back({name,
                        [member](void* self, const nlohmann::json& j, LoadContext& ctx) {
                            FieldCodec<F>::read(static_cast<T*>(self)->*member, j, ctx);
                        },
                        [member](const void* self) { return writeField(static_cast<const T*>(self)->*member); }});
        return *this;
    }
    const FieldInfo* find(std::string_view name) const {
        for (auto& f : list)
            if (f.name == name) return &f;
        return nullptr;
    }
    std::vector<FieldInfo> list;
};

template <class T>
concept Reflected = requires(Fields<T>& f) {
    T::reflect(f);
};

template <Reflected T>
const Fields<T>& fieldsOf() {
    static const Fields<T> fields = [] {
        Fields<T> f;
        T::reflect(f);
        return f;
    }();
    return fields;
}

// Reads a JSON object into a reflected value; unknown keys are errors. A component
// entry also holds the loader's own keys "type" and "enabled", which are skipped.
void readFieldsInto(void* self, const std::vector<FieldInfo>& fields, const std::string& typeName,
                    const nlohmann::json& j, LoadContext& ctx, bool componentEntry = false);
// Every field of a reflected value as one JSON object, by field name.
nlohmann::json writeFieldsOf(const void* self, const std::vector<FieldInfo>& fields);

template <>
struct FieldCodec<bool> {
    static void read(bool& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_boolean()) throw FieldError("expected true or false");
        v = j.get<bool>();
    }
    static nlohmann::json write(const bool& v) { return v; }
};
template <>
struct FieldCodec<int> {
    static void read(int& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number_integer()) throw FieldError("expected a whole number");
        v = j.get<int>();
    }
    static nlohmann::json write(const int& v) { return v; }
};
template <>
struct FieldCodec<float> {
    static void read(float& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a number");
        v = j.get<float>();
    }
    static nlohmann::json write(const float& v) { return v; }
};
template <>
struct FieldCodec<double> {
    static void read(double& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_number()) throw FieldError("expected a number");
        v = j.get<double>();
    }
    static nlohmann::json write(const double& v) { return v; }
};
template <>
struct FieldCodec<std::string> {
    static void read(std::string& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_string()) throw FieldError("expected a text");
        v = j.get<std::string>();
    }
    static nlohmann::json write(const std::string& v) { return v; }
};
template <int N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> {
    static void read(glm::vec<N, float, glm::defaultp>& v, const nlohmann::json& j, LoadContext&) {
        if (!j.is_array() || j.size() != size_t(N))
            throw FieldError("expected a list of " + std::to_string(N) + " numbers");
        for (int i = 0; i < N; ++i) {
            if (!j[i].is_number()) throw FieldError("expected a list of " + std::to_string(N) + " numbers");
            v[i] = j[i].get<float>();
        }
    }
    static nlohmann::json write(const glm::vec<N, float, glm::defaultp>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (int i = 0; i < N; ++i) out.push_back(v[i]);
        return out;
    }
};
template <class E>
requires std::is_enum_v<E>
struct FieldCodec<E> {
    // Enumerations are written as their number, or by name where the type lists its
    // names with a free function `enumNames(E)` returning a list of texts.
    static void read(E& v, const nlohmann::json& j, LoadContext&) {
        if (j.is_number_integer()) {
            v = E(j.get<int>());
            return;
        }
        if constexpr (requires { enumNames(E{}); }) {
            if (j.is_string()) {
                int i = 0;
                for (std::string_view n : enumNames(E{})) {
                    if (n == j.get<std::string>()) {
                        v = E(i);
                        return;
                    }
                    ++i;
                }
                throw FieldError("unknown value '" + j.get<std::string>() + "'");
            }
        }
        throw FieldError("expected a whole number or a name");
    }
    static nlohmann::json write(const E& v) { return int(v); }
};
template <class E>
struct FieldCodec<std::vector<E>> {
    static void read(std::vector<E>& v, const nlohmann::json& j, LoadContext& ctx) {
        if (!j.is_array()) throw FieldError("expected a list");
        // Size first so that references deferred into elements stay valid.
        v.clear();
        v.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            try {
                FieldCodec<E>::read(v[i], j[i], ctx);
            } catch (const FieldError& e) { throw FieldError("[" + std::to_string(i) + "]: " + e.what()); }
        }
    }
    static nlohmann::json write(const std::vector<E>& v) {
        nlohmann::json out = nlohmann::json::array();
        for (const E& e : v) out.push_back(writeField(e));
        return out;
    }
};
template <>
struct FieldCodec<Ref<GameObject>> {
    static void read(Ref<GameObject>& v, const nlohmann::json& j, LoadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) throw FieldError("expected an object path or null");
        ctx.defer(j.get<std::string>(), [&v](GameObject& g) { v = &g; });
    }
    static nlohmann::json write(const Ref<GameObject>& v) {
        return v ? nlohmann::json(v->name) : nlohmann::json(nullptr);
    }
};
template <class T>
requires std::is_base_of_v<Component, T>
struct FieldCodec<Ref<T>> {
    // A component reference names the object; the first component of the type is taken.
    static void read(Ref<T>& v, const nlohmann::json& j, LoadContext& ctx) {
        v.reset();
        if (j.is_null()) return;
        if (!j.is_string()) throw FieldError("expected an object path or null");
        std::string path = j.get<std::string>();
        ctx.defer(path, [&v, path](GameObject& g) {
            T* t = g.getComponent<T>();
            if (!t) throw FieldError("object '" + path + "' has no " + readableTypeName(typeid(T)));
            v = t;
        });
    }
    static nlohmann::json write(const Ref<T>& v) {
        return v ? nlohmann::json(v->gameObject().name) : nlohmann::json(nullptr);
    }
};
template <Reflected S>
requires(!std::is_base_of_v<Component, S>) struct FieldCodec<S> {
    static void read(S& v, const nlohmann::json& j, LoadContext& ctx) {
        readFieldsInto(&v, fieldsOf<S>().list, readableTypeName(typeid(S)), j, ctx);
    }
    static nlohmann::json write(const S& v) { return writeFieldsOf(&v, fieldsOf<S>().list); }
};

} // namespace engine
