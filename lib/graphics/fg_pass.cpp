/*
 * Tells whether a pass names a texture among its inputs or outputs; null never matches, though
 * unused slots hold null.
 */
#include "glimvane/graphics/fg_pass.h"

#include <algorithm>

namespace tessarine {

bool FGPassDesc::reads(const FGTexture* texture) const {
    return texture && std::find(inputs, inputs + SlotCount, texture) != inputs + SlotCount;
}

bool FGPassDesc::writes(const FGTexture* texture) const {
    return texture && std::find(outputs, outputs + SlotCount, texture) != outputs + SlotCount;
}

} // namespace tessarine
