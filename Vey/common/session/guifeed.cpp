/*
 * Maps the properties of a feed to typed getters and setters. The constructor and the hook of the
 * base class both run cacheProperties(), which turns property names into handles; the getters and
 * setters then work through those handles and keep no value here. The lookup therefore has to come
 * before the first read or write.
 */
#include "common/session/guifeed.h"

#include "common/session/sceneobjectwrapper_impl.h"

namespace tessarine {

GUIFeed::GUIFeed(QObject* parent) : SceneObjectWrapper(QStringLiteral("Feed"), parent) {
    // A virtual call made while the base is being constructed does not reach this class, so the
    // constructor does the lookup itself.
    cacheProperties();
}

void GUIFeed::cacheProperties() {
    // The names are plain text that the compiler cannot check, so a misspelt one shows up at run
    // time at the earliest.
    media_ = lookup("media");
    mediaType_ = lookup("mediaType");
    endAction_ = lookup("endAction");
    sourceMode_ = lookup("sourceMode");
    audioDevice_ = lookup("audioDevice");
    volume_ = lookup("volume");
    muted_ = lookup("muted");
    mediaPosition_ = lookup("mediaPosition");
    fps_ = lookup("fps");
    state_ = lookup("state");
}

void GUIFeed::postSetObjectHook() { cacheProperties(); }

QString GUIFeed::media() const { return readProperty<QString>(media_); }
tessarine::MediaType GUIFeed::mediaType() const {
    return readProperty<tessarine::MediaType>(mediaType_);
}
tessarine::EndAction GUIFeed::endAction() const {
    return readProperty<tessarine::EndAction>(endAction_);
}
tessarine::SourceMode GUIFeed::sourceMode() const {
    return readProperty<tessarine::SourceMode>(sourceMode_);
}
tessarine::AudioPlaybackDevice GUIFeed::audioDevice() const {
    return readProperty<tessarine::AudioPlaybackDevice>(audioDevice_);
}
double GUIFeed::volume() const { return readProperty<double>(volume_); }
bool GUIFeed::muted() const { return readProperty<bool>(muted_); }
double GUIFeed::mediaPosition() const { return readProperty<double>(mediaPosition_); }
double GUIFeed::fps() const { return readProperty<double>(fps_); }
tessarine::SourcePlayState GUIFeed::state() const {
    return readProperty<tessarine::SourcePlayState>(state_);
}

// The setters write through the handle and emit no signal of their own.
void GUIFeed::setMedia(const QString& value) { writeProperty<QString>(media_, value); }
void GUIFeed::setEndAction(tessarine::EndAction value) {
    writeProperty<tessarine::EndAction>(endAction_, value);
}
void GUIFeed::setAudioDevice(tessarine::AudioPlaybackDevice value) {
    writeProperty<tessarine::AudioPlaybackDevice>(audioDevice_, value);
}
void GUIFeed::setVolume(double value) { writeProperty<double>(volume_, value); }
void GUIFeed::setMuted(bool value) { writeProperty<bool>(muted_, value); }
void GUIFeed::setMediaPosition(double value) { writeProperty<double>(mediaPosition_, value); }
void GUIFeed::setFps(double value) { writeProperty<double>(fps_, value); }
void GUIFeed::setState(tessarine::SourcePlayState value) {
    writeProperty<tessarine::SourcePlayState>(state_, value);
}

// Worked out from the current media text on each call, so it cannot lag behind media().
MediaItemIdentifier GUIFeed::mediaId() const { return urlToId(media().toStdString()); }

} // namespace tessarine

#include "moc_guifeed.cpp"
