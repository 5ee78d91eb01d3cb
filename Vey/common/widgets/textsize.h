#pragma once
// The text-size contract of the toolkit: widgets follow the TEXT_SIZE option and tell the
// style sheet through the dynamic property "fontsize"; a property change only takes effect
// once the widget is polished again.
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QString>

class QVariant;
class QWidget;

namespace tessarine {

class Configuration;

// Sets the dynamic property on the widget, then unpolishes and polishes the widget and every
// descendant widget already polished with their styles and schedules their repaint; the other
// descendants read it at their first polish.
VEY_EXPORT void setPropertyAndRepolish(QWidget* widget, const char* name, const QVariant& value);

// "small", "medium", "large" or "huge"; empty for a value outside the enumeration.
VEY_EXPORT QString fontSizeName(FontSize size);

// A variant holding a FontSize as it is; anything else converted through the meta-type
// system into a value that starts as Small, so what cannot be converted reads as Small.
VEY_EXPORT FontSize fontSizeFromVariant(const QVariant& value);

// 0.75, 1.0, 1.5 and 2.0 for the four sizes; 1.0 for any other value.
VEY_EXPORT double fontSizeScale(FontSize size);

// The session's configuration; null, with a warning, while there is no session.
VEY_EXPORT Configuration* sessionConfiguration();

// TEXT_SIZE of the session's configuration; Medium while there is no session.
VEY_EXPORT FontSize configuredFontSize();

} // namespace tessarine
