#pragma once
// Registration of the scene's types, once per process, after the object model's own types
// and before any scene is built.
#include "glimvane/util/export.h"

namespace tessarine {

GLIM_EXPORT void registerObjects();

} // namespace tessarine
