#pragma once
// The slot a core://collections/<c>/slots/<s> URL names.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_identifiers.h"
#endif

#include <cstddef>

namespace tessarine {

// 0/0 for any text that is not a slot URL with a collection of 1 or more; the slot number has
// no lower bound.
VEY_EXPORT SlotIdentifier slotIdFromUrl(const char* text, std::size_t length);

} // namespace tessarine
