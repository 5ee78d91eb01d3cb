#pragma once
// The text size as QML reads it: the root-context object "fontSizes", whose fontMultiplier
// scales every size of the QML controls and follows TEXT_SIZE.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT FontProperty : public QObject {
    Q_OBJECT
    Q_PROPERTY(double fontMultiplier READ fontMultiplier NOTIFY fontMultiplierChanged FINAL)
public:
    explicit FontProperty(QObject* parent = nullptr);

    // 0.75, 1.0, 1.5 or 2.0 for the text sizes small to huge.
    double fontMultiplier() const;

Q_SIGNALS:
    void fontMultiplierChanged();

private:
    // A value outside the four sizes leaves the multiplier as it is.
    void setFontSize(int size);

    double fontMultiplier_ = 1.0;
};

} // namespace tessarine
