#pragma once
// One media item of the media library as a table of one row and 21 columns of display text:
// its name, location and duration, the probed information of its file (video, audio or image),
// the file's dates, the playlist entry or collection slot it is, the entries that use it, and
// its media type. Built on each call from the slot object, the metadata of its content and the
// two providers; shows nothing until both the slot and its metadata are known.
#include "common/media/mediadatapointers.h"
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QAbstractTableModel>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <memory>

namespace tessarine {

class AbstractPlaylistProvider;
class GuiMediaSlot;
class MediaDataAggregator;
class MediaLibraryProvider;
class MediaSlot;

class VEY_EXPORT SingleMediaModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column {
        NameColumn = 0,
        LocationColumn,
        DurationColumn,
        WidthColumn,
        HeightColumn,
        AspectColumn,
        FpsColumn,
        VideoColumn,
        ColorspaceColumn,
        PixelFormatColumn,
        BitrateColumn,
        FileSizeColumn,
        AudioColumn,
        ChannelsColumn,
        ImportedColumn,
        ModifiedColumn,
        PlaylistColumn,
        CollectionColumn,
        UsedInColumn,
        MediaTypeColumn,
        // Header-less, always empty.
        EmptyColumn
    };
    static constexpr int kColumnCount = 21;

    SingleMediaModel(MediaDataAggregator* aggregator, AbstractPlaylistProvider* playlistProvider,
                     MediaLibraryProvider* libraryProvider, QObject* parent = nullptr);
    ~SingleMediaModel() override;

    // Every call resolves the slot again and resets the model, also for the same identifier.
    void setMediaId(MediaItemIdentifier id);
    MediaItemIdentifier mediaId() const { return mediaId_; }

    // One row and 21 columns at the root; nothing below an item.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "number: name - major.minor"; empty for a playlist the provider does not know.
    QString getPlaylistString(int playlistIndex, const EntryAddress& address) const;
    // "number: name, slot n"; empty for a collection the provider does not know.
    QString getCollectionString(int collection, int slot) const;
    // Where the media is used, one "└ " line each, ordered by playlist and entry address.
    QStringList getUsedInList() const;
    static QString removePrefix(const QString& text, const QString& prefix);
    // The slot object of a slot URL or of an entry URL; null for any other text.
    std::shared_ptr<GuiMediaSlot> getMediaSlotPtr(const QString& url) const;
    // The slot of the session's library replica for the same two URL forms.
    const MediaSlot* getMediaSlot(const QString& url) const;

public Q_SLOTS:
    virtual void onReset();
    void onMetadataChanged(const QUrl& mediaUrl);
    void onProviderReset();
    void onPlaylistModified(unsigned int playlistIndex);
    void onEntryModified(unsigned int playlistIndex, tessarine::EntryAddress entryAddress);
    void onSlotModified(tessarine::MediaAddress address);

private:
    QVariant cellText(int column) const;

    MediaDataAggregator* aggregator_ = nullptr;
    AbstractPlaylistProvider* playlistProvider_ = nullptr;
    MediaLibraryProvider* libraryProvider_ = nullptr;
    MediaItemIdentifier mediaId_{};
    std::shared_ptr<GuiMediaSlot> slot_;
    MediaMetadataPtr metadata_;
};

} // namespace tessarine
