#pragma once
// How Variant::as<E>() reads an enumeration from a value's text. Each enumeration that a
// Variant reads specialises this next to its declaration with
//   static constexpr E fallback;             // the value an unknown name gives
//   static constexpr const char* message;    // the warning that names it ("" for none)
// and declares, in namespace tessarine,
//   const char* toStr(E);
//   E fromStr(std::string_view text, E fallback, std::string_view message);
//   bool fromStr(std::string_view text, E& out);   // exact name lookup, silent
namespace tessarine {

template <typename E>
struct VariantEnumTraits;

} // namespace tessarine
