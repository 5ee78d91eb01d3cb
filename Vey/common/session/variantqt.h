#pragma once
// The SDK value's conversions to and from the Qt value types that the scene wrappers show:
// texts as UTF-8 strings, colours as their four float components, text lists as string arrays.
#include "glimvane/core/variant.h"
#include "glimvane/graphics/color.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

namespace tessarine {

// The value's text form; empty for an undefined value.
template <>
inline QString Variant::as<QString>() const {
    if (type() == VariantType::Undefined)
        return {};
    return QString::fromStdString(asString(-1));
}

template <>
inline Variant Variant::from<QString>(const QString& value) {
    return Variant(value.toStdString());
}

// Opaque black for anything but a colour.
template <>
inline QColor Variant::as<QColor>() const {
    if (type() != VariantType::Color)
        return QColor::fromRgbF(0.0f, 0.0f, 0.0f, 1.0f);
    const Color color = as<Color>();
    QColor out;
    out.setRgbF(color.r, color.g, color.b, color.a);
    return out;
}

template <>
inline Variant Variant::from<QColor>(const QColor& value) {
    return Variant(Color{value.redF(), value.greenF(), value.blueF(), value.alphaF()});
}

// Empty for anything but a string array.
template <>
inline QStringList Variant::as<QStringList>() const {
    const std::vector<std::string>& strings = asStringArray();
    QStringList out;
    out.reserve(static_cast<qsizetype>(strings.size()));
    for (const std::string& text : strings)
        out.append(QString::fromStdString(text));
    return out;
}

template <>
inline Variant Variant::from<QStringList>(const QStringList& value) {
    std::vector<std::string> strings;
    strings.reserve(static_cast<size_t>(value.size()));
    for (const QString& text : value)
        strings.push_back(text.toStdString());
    return Variant(strings);
}

} // namespace tessarine
