#pragma once
// Text shorteners for the heartbeat tests; the library has none of its own.
#include "glimvane/util/utf8.h"

#include <stdexcept>

namespace tessarine::test {

struct KeepText : UTF8 {
    std::string truncate(const std::string& text, unsigned, unsigned) const override { return text; }
};

// Keeps a tenth of the first limit in bytes, so that tests see which limits were used.
struct CutToFirstLimitTenth : UTF8 {
    std::string truncate(const std::string& text, unsigned first, unsigned) const override {
        return text.substr(0, first / 10);
    }
};

struct ThrowingText : UTF8 {
    std::string truncate(const std::string&, unsigned, unsigned) const override {
        throw std::invalid_argument("broken text");
    }
};

} // namespace tessarine::test
