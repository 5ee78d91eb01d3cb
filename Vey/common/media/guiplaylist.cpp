#include "common/media/guiplaylist.h"

#include "glimvane/media/playlist.h"

#include <QtCore/QJsonObject>

namespace tessarine {

GuiPlaylist::GuiPlaylist(QObject* parent) : GuiMediaItem(parent) {}

GuiPlaylist::GuiPlaylist(unsigned int number, const Playlist* playlist)
    : GuiMediaItem(nullptr), name_(QString::fromStdString(playlist->getName())),
      number_(static_cast<int32_t>(number)) {}

GuiPlaylist::GuiPlaylist(const GuiPlaylist& other) : GuiMediaItem(other.parent()) { apply(other); }

void GuiPlaylist::setName(const QString& name) {
    if (name_ == name)
        return;
    name_ = name;
    Q_EMIT nameChanged();
}

void GuiPlaylist::setNumber(int number) {
    if (number_ == number)
        return;
    number_ = number;
    Q_EMIT numberChanged();
}

void GuiPlaylist::setEntryCount(unsigned int count) {
    if (entryCount_ == count)
        return;
    entryCount_ = count;
    Q_EMIT entryCountChanged();
}

void GuiPlaylist::setDuration(double duration) {
    if (duration_ == duration)
        return;
    duration_ = duration;
    Q_EMIT durationChanged();
}

void GuiPlaylist::setHasInfiniteMedia(bool hasInfiniteMedia) {
    if (hasInfiniteMedia_ == hasInfiniteMedia)
        return;
    hasInfiniteMedia_ = hasInfiniteMedia;
    Q_EMIT hasInfiniteMediaChanged();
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

void GuiPlaylist::reset() { apply(GuiPlaylist()); }

QJsonObject GuiPlaylist::toJson() const {
    return QJsonObject{{QLatin1String("name"), name_},
                       {QLatin1String("number"), number_},
                       {QLatin1String("entryCount"), qint64(entryCount_)},
                       {QLatin1String("duration"), duration_}};
}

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
    hasInfiniteMedia_ = false;
    return true;
}

} // namespace tessarine

#include "moc_guiplaylist.cpp"
