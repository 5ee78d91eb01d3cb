#pragma once
// The four text sizes that the toolkit widgets follow through the TEXT_SIZE setting.
#include <QtCore/QMetaType>

namespace tessarine {
enum FontSize { Small = 0, Medium = 1, Large = 2, Huge = 3 };
}
Q_DECLARE_METATYPE(tessarine::FontSize)
