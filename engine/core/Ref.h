// A reference to a scene object or component that knows when its target is gone:
// once the target is destroyed the reference reads as empty instead of dangling.
#pragma once
#include <memory>

namespace engine {

// Each object and component owns a life token; references watch it.
using LifeToken = std::shared_ptr<const int>;
inline LifeToken makeLifeToken() { return std::make_shared<const int>(0); }

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { reset(target); }

    void reset(T* target = nullptr) {
        ptr_ = target;
        life_ = target ? std::weak_ptr<const int>(target->lifeToken()) : std::weak_ptr<const int>();
    }
    Ref& operator=(T* target) {
        reset(target);
        return *this;
    }

    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* o) const { return get() == o; }

private:
    T* ptr_ = nullptr;
    std::weak_ptr<const int> life_;
};

} // namespace engine
