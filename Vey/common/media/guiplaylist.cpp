/*
 * Carries one playlist's values to the views and to and from JSON. Each setter hands its field,
 * the new value and the matching signal to assignChanged; apply runs through all the setters, and
 * copying, assignment and reset go through apply. fromJson takes another path: once validateJson
 * has accepted the object it writes the fields directly.
 */
#include "common/media/guiplaylist.h"

#include "common/media/assignchanged.h"

#include "glimvane/media/playlist.h"

#include <QtCore/QJsonObject>

namespace tessarine {

GuiPlaylist::GuiPlaylist(QObject* parent) : GuiMediaItem(parent) {}

// Takes only the name from the playlist, during construction; the pointer is not kept.
GuiPlaylist::GuiPlaylist(unsigned int number, const Playlist* playlist)
    : GuiMediaItem(nullptr), name_(QString::fromStdString(playlist->getName())),
      number_(static_cast<int32_t>(number)) {}

GuiPlaylist::GuiPlaylist(const GuiPlaylist& other) : GuiMediaItem(other.parent()) { apply(other); }

void GuiPlaylist::setName(const QString& name) {
    assignChanged(name_, name, this, &GuiPlaylist::nameChanged);
}

void GuiPlaylist::setNumber(int number) {
    assignChanged(number_, number, this, &GuiPlaylist::numberChanged);
}

void GuiPlaylist::setEntryCount(unsigned int count) {
    assignChanged(entryCount_, count, this, &GuiPlaylist::entryCountChanged);
}

void GuiPlaylist::setDuration(double duration) {
    assignChanged(duration_, duration, this, &GuiPlaylist::durationChanged);
}

void GuiPlaylist::setHasInfiniteMedia(bool hasInfiniteMedia) {
    assignChanged(hasInfiniteMedia_, hasInfiniteMedia, this, &GuiPlaylist::hasInfiniteMediaChanged);
}

void GuiPlaylist::apply(const GuiPlaylist& other) {
    setName(other.name_);
    setNumber(other.number_);
    setEntryCount(other.entryCount_);
    setDuration(other.duration_);
    setHasInfiniteMedia(other.hasInfiniteMedia_);
}

GuiPlaylist& GuiPlaylist::operator=(const GuiPlaylist& other) {
    apply(other);
    return *this;
}

// A default-built temporary goes through apply, so a reset reaches the views by way of the
// setters.
void GuiPlaylist::reset() { apply(GuiPlaylist()); }

QJsonObject GuiPlaylist::toJson() const {
    // The count is widened to qint64, which holds every uint32_t and is a type QJsonValue can be
    // built from without ambiguity.
    return QJsonObject{{QLatin1String("name"), name_},
                       {QLatin1String("number"), number_},
                       {QLatin1String("entryCount"), qint64(entryCount_)},
                       {QLatin1String("duration"), duration_}};
}

// The number is not checked here: fromJson reads a missing one as 0.
bool GuiPlaylist::validateJson(const QJsonObject& json) const {
    return json.value(QLatin1String("name")).isString() &&
           json.value(QLatin1String("entryCount")).isDouble() &&
           json.value(QLatin1String("duration")).isDouble();
}

bool GuiPlaylist::fromJson(const QJsonObject& json) {
    if (!validateJson(json))
        return false;
    name_ = json.value(QLatin1String("name")).toString();
    number_ = json.value(QLatin1String("number")).toInt();
    entryCount_ = static_cast<uint32_t>(json.value(QLatin1String("entryCount")).toInteger());
    duration_ = json.value(QLatin1String("duration")).toDouble();
    // toJson writes no such key, so a value left from before the read is cleared.
    hasInfiniteMedia_ = false;
    return true;
}

} // namespace tessarine

#include "moc_guiplaylist.cpp"
