#pragma once
// The playlist panel of one feed: the editor header above the playlist table. The preview
// editor edits the shown playlist (renumber, move, remove, clear, rename, preview) and takes
// drops of slots, playlists and its own entries; the program editor follows the program's
// playlist and plays a playlist dropped on it. Every change goes through the feed's playlist
// editor model, which sends it to the server as a command.
#include "common/playlists/playlistview.h"
#include "common/widgets/zvframe.h"
#include "util/playbackviewmode.h"

#include <QtCore/QModelIndex>
#include <QtCore/QMimeData>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

class QVBoxLayout;

namespace tessarine {

class ConfirmationDialog;
class PlaylistContainer;
class PlaylistEditorHeader;
class PlaylistEditorModel;
class PlaylistMenu;
class PlaylistSelectionModel;
class TextInputDialog;

class VEY_EXPORT PlaylistEditor : public ZvFrame {
    Q_OBJECT
public:
    PlaylistEditor(PlaybackViewMode mode, QWidget* parent);

    PlaylistContainer* container() const;
    PlaylistEditorHeader* header() const;
    PlaylistMenu* menu() const;
    TextInputDialog* renumberDialog() const;
    ConfirmationDialog* removeDialog() const;
    ConfirmationDialog* clearDialog() const;
    QModelIndex dropIndex() const;
    bool isDragging() const;
    bool isHoverTimerActive() const;

    void initRenumberDialog();
    void sendRenumberCommand(const QList<QString>& values);
    void sendRemoveCommand();
    void sendClearCommand();
    // The session playlist selection's rows, top to bottom.
    QList<QModelIndex> getSelectedIndexes() const;
    QModelIndex getFirstSelectedIndex() const;
    QList<EntryAddress> getSelectedEntries() const;

Q_SIGNALS:
    void editorPinned(bool isPinned);
    void scrollPositionChanged(tessarine::ScrollDirection direction);

public Q_SLOTS:
    void doPreview();
    void doRenumber();
    void doMoveUp();
    void doMoveDown();
    void doRemove();
    void doRenamePlaylist();
    void doClearList();
    void doColumns();
    void changePlaylistNumber(int playlistNumber);
    void handleEntryDoubleClick(const QModelIndex& index);
    void handleDragAndDrop(const QModelIndex& index);
    void openContextMenu();
    void dragHover();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isPreview() const;
    void endDrag();
    // The rows an entry drop of this editor moves: the selection when the dragged entry is in
    // it, else the dragged entry alone; empty when the entry is not in the shown playlist.
    QList<QModelIndex> draggedRows(const QJsonObject& entry) const;

    PlaybackViewMode mode_;
    QVBoxLayout* layout_ = nullptr;
    PlaylistEditorHeader* header_ = nullptr;
    PlaylistEditorModel* model_ = nullptr;
    PlaylistSelectionModel* selectionModel_ = nullptr;
    PlaylistContainer* container_ = nullptr;
    PlaylistMenu* menu_ = nullptr;
    TextInputDialog* renumberDialog_ = nullptr;
    ConfirmationDialog* removeDialog_ = nullptr;
    ConfirmationDialog* clearDialog_ = nullptr;
    QPersistentModelIndex dropIndex_;
    bool dragging_ = false;
    QTimer hoverTimer_;
    int shownPlaylist_ = -1;
    // The payload of the drag this editor started last; a drop carrying it is one of ours.
    QPointer<QMimeData> dragMime_;
};

} // namespace tessarine
