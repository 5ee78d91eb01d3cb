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
    // The widget takes the property at once. A descendant never polished takes it with its
    // first polish, when it is first shown or measured: polished now as well, a widget still
    // being built was styled once for every property set on any of its containers, and again
    // when first shown. A widget without children polished the first time is polished for
    // good (as when shown), not once now and again then.
    if (!widget->testAttribute(Qt::WA_WState_Polished) &&
        !widget->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        widget->ensurePolished();
    else
        repolishOne(widget);
    const QList<QWidget*> descendants = widget->findChildren<QWidget*>();
    for (QWidget* child : descendants)
        if (child->testAttribute(Qt::WA_WState_Polished))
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
