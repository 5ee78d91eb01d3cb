#pragma once
// The whole-number field: it validates what is typed against its limits, marks the field
// through the dynamic property "state" ("error" for what is not an integer, "toolow",
// "toohigh"; empty when valid), keeps the last valid value and changes it by dragging with a
// step that follows the limits. Its change signals carry no value: read value() back.
#include "common/widgets/abstractnumberedit.h"

#include <memory>

namespace tessarine {

class VEY_EXPORT IntEdit : public AbstractNumberEdit {
    Q_OBJECT
    Q_PROPERTY(
        qint64 value READ value WRITE setValue RESET resetValue NOTIFY valueChanged USER true)
    Q_PROPERTY(qint64 min READ min WRITE setMin NOTIFY minChanged)
    Q_PROPERTY(qint64 max READ max WRITE setMax NOTIFY maxChanged)
    Q_PROPERTY(qint64 def READ def WRITE setDef NOTIFY defChanged)
public:
    explicit IntEdit(const QString& units = QString(), QWidget* parent = nullptr);
    ~IntEdit() override;

    qint64 value() const;
    // False, with the state marked, for a value outside the limits.
    bool setValue(qint64 value);
    void resetValue();
    qint64 min() const;
    void setMin(qint64 min);
    qint64 max() const;
    void setMax(qint64 max);
    qint64 def() const;
    void setDef(qint64 def);
    qint64 stepSize() const;
    // A step set here is kept when the limits change.
    void setStepSize(qint64 step);
    void setStepSizeFromLimits();
    void commit(bool);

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
    void focusOutEvent(QFocusEvent* event) override;

private:
    void setState(const QString& state);

    qint64 stepSize_ = 1;
    bool stepSizeSet_ = false;
    qint64 min_;
    qint64 max_;
    qint64 def_ = 0;
    // The value and the value at the start of a drag, as SDK variants.
    struct Values;
    std::unique_ptr<Values> values_;
    bool dragChanged_ = false;
};

} // namespace tessarine
