/*
 * Each slot passes its argument on unchanged as the matching signal, so emitter and listener need
 * to know just this object.
 */
#include "common/session/signalrelay.h"

namespace tessarine {

SignalRelay::SignalRelay(QObject* parent) : QObject(parent) {}

void SignalRelay::handleDirectPlay(const QModelIndex& index) { Q_EMIT directPlay(index); }

void SignalRelay::handleSetNavBar(const uint& navBarIndex) { Q_EMIT setNavBar(navBarIndex); }

} // namespace tessarine

#include "moc_signalrelay.cpp"
