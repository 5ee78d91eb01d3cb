/*
 * Declares a bindable object holding a playlist's summary values. The values are set from outside,
 * through the property setters or apply, and nothing here works out the count or the duration from
 * entries. JSON serves as the second way in and out.
 */
#pragma once
// One playlist of the library as the views see it: name, number, entry count and total
// running time.
#include "common/media/guimediaitem.h"

#include <QtCore/QString>

#include <cstdint>

namespace tessarine {

// Used only through a pointer here, so its definition is needed in the source file alone.
class Playlist;

class VEY_EXPORT GuiPlaylist : public GuiMediaItem {
    Q_OBJECT
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(int number READ getNumber WRITE setNumber NOTIFY numberChanged FINAL)
    Q_PROPERTY(unsigned int entryCount READ getEntryCount WRITE setEntryCount NOTIFY
                   entryCountChanged FINAL)
    Q_PROPERTY(double duration READ getDuration WRITE setDuration NOTIFY durationChanged FINAL)
    Q_PROPERTY(bool hasInfiniteMedia READ getHasInfiniteMedia WRITE setHasInfiniteMedia NOTIFY
                   hasInfiniteMediaChanged FINAL)
public:
    explicit GuiPlaylist(QObject* parent = nullptr);
    // Counts and running time start at 0; the playlist must not be null.
    GuiPlaylist(unsigned int number, const Playlist* playlist);
    // The copy gets the same parent as the other object, then its values.
    GuiPlaylist(const GuiPlaylist& other);

    QString getName() const { return name_; }
    void setName(const QString& name);
    int getNumber() const { return number_; }
    void setNumber(int number);
    unsigned int getEntryCount() const { return entryCount_; }
    void setEntryCount(unsigned int count);
    double getDuration() const { return duration_; }
    void setDuration(double duration);
    bool getHasInfiniteMedia() const { return hasInfiniteMedia_; }
    void setHasInfiniteMedia(bool hasInfiniteMedia);

    // Copies values only; this object's parent and the connections made to it stay as they are.
    void apply(const GuiPlaylist& other);
    GuiPlaylist& operator=(const GuiPlaylist& other);
    // Every field back to its default.
    void reset();

    QJsonObject toJson() const;
    // Returns false, with every field left as it was, when validateJson rejects the object.
    bool fromJson(const QJsonObject& json) override;
    bool validateJson(const QJsonObject& json) const;

Q_SIGNALS:
    void nameChanged();
    void numberChanged();
    void entryCountChanged();
    void durationChanged();
    void hasInfiniteMediaChanged();

private:
    QString name_;
    int32_t number_ = 0;
    uint32_t entryCount_ = 0;
    double duration_ = 0.0;
    bool hasInfiniteMedia_ = false;
};

} // namespace tessarine
