#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"

namespace bf {

// Component types by the name content uses for them.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // For types whose content carries more than their fields (a mesh filter's shape parameters): reads
    // the whole entry after the fields; returns an error message, or "" when all is well.
    using ExtraLoader = std::function<std::string(Component&, const nlohmann::json& entry)>;

    struct Entry {
        Factory factory;
        ExtraLoader extra;  // when set, keys that are not fields are the extra loader's to judge
    };

    template <class T>
    static void Register()
    {
        Register(T::kTypeName, Entry{[] { return std::make_unique<T>(); }, {}});
    }
    static void Register(const std::string& name, Entry entry);
    static const Entry* Find(const std::string& name);
    static std::vector<std::string> Names();
};

// The engine's own component types; the game registers its behaviours alongside.
void RegisterPlatformComponents();

}  // namespace bf
