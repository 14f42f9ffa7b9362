#pragma once
#include <nlohmann/json.hpp>

namespace bf {

class Object;

// Debug dump of an object's hierarchy with every authored field, through the same field lists that
// load and clone it; secrets show only whether they are set.
nlohmann::json DumpObject(const Object& object);

}  // namespace bf
