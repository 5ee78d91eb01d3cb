#pragma once
// Stands in for a number edit: a value, and the range and default that the properties mapper
// fills, each with a notify signal; the value's signal fires on every write, changed or not
// (the worst case for echoes).
#include <QtCore/QObject>
#include <QtCore/QVariant>

namespace tessarine::test {

class NumberStandIn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
    Q_PROPERTY(QVariant min MEMBER min_ NOTIFY minChanged)
    Q_PROPERTY(QVariant max MEMBER max_ NOTIFY maxChanged)
    Q_PROPERTY(QVariant def MEMBER def_ NOTIFY defChanged)
public:
    QVariant value() const { return value_; }
    void setValue(const QVariant& value);
    QVariant min() const { return min_; }
    QVariant max() const { return max_; }
    QVariant def() const { return def_; }

Q_SIGNALS:
    void valueChanged();
    void minChanged();
    void maxChanged();
    void defChanged();

private:
    QVariant value_;
    QVariant min_ = -7;
    QVariant max_ = 7;
    QVariant def_;
};

} // namespace tessarine::test
