#pragma once
// Registration helper: gives a method of a type its description and names its parameters in
// order, for registrations that add methods through MethodImpl.
#include <initializer_list>

namespace tessarine {

class TypeInfo;

void describeMethod(TypeInfo* type, const char* name, const char* description,
                    std::initializer_list<const char*> parameters = {});

} // namespace tessarine
