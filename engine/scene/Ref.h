#pragma once
#include <memory>
#include <type_traits>

#include "engine/scene/Object.h"

// A checked reference to a scene object or component. It reads as empty once its target has
// been destroyed, so every "exists" test is `if (ref)`.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : m_ptr(p) {
        if (p) m_life = p->LifeToken();
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : m_ptr(o.get()) {
        if (m_ptr) m_life = m_ptr->LifeToken();
    }

    explicit operator bool() const { return m_ptr && !m_life.expired(); }
    T* get() const { return (m_ptr && !m_life.expired()) ? m_ptr : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    void reset() {
        m_ptr = nullptr;
        m_life.reset();
    }

    template <class U>
    Ref<U> As() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    T* m_ptr = nullptr;
    std::weak_ptr<char> m_life;
};
