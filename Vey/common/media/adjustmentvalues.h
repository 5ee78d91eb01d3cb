#pragma once
// Pairs and triples of numbers that the slot adjustment objects hand to QML as value types, so
// that QML can read and write one component (geometry.scale.x) on its own.
#include "common/vey_export.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>

namespace tessarine {

struct VEY_EXPORT Vector2D {
    Q_GADGET
    Q_PROPERTY(double x MEMBER x FINAL)
    Q_PROPERTY(double y MEMBER y FINAL)
public:
    Vector2D() = default;
    Vector2D(double x, double y) : x(x), y(y) {}
    bool operator==(const Vector2D& other) const { return x == other.x && y == other.y; }
    bool operator!=(const Vector2D& other) const { return !(*this == other); }

    double x = 0.0;
    double y = 0.0;
};

struct VEY_EXPORT Rgb {
    Q_GADGET
    Q_PROPERTY(double r MEMBER r FINAL)
    Q_PROPERTY(double g MEMBER g FINAL)
    Q_PROPERTY(double b MEMBER b FINAL)
public:
    Rgb() = default;
    Rgb(double r, double g, double b) : r(r), g(g), b(b) {}
    bool operator==(const Rgb& other) const { return r == other.r && g == other.g && b == other.b; }
    bool operator!=(const Rgb& other) const { return !(*this == other); }

    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
};

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::Vector2D)
Q_DECLARE_METATYPE(tessarine::Rgb)
