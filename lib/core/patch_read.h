#pragma once
// Reading one operation object, shared by the patch readers.
#include "glimvane/core/json.h"
#include "glimvane/core/patch_op.h"

namespace tessarine {

// What PatchOp::parseJson does. Quiet: nothing is logged, and an operation that would log
// anything (also the tolerated invoke arguments that are not an object) gives false.
bool readPatchOp(const JsonObject& members, PatchOp& out, bool quiet);

} // namespace tessarine
