#pragma once
// The slot's reading of its "modifiers" array: the three records in one walk.
#include "glimvane/media/adjustments.h"

namespace tessarine {

class JsonArray;

// As the three readModifiers in turn (colour, geometry, volume), with the same result and
// the same log lines.
void readAllModifiers(const JsonArray& modifiers, ColorAdjustments& color,
                      GeometryAdjustments& geometry, VolumeAdjustments& volume);

} // namespace tessarine
