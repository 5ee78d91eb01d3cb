/*
 * Adds texts to a method that is already registered; a null type or unknown name is silently
 * ignored.
 */
#include "core/describe_method.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

void describeMethod(TypeInfo* type, const char* name, const char* description,
                    std::initializer_list<const char*> parameters) {
    MethodInfo* method = type ? type->findMethod(name) : nullptr;
    if (!method)
        return;
    method->description = description;
    size_t index = 0;
    for (const char* parameter : parameters) {
        // Surplus names are dropped, and parameters without one keep theirs.
        if (index < method->parameters.size())
            method->parameters[index].name = parameter;
        ++index;
    }
}

} // namespace tessarine
