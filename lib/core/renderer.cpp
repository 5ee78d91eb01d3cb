/*
 * Registers the renderer and accelerator classes as types derived from Object, which must itself
 * be registered first.
 */
#include "glimvane/core/renderer.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

IRenderer::~IRenderer() = default;
IHwContextFactory::~IHwContextFactory() = default;

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::registerType() {
    TypeInfo::add("Renderer", typeid(Renderer), TypeInfo::get(typeid(Object)));
}

HwAccelerator::HwAccelerator() = default;
HwAccelerator::~HwAccelerator() = default;

void HwAccelerator::registerType() {
    // A refused registration returns null, so only a type entered here gets the hwAccelerated
    // mark.
    if (TypeInfo* type =
            TypeInfo::add("HwAccelerator", typeid(HwAccelerator), TypeInfo::get(typeid(Object))))
        type->hwAccelerated = true;
}

} // namespace tessarine
