/*
 * Gives a Gpu an array of Outputs named "outputs", and registers that array together with a
 * factory for creating Gpu objects.
 */
#include "glimvane/object/gpu.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/output.h"

namespace tessarine {

Gpu::Gpu() { addChild("outputs", new TypedObjectArray<Output>); }
Gpu::~Gpu() = default;

void Gpu::registerType() {
    TypeInfo* type = TypeInfo::add("Gpu", typeid(Gpu), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->arrays.push_back({"outputs", typeid(Output)});
    type->setFactory(new ObjectFactoryImpl<Gpu>);
}

} // namespace tessarine
