#pragma once
// The strip above a playlist editor. The preview one chooses the playlist the preview editor
// shows, renames it in place, creates new playlists, pins the editor and opens its menu, and
// follows the playlist that the preview feed plays; the program one only names itself. Both
// show the displayed playlist's total duration and whether it holds media of infinite
// duration. Changes go to the server as playlist commands through the session.
#include "common/widgets/zvframe.h"
#include "util/playbackviewmode.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QModelIndex>
#include <QtCore/QSet>

#include <optional>

class QLabel;
class QSortFilterProxyModel;
class QVBoxLayout;

namespace tessarine {

class AbstractDiffApiCommand;
class ContextMenuButton;
class IconLabel;
class PlaylistLibraryModel;
class PushButton;
class ZvDropdownMenu;

class VEY_EXPORT PlaylistEditorHeader : public ZvFrame {
    Q_OBJECT
public:
    PlaylistEditorHeader(PlaybackViewMode mode, QWidget* parent);

    // The playlist number of this feed's playlist editor model.
    unsigned int displayedPlaylist() const;
    void initButtons();
    QSize sizeHint() const override;
    // The preview header's least width is that of two rows: it wraps where one row would cut
    // the playlist's name.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void editorPinned(bool isPinned);
    void contextMenu();

public Q_SLOTS:
    void beginNameEditing();

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void onPlaybackChange();
    void dropdownIndexChanged(int index);
    void endNameEditing();
    void createNewPlaylist(QString playlistName, int playlistNumber);
    void onNewPlaylistButtonClicked();
    void onPlaybackDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles);
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);
    void onRowsInserted(const QModelIndex& parent, int first, int last);
    void onPlaylistChanged(unsigned int playlistNubmber);
    // The rows come back whole after a reconnection: a requested playlist may be among them.
    void onModelReset();

private:
    // One row, or (preview only) the drop-down with its buttons above the rest.
    void arrangeRows(bool wrapped);
    // What one row needs to show the chosen playlist's name whole.
    int oneRowWidth() const;
    // Wraps or unwraps for the width and the name shown.
    void fitRows();
    void setDuration(const QModelIndex& index);
    // The proxy row of the playlist number; -1 when there is none.
    int proxyRowOf(unsigned int number) const;
    void selectRowQuietly(int row);
    // Runs a prepared command; a command that could not be prepared is logged and dropped.
    static bool execute(AbstractDiffApiCommand* command, bool prepared, const char* what);
    // Opens the name of a playlist asked for but not yet in the library for typing.
    void beginNewNameEditing(int number, const QString& name);
    // The requested playlist's row has come: it is shown, and the name typed meanwhile given.
    void takeRequestedRow(int number);
    // The server did not add the requested playlist: a name typed for it is dropped, said.
    void onAddRefused(int number);
    // Sends the rename and shows the name at once; false when it could not be prepared.
    bool rename(unsigned int number, const QString& name);
    bool isEditing() const;
    // The typed text with its selection, kept across what the drop-down does to its editor.
    struct TypedText {
        QString text;
        int selectionStart = -1;
        int selectionLength = 0;
        int cursor = 0;
    };
    TypedText typedText() const;
    void restoreTypedText(const TypedText& typed);
    // Queues the requested rows among the proxy rows first to last.
    void followRequestedRows(int first, int last);

    QSet<int> requestedNumbers_;
    PlaylistLibraryModel* sourceModel_ = nullptr;
    QSortFilterProxyModel* proxy_ = nullptr;
    QLabel* programLabel_ = nullptr;
    ZvDropdownMenu* dropdown_ = nullptr;
    PushButton* editButton_ = nullptr;
    PushButton* newButton_ = nullptr;
    QLabel* durationLabel_ = nullptr;
    QLabel* durationValue_ = nullptr;
    PushButton* pinButton_ = nullptr;
    ContextMenuButton* contextButton_ = nullptr;
    PlaybackViewMode mode_;
    QVBoxLayout* rows_ = nullptr;
    bool wrapped_ = false;
    IconLabel* infiniteIndicator_ = nullptr;
    // The playlist whose name is being edited.
    unsigned int editedPlaylist_ = 0;
    // The name is typed for a playlist the library does not have yet.
    bool editingAhead_ = false;
    // Names typed for requested playlists whose rows have not come yet, by number.
    QMap<int, QString> pendingNames_;
    // What was typed when the rows were reset under the editor, which then clears it.
    std::optional<TypedText> typedBeforeReset_;
};

} // namespace tessarine
