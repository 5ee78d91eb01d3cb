#pragma once
// An object whose type was never registered: it has no type description.
#include "glimvane/core/object.h"

namespace tessarine::test {

class Unregistered : public Object {};

} // namespace tessarine::test
