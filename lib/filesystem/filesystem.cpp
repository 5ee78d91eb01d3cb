#include "glimvane/filesystem/filesystem.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

// Abstract: registered without a factory.
void Filesystem::registerType() {
    TypeInfo::add("Filesystem", typeid(Filesystem), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine
