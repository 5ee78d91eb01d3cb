#pragma once
// Numbers beyond a double's range read as infinities, which JSON cannot carry: stored, such a
// value would go out to every peer as null and come back as 0. Readers of peers' values ask
// this before they take one.
namespace tessarine {

class Json;

// Whether the value is, or holds at any depth, a number that is not finite.
bool holdsNonFiniteNumber(const Json& value);

} // namespace tessarine
