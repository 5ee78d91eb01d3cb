#pragma once
// The dots after "Connecting to": a looping property animation of a text property that shows
// ".", ".." and "..." in turn, once a second, until it is stopped.
#include "common/vey_export.h"

#include <QtCore/QPropertyAnimation>

namespace tessarine {

class VEY_EXPORT ConnectingAnimation : public QPropertyAnimation {
    Q_OBJECT
public:
    explicit ConnectingAnimation(QObject* parent = nullptr);
    ConnectingAnimation(QObject* target, const QByteArray& propertyName, QObject* parent = nullptr);

protected:
    // A step function: the start value up to 0.3, ".." up to 0.6, the end value after.
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    void setupAnimation();
};

} // namespace tessarine
