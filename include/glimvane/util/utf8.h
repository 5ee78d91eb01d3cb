#pragma once
// Text shortening that keeps text valid; the library holds no implementation of it, whoever
// needs one (the heartbeat sender's creator) supplies it.
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT UTF8 {
public:
    virtual ~UTF8();
    // text shortened so as to fit both limits; may throw.
    virtual std::string truncate(const std::string& text, unsigned firstLimit,
                                 unsigned secondLimit) const = 0;
};

} // namespace tessarine
