#pragma once
// The session's text size set for one test.
#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/widgets/fontsize.h"

namespace tessarine::test {

// Sets TEXT_SIZE for the scope and puts Medium back afterwards.
class TextSizeScope {
public:
    explicit TextSizeScope(FontSize size) { set(size); }
    ~TextSizeScope() { set(Medium); }
    TextSizeScope(const TextSizeScope&) = delete;
    TextSizeScope& operator=(const TextSizeScope&) = delete;

    static void set(FontSize size) {
        Session::instance()->configuration()->setValue(TEXT_SIZE, QVariant::fromValue(size));
    }
};

} // namespace tessarine::test
