#pragma once
// Small GPU vocabularies: the camera projection of a scene view and the value types a shader
// port carries.
#include "glimvane/core/enum.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

enum class CameraMode : int32_t { ortho = 0, perspective = 1 };

template <>
struct EnumNames<CameraMode> {
    static constexpr EnumName<CameraMode> table[] = {
        {CameraMode::ortho, "ortho"},
        {CameraMode::perspective, "perspective"},
    };
};

inline constexpr const auto& cameraModeEnums = EnumNames<CameraMode>::table;

// The mode's name; "<unknown>" (silently) for a value without one.
GLIM_EXPORT const char* toStr(CameraMode mode);

enum class GpuValueType : int32_t {
    textureFloat = 0,
    textureVec2 = 1,
    textureVec3 = 2,
    textureVec4 = 3,
    textureInt = 4,
    textureIvec2 = 5,
    textureIvec3 = 6,
    textureIvec4 = 7,
};

// "texture-float" ... "texture-ivec4"; the empty text for any other value.
GLIM_EXPORT std::string portType(GpuValueType type);

} // namespace tessarine
