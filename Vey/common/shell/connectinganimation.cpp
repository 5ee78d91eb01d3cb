/*
 * Steps a text property through three fixed strings by overriding the interpolation, since Qt has
 * none for strings.
 */
#include "common/shell/connectinganimation.h"

namespace tessarine {

ConnectingAnimation::ConnectingAnimation(QObject* parent) : QPropertyAnimation(parent) {
    setupAnimation();
}

ConnectingAnimation::ConnectingAnimation(QObject* target, const QByteArray& propertyName,
                                         QObject* parent)
    : QPropertyAnimation(target, propertyName, parent) {
    setupAnimation();
}

void ConnectingAnimation::setupAnimation() {
    setDuration(1000);
    setStartValue(QStringLiteral("."));
    setEndValue(QStringLiteral("..."));
    setLoopCount(-1);
}

QVariant ConnectingAnimation::interpolated(const QVariant& from, const QVariant& to,
                                           qreal progress) const {
    // With a loop of 1000 ms, one dot stays for 300 ms, two for the next 300 and three for the
    // last 400.
    if (progress <= 0.3)
        return from;
    if (progress <= 0.6)
        return QStringLiteral("..");
    return to;
}

} // namespace tessarine
