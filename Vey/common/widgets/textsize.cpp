#include "common/widgets/textsize.h"

#include "common/config/configuration.h"
#include "common/session/session.h"

#include <QtCore/QDebug>
#include <QtCore/QMetaType>
#include <QtCore/QVariant>
#include <QtWidgets/QStyle>
#include <QtWidgets/QWidget>

namespace tessarine {

namespace {

void repolishOne(QWidget* widget) {
    QStyle* style = widget->style();
    style->unpolish(widget);
    style->polish(widget);
    widget->update();
}

} // namespace

void setPropertyAndRepolish(QWidget* widget, const char* name, const QVariant& value) {
    if (!widget) {
        qWarning() << "setPropertyAndRepolish: no widget for property" << name;
        return;
    }
    widget->setProperty(name, value);
    repolishOne(widget);
    const QList<QWidget*> descendants = widget->findChildren<QWidget*>();
    for (QWidget* child : descendants)
        repolishOne(child);
}

QString fontSizeName(FontSize size) {
    switch (size) {
    case Small:
        return QStringLiteral("small");
    case Medium:
        return QStringLiteral("medium");
    case Large:
        return QStringLiteral("large");
    case Huge:
        return QStringLiteral("huge");
    }
    return {};
}

FontSize fontSizeFromVariant(const QVariant& value) {
    const QMetaType fontSizeType = QMetaType::fromType<FontSize>();
    if (value.metaType() == fontSizeType)
        return value.value<FontSize>();
    FontSize converted = Small;
    if (value.isValid())
        QMetaType::convert(value.metaType(), value.constData(), fontSizeType, &converted);
    return converted;
}

double fontSizeScale(FontSize size) {
    switch (size) {
    case Small:
        return 0.75;
    case Medium:
        return 1.0;
    case Large:
        return 1.5;
    case Huge:
        return 2.0;
    }
    return 1.0;
}

Configuration* sessionConfiguration() {
    Session* session = Session::instance();
    if (!session || !session->configuration()) {
        qWarning() << "No session configuration: widgets keep the medium text size";
        return nullptr;
    }
    return session->configuration();
}

FontSize configuredFontSize() {
    Configuration* configuration = sessionConfiguration();
    if (!configuration)
        return Medium;
    return fontSizeFromVariant(configuration->value(TEXT_SIZE));
}

} // namespace tessarine
