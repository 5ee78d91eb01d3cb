#pragma once
// One playlist of the media library as a sortable table: one row per entry, with the marks of
// the entries cued in preview and on air in program. It reads the playlist provider, the media
// data aggregator and the media state provider on every call and keeps only its row order.
// Entry additions and removals arrive as row insertions and removals and reorders as layout
// changes, so persistent indexes (and selections) stay on their entries.
#include "common/vey_export.h"
#include "util/mediastate.h"
#include "util/playbackviewmode.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <memory>
#include <set>

namespace tessarine {

class AbstractPlaylistProvider;
class GUIFeed;
class GuiPlaylistEntry;
class MediaDataAggregator;
class MediaStateProvider;
struct MediaMetadata;

class VEY_EXPORT PlaylistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The roles have no names: the playlist views are widgets and read them by number.
    enum Roles {
        DisplayRole = Qt::DisplayRole,
        DecorationRole = Qt::DecorationRole,
        PreviewPlayingEntryRole = Qt::UserRole + 1,
        ProgramPlayingEntryRole,
        PlayableRole,
        PreviewRole,
        ProgramRole,
    };
    Q_ENUM(Roles)

    enum Column {
        NumberColumn = 0,
        EndActionColumn = 1,
        TransitionColumn = 2,
        RuntimeBeforeColumn = 3,
        RuntimeAfterColumn = 4,
        MediaStateColumn = 5,
        MediaColumn = 6,
        DurationColumn = 7,
        TransitionDurationColumn = 8,
        ThumbnailColumn = 9,
        SizeColumn = 10,
    };

    static constexpr int kColumnCount = 11;
    static constexpr unsigned int kNoPlaylist = 0xFFFFFFFF;

    PlaylistModel(AbstractPlaylistProvider* provider, MediaDataAggregator* aggregator,
                  GUIFeed* preview, GUIFeed* program, QSet<PlaybackViewMode> modes,
                  MediaStateProvider* states, QObject* parent = nullptr);
    ~PlaylistModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Columns 3, 4 and 9 are not sortable; column 8 keeps the order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Another number resets the model; the same number does nothing.
    void setPlaylistNumber(unsigned int number);
    unsigned int playlistNumber() const;
    unsigned int playlistIndex() const;
    AbstractPlaylistProvider* playlistProvider() const;

    std::shared_ptr<const GuiPlaylistEntry> getEntry(const QModelIndex& index) const;
    // -1.-1 (and a warning) for an index without an entry.
    EntryAddress getEntryAddress(const QModelIndex& index) const;
    // In list order; indexes without an address are left out.
    QList<EntryAddress> getEntryAddresses(const QList<QModelIndex>& indexes) const;
    void setTransitionDurationEditable(int row, bool editable, bool notify);
    void setPreviewPlayingEntry(unsigned int playlist, const EntryAddress& address);
    void setProgramPlayingEntry(unsigned int playlist, const EntryAddress& address);
    QModelIndex getLeftmostIndex(unsigned int row) const;
    QModelIndex getRightmostIndex(unsigned int row) const;
    void emitDataChangedOnRow(unsigned int row);
    void emitDataChangedOnRows(unsigned int first, unsigned int last);
    void emitDataChangedOnAllRows();
    void emitDataChangedOnCell(unsigned int row, unsigned int column);
    // Empties the rows without model signals: only for use inside a reset.
    void clearCachedData();

    using EntryPtr = std::shared_ptr<const GuiPlaylistEntry>;
    bool getMediaPlayable(const EntryPtr& entry) const;
    MediaState getPreviewMediaState(const EntryPtr& entry) const;
    MediaState getProgramMediaState(const EntryPtr& entry) const;
    MediaState getMediaState(const EntryPtr& entry) const;
    QVariant getThumbnail(const EntryPtr& entry) const;
    std::shared_ptr<MediaMetadata> getMetadata(const EntryPtr& entry) const;
    qint64 getMediaSize(const EntryPtr& entry) const;
    bool hasInfiniteDuration(const EntryPtr& entry) const;
    static double calculateEffectiveMediaDuration(const EntryPtr& entry);
    QList<EntryPtr> getEntriesUsingMediaUrl(const QUrl& mediaUrl) const;

Q_SIGNALS:
    void playlistChanged(unsigned int index);
    void entriesAdded(unsigned int playlistIndex, QList<tessarine::EntryAddress> entryAddresses);
    void entriesRemoved(unsigned int playlistIndex, QList<tessarine::EntryAddress> entryAddresses);

public Q_SLOTS:
    void onReset();
    void onLibraryModified(const tessarine::PlaylistLibraryModifications& modifications);
    void onMetadataChanged(const QUrl& mediaUrl);
    void onThumbnailChanged(const QUrl& mediaUrl);
    void onMediaStateChanged(const QUrl& mediaUrl);
    void onPreviewChange();
    void onProgramChange();

private:
    // What one row is sorted by under the current sort column.
    struct SortKey {
        EntryAddress address;
        QString text;
        double number = 0;
    };

    struct PlayingEntry {
        int playlist = -1;
        EntryAddress address{-1, -1};
    };

    void populate();
    // Reorders the rows by the sort column without model signals, then updateRowIndexes.
    void sortData();
    // Rebuilds the row map and the editable set from the rows.
    void updateRowIndexes();
    // Reorders inside layout signals, moving the persistent indexes with their entries.
    void sortWithLayoutSignals();
    bool rowsSorted() const;
    SortKey sortKey(const EntryPtr& entry) const;
    // Whether a comes before b under the sort column and order; false for unsorted columns.
    bool keyLess(const SortKey& a, const SortKey& b) const;
    bool lessThan(const EntryPtr& a, const EntryPtr& b) const;
    bool sortsRows() const;
    // The row of the entry with this identifier, -1 when none.
    int rowOf(const EntryIdentifier& id) const;
    void addEntry(std::set<EntryIdentifier>& added, const EntryIdentifier& id);
    void removeEntry(std::set<EntryIdentifier>& removed, const EntryIdentifier& id);
    void changeEntry(std::set<EntryIdentifier>& changed, const EntryIdentifier& id);
    void setPlayingEntry(PlayingEntry& playing, unsigned int playlist, const EntryAddress& address);
    void followProgramPlaylist(const MediaItemIdentifier& id);
    static QString rowKeyText(int column, const EntryPtr& entry);
    // The rows whose clip has this URL, in row order.
    QList<int> rowsUsingMediaUrl(const QUrl& mediaUrl) const;

    AbstractPlaylistProvider* provider_;
    MediaDataAggregator* aggregator_;
    MediaStateProvider* states_;
    unsigned int playlistNumber_ = kNoPlaylist;
    QList<EntryPtr> rows_;
    QMap<EntryAddress, unsigned int> rowMap_;
    // False while a batch shifts rows; rowOf then scans the rows.
    bool rowMapValid_ = true;
    PlayingEntry previewPlaying_;
    PlayingEntry programPlaying_;
    QPointer<GUIFeed> previewFeed_;
    QPointer<GUIFeed> programFeed_;
    QSet<PlaybackViewMode> modes_;
    int sortColumn_ = 0;
    bool ascending_ = true;
    QSet<int> transitionDurationEditable_;
    // Rows by the URL of their clip: every metadata, thumbnail and state notification asks,
    // so it is built once after the rows change rather than scanned per notification.
    mutable QHash<QUrl, QList<int>> rowsOfUrl_;
    mutable bool rowsOfUrlValid_ = false;
};

} // namespace tessarine
