#pragma once
// The screen's device pixel ratio, by which the resolver's geometry differs from the items'.
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace tessarine::test {

inline qreal ratio() { return QGuiApplication::primaryScreen()->devicePixelRatio(); }

} // namespace tessarine::test
