#pragma once
// One graphics processor of the media server ("/device/system/gpus/<n>"): it holds only the
// array "outputs" of its display connectors.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT Gpu : public Object {
public:
    // With an empty "outputs" array of Output items.
    Gpu();
    ~Gpu() override;

    static void registerType();
};

} // namespace tessarine
