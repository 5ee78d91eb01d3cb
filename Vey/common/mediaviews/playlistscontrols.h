#pragma once
// The bar above the editable playlists list: create a playlist ("PLAYLIST"), open the selected
// one in the preview editor ("EDIT"), remove it after confirmation ("REMOVE"), and open the
// playlist menu.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QVariant>

class QHBoxLayout;

namespace tessarine {

class ConfirmationDialog;
class ContextMenuButton;
class PushButton;

class VEY_EXPORT PlaylistsControls : public ZvFrame {
    Q_OBJECT
public:
    explicit PlaylistsControls(QWidget* parent = nullptr);

    PushButton* addButton() const;
    PushButton* editButton() const;
    PushButton* removeButton() const;
    ContextMenuButton* contextMenuButton() const;
    // Null until the first removal asks for confirmation.
    ConfirmationDialog* confirmationDialog() const;
    // One more than the largest playlist number of the session's playlist table, 1 with none.
    static int nextPlaylistNumber();

public Q_SLOTS:
    void playlistSelected(int playlistNumber);
    void playlistUnselected(int playlistNumber);
    void removePlaylist();
    void newPlaylistClicked();
    void sendRemoveCommand();
    void handleDialogClosed(int exitCode);
    void onConnected();
    void onDisconnected(const QString& addr);
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

Q_SIGNALS:
    void operationCancelled(int playlistNumber);
    void editPlaylist(int playlistNumber);
    void displayContextMenu(int playlistNumber);
    void newPlaylistRequested(int playlistNumber);

private:
    int selectedPlaylist_ = -1;
    int playlistToRemove_ = -1;
    QHBoxLayout* layout_;
    PushButton* addButton_;
    PushButton* editButton_;
    PushButton* removeButton_;
    ContextMenuButton* contextMenuButton_;
    ConfirmationDialog* dialog_ = nullptr;
};

} // namespace tessarine
