/*
 * Turns enum values into text, camera modes through a scan of the rows in cameraModeEnums and port
 * types through a switch.
 */
#include "glimvane/graphics/gpu_types.h"

namespace tessarine {

const char* toStr(CameraMode mode) {
    for (const auto& row : cameraModeEnums)
        if (row.value == mode)
            return row.name;
    return "<unknown>";
}

std::string portType(GpuValueType type) {
    switch (type) {
    case GpuValueType::textureFloat: return "texture-float";
    case GpuValueType::textureVec2: return "texture-vec2";
    case GpuValueType::textureVec3: return "texture-vec3";
    case GpuValueType::textureVec4: return "texture-vec4";
    case GpuValueType::textureInt: return "texture-int";
    case GpuValueType::textureIvec2: return "texture-ivec2";
    case GpuValueType::textureIvec3: return "texture-ivec3";
    case GpuValueType::textureIvec4: return "texture-ivec4";
    }
    // Reached for a value outside the listed cases; the result is empty, whereas toStr gives a
    // placeholder name.
    return "";
}

} // namespace tessarine
