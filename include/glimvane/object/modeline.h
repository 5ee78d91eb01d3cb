#pragma once
// One display mode as the scene holds it: identifier, label, active size, kind and refresh
// rate. Plain data, created by name through the registry.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

class GLIM_EXPORT Modeline : public Object {
public:
    // Ranges are published with the type, never applied to writes.
    static void registerType();

    const std::string& getId() const { return id; }
    const std::string& getLabel() const { return label; }
    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }
    double getRefreshRate() const { return refreshRate; }

    std::string id;
    std::string label;
    int32_t width = 0;
    int32_t height = 0;
    bool standard = false;
    bool interlaced = false;
    double refreshRate = 0.0;
};

} // namespace tessarine
