#pragma once
// How Variant::as<E>() reads an enumeration from a value's text. Each enumeration that a
// Variant reads specialises this next to its declaration with
//   static constexpr E fallback;             // the value an unknown name gives
//   static constexpr const char* message;    // the warning that names it ("" for none)
// beside the name table (EnumNames<E>, enum.h) from which its toStr and fromStr come.
namespace tessarine {

template <typename E>
struct VariantEnumTraits;

} // namespace tessarine
