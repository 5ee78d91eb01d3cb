#pragma once
// One feed of the player (preview or program) as a one-row model whose columns are what the
// feed plays and how: end action and the mode of its control, the playing playlist, entry and
// slot, media URL, source mode, audio device, the slot's in point, out point and duration, and
// the feed's media position and frame rate. Feed widgets bind their controls to the columns
// through a model mapper; writing a column changes the feed, the slot, or (the end action of
// a playlist entry) the media library through an undoable command.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#endif

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

namespace tessarine {

class AbstractPlaylistProvider;
class GUIFeed;
class GuiMediaSlot;
class GuiPlaylist;
class GuiPlaylistEntry;
class MediaLibraryProvider;
enum class EndAction : int32_t;

class VEY_EXPORT FeedModel : public QAbstractListModel {
    Q_OBJECT
public:
    // Which end actions the feed's control offers: those of a playlist entry, of a collection
    // slot, or none while nothing plays.
    enum EndActionMode { DISABLED = 0, ENTRY = 1, SLOT = 2 };
    Q_ENUM(EndActionMode)

    enum Column {
        EndActionColumn = 0,
        EndActionModeColumn = 1,
        PlaylistColumn = 2,
        EntryColumn = 3,
        SlotColumn = 4,
        MediaColumn = 5,
        SourceModeColumn = 6,
        AudioDeviceColumn = 7,
        InpointColumn = 8,
        OutpointColumn = 9,
        DurationColumn = 10,
        MediaPositionColumn = 11,
        FpsColumn = 12,
        ColumnCount = 13
    };

    FeedModel(QPointer<GUIFeed> feed, AbstractPlaylistProvider* provider,
              QObject* parent = nullptr);
    ~FeedModel() override;

    // One row and thirteen columns at the root; nothing below an item.
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // Writes the feed, the playing slot or the playing entry; the feed's own change signals
    // refresh the cells, not the write.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    EndActionMode endActionMode() const { return endActionMode_; }

    // A slot the feed plays may change without a playlist entry changing: the model follows
    // the library's slots and its reset.
    void followMediaLibrary(MediaLibraryProvider* library);

public Q_SLOTS:
    // Fed by the media library provider's slot signals and its reset.
    void onSlotModified(const tessarine::MediaAddress& mediaAddress);
    void refreshSlot();

private Q_SLOTS:
    void onPositionChanged();
    void onFpsChanged();
    void onMediaChanged();
    void onEndActionChanged();
    void onSourceModeChanged();
    void onAudioDeviceChanged();
    void onReset();

private:
    void onProviderReset();
    void setMedia(const QString& media);
    void updatePlayingEntry(unsigned int playlist, EntryAddress address);
    void updatePlayingSlot(const MediaAddress& address);
    void clearPlayingEntry();
    // Whether the mode derived from the source mode differs from the stored one; stores it.
    bool updateEndActionMode();
    void emitCellChanged(int column);
    void onPlaylistModified(unsigned int playlist);
    void onEntryModified(unsigned int playlist, EntryAddress address);
    void setEndActionCommand(EndAction action);

    AbstractPlaylistProvider* provider_ = nullptr;
    QPointer<GUIFeed> feed_;
    QString media_;
    std::shared_ptr<const GuiPlaylist> playingPlaylist_;
    std::shared_ptr<const GuiPlaylistEntry> playingEntry_;
    std::shared_ptr<GuiMediaSlot> playingSlot_;
    int endAction_ = 0;
    int sourceMode_ = 0;
    EndActionMode endActionMode_ = DISABLED;
};

} // namespace tessarine
