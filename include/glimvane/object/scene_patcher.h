#pragma once
// Applying JSON patches to a scene: how each patch operation maps onto the scene's operations.
// Both ends of the patch link change their scenes this way.
#include "glimvane/util/export.h"

namespace tessarine {

class Patch;
class PatchOp;
class Scene;

// The operations in order. With stopOnFailure the first failure ends the patch; without it
// the rest are still applied. False when any applied operation failed; each failure is logged.
GLIM_EXPORT bool patchScene(Scene& scene, const Patch& patch, bool stopOnFailure);
GLIM_EXPORT bool patchScene(Scene& scene, const PatchOp& op);

} // namespace tessarine
