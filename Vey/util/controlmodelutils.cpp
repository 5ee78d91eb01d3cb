/*
 * Holds a fixed palette and draws random colours from Qt's shared global generator, so it keeps no
 * changing state of its own.
 */
#include "util/controlmodelutils.h"

#include <QtCore/QRandomGenerator>

namespace tessarine {

const QList<QColor> ControlModelUtils::presetColors = {
    QColor(0x00, 0xFF, 0x7F), QColor(0xFF, 0x98, 0x3E), QColor(0x43, 0xBB, 0xFF),
    QColor(0xFF, 0x54, 0xD9), QColor(0xFF, 0xF5, 0x00), QColor(0xFF, 0x40, 0x40),
    QColor(0xB6, 0x7D, 0xFF), QColor(0x00, 0xFF, 0xE0), QColor(0xFF, 0xA8, 0xA8),
};

QColor ControlModelUtils::getRandomColor() {
    QRandomGenerator* random = QRandomGenerator::global();
    const auto channel = [random] { return int(random->generate() % 255u); };
    // Separate statements fix the order of the draws; C++ leaves the evaluation order of function
    // arguments open.
    const int red = channel();
    const int green = channel();
    const int blue = channel();
    return QColor(red, green, blue);
}

} // namespace tessarine
