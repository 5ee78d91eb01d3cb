#pragma once
// The JSON form of the slot adjustments: the slot's "modifiers" array, nine objects told
// apart by their "type" (hue, rgb, tone, gamma from the colour record; flip, transform, fit,
// alignment from the geometry record; volume from the volume record).
#include "glimvane/media/adjustments.h"
#include "glimvane/util/export.h"

#include <vector>

namespace tessarine {

class Json;
class JsonArray;

// The record's modifier objects, every member written, in the array's order; a slot writes
// the colour, then the geometry, then the volume list.
GLIM_EXPORT std::vector<Json> toModifiers(const ColorAdjustments& color);
GLIM_EXPORT std::vector<Json> toModifiers(const GeometryAdjustments& geometry);
GLIM_EXPORT std::vector<Json> toModifiers(const VolumeAdjustments& volume);

// Each reader walks the whole array and acts on its own types only; a later element of a
// type overwrites an earlier one, and a member that is missing or of the wrong type reads
// as 0 (numbers) or false (bools). Types absent from the array leave the record as it was.
// Always true; an unknown fit mode or alignment name is logged and read as fit or center.
GLIM_EXPORT bool readModifiers(const std::vector<Json>& modifiers, ColorAdjustments& color);
GLIM_EXPORT bool readModifiers(const std::vector<Json>& modifiers, GeometryAdjustments& geometry);
GLIM_EXPORT bool readModifiers(const std::vector<Json>& modifiers, VolumeAdjustments& volume);
// The same, reading a JSON array in place.
GLIM_EXPORT bool readModifiers(const JsonArray& modifiers, ColorAdjustments& color);
GLIM_EXPORT bool readModifiers(const JsonArray& modifiers, GeometryAdjustments& geometry);
GLIM_EXPORT bool readModifiers(const JsonArray& modifiers, VolumeAdjustments& volume);

} // namespace tessarine
