#pragma once
// What a component, asset or record header needs to declare that it describes itself to content:
// `static void Describe(eng::TypeBuilder<T>& t);` and, for an enumeration, its `EnumNames`. The
// builder itself and the JSON library stay in the .cpp files (platform/core/TypeRegistry.h).

namespace eng {

template <typename T>
class TypeBuilder;

// Names of an enumeration's values for content (by name or number).
template <typename E>
struct EnumNames;  // specialise: static constexpr const char* names[] = {...}; values 0..N-1

// How a setting of type T is read from content and written back; defined in TypeRegistry.h.
template <typename T, typename = void>
struct FieldCodec;

}  // namespace eng
