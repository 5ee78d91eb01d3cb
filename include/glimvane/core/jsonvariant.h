#pragma once
// Conversion between property values (Variant) and the JSON they travel as. Values coming in
// are read as the type a property expects; values of unknown type are typed from their JSON
// shape first. Neither direction logs: each reports failure through its result only.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class Json;
class Variant;
enum class VariantType : int32_t;

// A Variant of the requested type built from json. Scalars (Bool, Int, Double, String) always
// succeed, taking the empty value when the JSON is of another type; containers, Uuid, Color
// and Timecode need a matching JSON shape. IntArray, ByteArray and Pointer are never read from
// JSON. Vectors and maps nested more than 256 deep are refused: a Variant is walked by
// recursion. out changes only on success.
GLIM_EXPORT bool toVariant(const Json& json, Variant& out, VariantType type);

// The type to ask toVariant for when nothing else is known: Bool, Double, String, StringArray
// (a non-empty array starting with a string), DoubleArray (any other array), VariantMap;
// Undefined for null.
GLIM_EXPORT VariantType guessVariantType(const Json& json);

// The JSON form of a value of any type but Pointer; false with out unchanged for a Pointer,
// also one nested anywhere in a vector or map.
GLIM_EXPORT bool fromVariant(const Variant& value, Json& out);

} // namespace tessarine
