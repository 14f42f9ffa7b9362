#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/core/Component.h"
#include "platform/core/Result.h"

namespace bf {

// Component types by the name content uses for them.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;
    // For types whose content carries more than their fields (a mesh filter's shape parameters): reads
    // the whole entry after the fields. Its errors' paths, if any, are JSON paths inside the entry.
    using ExtraLoader = std::function<Result<void>(Component&, const nlohmann::json& entry)>;

    // For fields whose values only the type can judge (an animator's controller must be a registered
    // one): runs after the fields are read. Its errors' paths are JSON paths inside the entry.
    using Validator = std::function<Result<void>(const Component&)>;

    struct Entry {
        Factory factory;
        ExtraLoader extra;  // when set, keys that are not fields are the extra loader's to judge
        Validator validate;
    };

    template <class T>
    static void Register()
    {
        Register(T::kTypeName, Entry{[] { return std::make_unique<T>(); }, {}, {}});
    }
    static void Register(const std::string& name, Entry entry);
    static const Entry* Find(const std::string& name);
    static std::vector<std::string> Names();
};

}  // namespace bf
