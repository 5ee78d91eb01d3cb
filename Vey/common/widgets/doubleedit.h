#pragma once
// The decimal number field: like IntEdit it validates against its limits, marks the field
// through "state" and changes by dragging, and in addition it shows a short form of its value
// (three decimals, "…" when digits were cut, the exact value as tool tip) while it is not being
// edited, and the exact value while it is.
#include "common/widgets/abstractnumberedit.h"

#include <memory>

namespace tessarine {

class VEY_EXPORT DoubleEdit : public AbstractNumberEdit {
    Q_OBJECT
    Q_PROPERTY(
        double value READ value WRITE setValue RESET resetValue NOTIFY valueChanged USER true)
    Q_PROPERTY(double min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(double max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(double def READ def WRITE setDef NOTIFY defChanged)
public:
    explicit DoubleEdit(const QString& units = QString(), QWidget* parent = nullptr);
    ~DoubleEdit() override;

    double value() const;
    // False, with the state marked, for a value outside the limits, infinite or not a number.
    // Emits nothing.
    bool setValue(double value);
    void resetValue();
    double min() const;
    void setMin(double min);
    double max() const;
    void setMax(double max);
    double def() const;
    void setDef(double def);
    double stepSize() const;
    // A step set here is kept when the limits change.
    void setStepSize(double step);
    void setStepSizeFromLimits();
    void commit(bool);

    void formatText();
    void displayText();

public Q_SLOTS:
    void onReturnPressed();
    void onTextChanged();

Q_SIGNALS:
    void valueChanged();
    void minChanged();
    void maxChanged();
    void defChanged();
    void returnPressed();
    void textChanged();

protected:
    void onDragStart() override;
    void onDragEnd() override;
    void onDragUpdate(int distance, double ratio, bool roundToStep) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setState(const QString& state);

    double stepSize_ = 1.0;
    bool stepSizeSet_ = false;
    double min_;
    double max_;
    double def_ = 0.0;
    int displayMode_ = 0;
    QString shortText_;
    QString exactText_;
    // The value and the value at the start of a drag, as SDK variants.
    struct Values;
    std::unique_ptr<Values> values_;
    bool dragChanged_ = false;
    bool textChangeSuppressed_ = false;
};

} // namespace tessarine
