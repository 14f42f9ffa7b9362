#pragma once
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/core/Component.h"

namespace bf {

// The scene's active components of one concrete type, seen as that type. Walks by index, so a
// component activated during the walk cannot invalidate it (it may or may not be met); components
// whose destruction is pending are passed over, as Object::GetComponent passes them over.
template <class T>
class ComponentRange {
public:
    explicit ComponentRange(const std::vector<Component*>& list) : list(&list) {}

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T**;
        using reference = T*;

        Iterator() = default;
        Iterator(const std::vector<Component*>* list, size_t index) : list(list), index(index) { Skip(); }
        T* operator*() const { return static_cast<T*>((*list)[index]); }
        Iterator& operator++()
        {
            ++index;
            Skip();
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return AtEnd() == other.AtEnd() && (AtEnd() || index == other.index); }

    private:
        bool AtEnd() const { return !list || index >= list->size(); }
        void Skip()
        {
            while (!AtEnd() && (*list)[index]->IsBeingDestroyed()) {
                ++index;
            }
        }
        const std::vector<Component*>* list = nullptr;
        size_t index = 0;
    };

    Iterator begin() const { return Iterator(list, 0); }
    Iterator end() const { return Iterator(); }
    bool empty() const { return begin() == end(); }
    // The first that is active and enabled, or none.
    T* FirstEnabled() const
    {
        for (T* t : *this) {
            if (t->enabled) {
                return t;
            }
        }
        return nullptr;
    }

private:
    const std::vector<Component*>* list;
};

}  // namespace bf
