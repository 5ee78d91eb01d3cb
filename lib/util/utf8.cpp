#include "glimvane/util/utf8.h"

namespace tessarine {

UTF8::~UTF8() = default;

} // namespace tessarine
