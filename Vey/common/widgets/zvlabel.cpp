#include "common/widgets/zvlabel.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"

#include <QtWidgets/QStyle>

namespace tessarine {

ZvLabel::ZvLabel(const QString& text, QWidget* parent, Qt::WindowFlags f)
    : QLabel(text, parent, f) {
    followTextSize();
}

ZvLabel::ZvLabel(QWidget* parent, Qt::WindowFlags f) : QLabel(parent, f) { followTextSize(); }

void ZvLabel::followTextSize() {
    // Labels show names and texts from the server and from files: never as markup. A label
    // that shows a template of its own with escaped names in it says so itself.
    setTextFormat(Qt::PlainText);
    setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvLabel::onStyleChange);
}

void ZvLabel::setTextSize(const FontSize& size) {
    const QString name = fontSizeName(size);
    if (!name.isEmpty())
        setPropertyAndPolish("fontsize", name);
}

void ZvLabel::setPropertyAndPolish(const char* name, const QVariant& value) {
    setProperty(name, value);
    style()->unpolish(this);
    style()->polish(this);
}

ZvLabel* ZvLabel::withClass(const char* styleClass) {
    setPropertyAndPolish("class", QString::fromUtf8(styleClass));
    return this;
}

ZvLabel* ZvLabel::withName(const QString& name) {
    setObjectName(name);
    return this;
}

ZvLabel* ZvLabel::withProperty(const char* name, const QVariant& value) {
    setProperty(name, value);
    return this;
}

void ZvLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    emit mouseDoubleClicked();
}

void ZvLabel::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

} // namespace tessarine
