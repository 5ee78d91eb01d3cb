#pragma once
// The playlist model with every edit of the playlist editor: each edit becomes a command that
// the session runs on its undo stack; the server's answer comes back through the playlist
// provider. The insertions placed by a selection use the selection registered with this model,
// never another editor's.
#include "common/commands/playlistentrycommands.h"
#include "common/models/playlistmodel.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

namespace tessarine {

class MediaLibrary;
class Playlist;
class PlaylistSelectionModel;
enum class EndAction : int32_t;
enum class TransitionType : int32_t;

class VEY_EXPORT PlaylistEditorModel : public PlaylistModel {
public:
    PlaylistEditorModel(AbstractPlaylistProvider* provider, MediaDataAggregator* aggregator,
                        GUIFeed* preview, GUIFeed* program, QSet<PlaybackViewMode> modes,
                        MediaStateProvider* states, QObject* parent = nullptr);
    ~PlaylistEditorModel() override;

    // Only Qt::EditRole on columns 1, 2 and 8 of an existing row: true when the edit was sent.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // The same value in cells of one of those columns, on several rows: one edit of all their
    // entries, one request and one undo step. Rows without an entry are left out; false when
    // nothing was sent.
    bool setCellsData(const QList<QModelIndex>& cells, const QVariant& value);
    // Each answers whether the edit command was built and handed to the session.
    bool setEndAction(const QModelIndex& index, EndAction action);
    bool setTransition(const QModelIndex& index, TransitionType type);
    bool setTransitionDuration(const QModelIndex& index, double seconds);

    void doDirectPlayPreview(const QModelIndex& index, unsigned int player);
    void doDirectPlayProgram(const QModelIndex& index, unsigned int player);
    void doDirectPlayPreviewWithAddress(const EntryAddress& address, unsigned int player);
    void doDirectPlayProgramWithAddress(const EntryAddress& address, unsigned int player);
    void doDirectPlayWithSlot(bool preview, int player, int collection, int slot);
    // The renumber command's result code; 0 when it was executed.
    int doRenumber(const EntryAddress& start, const QList<EntryAddress>& entries);
    void doMoveUp(const QList<QModelIndex>& indexes);
    void doMoveDown(const QList<QModelIndex>& indexes);
    void doDropInsert(const QList<QModelIndex>& dragged, const QModelIndex& target);
    void doDropReplace(const QList<QModelIndex>& dragged, const QModelIndex& target);
    void doDropCollection(const QList<QString>& media, const QModelIndex& target,
                          AddMediaToPlaylistCommand::AddMode mode);
    // Placed by this model's selection; without a selected entry they add nothing.
    void doInsertBefore(const QList<QString>& media);
    void doReplace(const QList<QString>& media);
    void doInsertAfter(const QList<QString>& media);
    void doInsertEnd(const QList<QString>& media);
    void doRemove(const QList<QModelIndex>& indexes);
    void doClear();
    bool isRoomForInsertBefore(const QList<QModelIndex>& indexes, unsigned int offset);
    bool isRoomForInsertAfter(const QList<QModelIndex>& indexes, unsigned int offset);
    EntryAddress getAddressAtRow(const QModelIndex& index, int offset);
    bool hasPlaylist() const;
    void showError(const QString& title, const QString& text) const;
    void executeAddMediaCommand(AddMediaToPlaylistCommand::AddMode mode,
                                const EntryAddress& address, const QList<QString>& media);

    // The selection of the view that shows this model; a selection of another model is refused.
    // Several views may show it (each player's preview editor), each registering its own when
    // the operator works in it: the one registered last counts, and when it goes the one
    // registered before it counts again.
    void setSelectionModel(PlaylistSelectionModel* selection);
    PlaylistSelectionModel* selectionModel() const;

    // "Please ensure there is address space available ...", translated.
    static QString addressSpaceMessage();

private:
    MediaLibrary* library() const;
    // The shown playlist in the library; null when the library has none of its number.
    const Playlist* playlist() const;
    bool editEntries(const QList<QModelIndex>& indexes,
                     const std::function<void(PlaylistEntry&)>& edit);
    void directPlay(bool preview, unsigned int player, const EntryAddress& address);
    void directPlayRow(bool preview, unsigned int player, const QModelIndex& index);
    // The dragged entries' addresses, or none when nothing moves (an entry onto itself).
    QList<EntryAddress> droppedAddresses(const QList<QModelIndex>& dragged,
                                         const QModelIndex& target,
                                         EntryAddress& targetAddress) const;
    // The addresses of this model's selected rows in row order; empty without a selection.
    QList<EntryAddress> selectedAddresses() const;
    void insertBySelection(AddMediaToPlaylistCommand::AddMode mode, const QList<QString>& media);

    QPointer<PlaylistSelectionModel> selection_;
    // Every selection registered and still alive, the one registered last first.
    QList<QPointer<PlaylistSelectionModel>> registered_;
};

} // namespace tessarine
