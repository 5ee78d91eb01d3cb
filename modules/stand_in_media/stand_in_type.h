#pragma once
// Registration of a stand-in class: its type, under its base, with a factory.
#include "glimvane/core/typeinfo.h"

namespace tessarine::modules {

template <typename T, typename Base>
void registerStandInType(const char* name) {
    if (TypeInfo* type = TypeInfo::add(name, typeid(T), TypeInfo::get(typeid(Base))))
        type->setFactory(new ObjectFactoryImpl<T>);
}

} // namespace tessarine::modules
