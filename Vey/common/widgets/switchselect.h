#pragma once
// A segmented single choice: a row of joined checkable buttons, one per value, of which exactly
// one is checked. The outer segments are marked "first" and "last" and the others "middle" for
// the style sheet; the row follows the text size, in its height too when heights are given.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QVariant>
#include <QtWidgets/QFrame>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

namespace tessarine {

class PushButton;

class VEY_EXPORT SwitchSelect : public QFrame {
    Q_OBJECT
public:
    explicit SwitchSelect(QWidget* parent = nullptr);
    ~SwitchSelect() override;

    void addItem(const QString& text, const QVariant& value, const QString& toolTip = QString());
    // The value of the current segment; invalid while there are none.
    QVariant value() const;
    // Selects the first segment holding the value and emits valueChanged, also when it was
    // selected already; a value no segment holds changes nothing.
    void setValue(const QVariant& value);
    void enableButton(const QVariant& value, bool enable) const;
    void disableButton(const QVariant& value) const;
    // Per text size; a size without an entry makes the row 0 high.
    void setFixedHeights(const QMap<FontSize, int>& heights);
    void updateTextSize();
    QList<PushButton*> buttons() const;

Q_SIGNALS:
    void clicked();
    void valueChanged(const QVariant& value);

private Q_SLOTS:
    void onButtonClicked(QAbstractButton* button);
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    PushButton* buttonOf(const QVariant& value) const;

    int currentIndex_ = 0;
    FontSize textSize_ = Medium;
    QMap<FontSize, int> heights_;
    QList<QPair<QString, QVariant>> items_;
    QList<PushButton*> buttons_;
    QButtonGroup* group_;
    QHBoxLayout* layout_;
};

} // namespace tessarine
