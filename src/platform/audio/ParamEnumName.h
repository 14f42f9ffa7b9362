#pragma once
#include <cstdint>

namespace bf {

// One authored name of an enumeration value in the sound parameters ("Sine", "LowPass"). Same shape as
// the scene's own enumeration entries, so a content binding can hand these tables straight over.
struct ParamEnumName {
    const char* name;
    int32_t value;
};

// The sound parameter structs declare their fields once, in a template `Fields(Visitor& v)`, with each
// field's authored name and allowed range. A visitor provides:
//
//   void Float(const char* name, float& value, float min, float max);
//   void Int(const char* name, int32_t& value, int32_t min, int32_t max);
//   void Enum(const char* name, int32_t& value, std::span<const ParamEnumName> names);
//   template <class T> void Struct(const char* name, T& nested);                 // nested.Fields(v)
//   template <class T> void List(const char* name, std::vector<T>& items, size_t minCount, size_t maxCount);
//   void IntList(const char* name, std::vector<int32_t>& values, int32_t min, int32_t max,
//                size_t minCount, size_t maxCount);
//
// The validator, the clamp before rendering and (later) the scene-file binding are such visitors, so a
// range is written in one place only.

}  // namespace bf
