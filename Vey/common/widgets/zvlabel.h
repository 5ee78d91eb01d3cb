#pragma once
// The base label of the widget views: it tells the style sheet the operator's text size
// ("fontsize"), reports double clicks, and offers chainable setters for name, style class and
// other properties, so a caller can configure a label in the expression that makes it.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QVariant>
#include <QtWidgets/QLabel>

namespace tessarine {

class VEY_EXPORT ZvLabel : public QLabel {
    Q_OBJECT
public:
    explicit ZvLabel(const QString& text, QWidget* parent = nullptr, Qt::WindowFlags f = {});
    explicit ZvLabel(QWidget* parent = nullptr, Qt::WindowFlags f = {});

    void setTextSize(const FontSize& size);
    // Sets the property and polishes this label again; its children are left as they are.
    void setPropertyAndPolish(const char* name, const QVariant& value);

    ZvLabel* withClass(const char* styleClass);
    ZvLabel* withName(const QString& name);
    // A plain property set: a property that a style-sheet selector reads needs a later polish.
    ZvLabel* withProperty(const char* name, const QVariant& value);

Q_SIGNALS:
    void mouseDoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    void followTextSize();
};

} // namespace tessarine
