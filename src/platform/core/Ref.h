#pragma once
#include <cassert>
#include <cstddef>
#include <type_traits>

#include "platform/core/Item.h"

namespace bf {

// A generation-checked handle to a scene object or component. It reads as no object once its item
// is destroyed; hold it across frames instead of a raw pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* item) : handle(item ? static_cast<const Item*>(item)->GetHandle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& other) : handle(other.GetHandle())
    {
    }

    static Ref FromHandle(Handle h)
    {
        Ref r;
        r.handle = h;
        return r;
    }

    T* Get() const { return static_cast<T*>(Item::Resolve(handle)); }
    T* operator->() const
    {
        T* item = Get();
        assert(item && "used a Ref whose object is gone");
        return item;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }

    Handle GetHandle() const { return handle; }
    bool IsNone() const { return handle.IsNone(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.handle == b.handle; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }

private:
    Handle handle;
};

}  // namespace bf
