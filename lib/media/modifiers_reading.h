#pragma once
// The slot's "modifiers" array: the three records read in one walk, and written in one.
#include "glimvane/media/adjustments.h"

namespace tessarine {

class Json;
class JsonArray;

// As the three readModifiers in turn (colour, geometry, volume), with the same result and
// the same log lines.
void readAllModifiers(const JsonArray& modifiers, ColorAdjustments& color,
                      GeometryAdjustments& geometry, VolumeAdjustments& volume);

// The nine modifier objects of the colour, geometry and volume records, as toModifiers of each
// in turn gives them.
Json modifiersJson(const ColorAdjustments& color, const GeometryAdjustments& geometry,
                   const VolumeAdjustments& volume);

} // namespace tessarine
