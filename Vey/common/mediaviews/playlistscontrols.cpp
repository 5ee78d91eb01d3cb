/*
 * Builds the button bar that adds, edits and removes playlists and turns clicks into session
 * commands or signals. Selection slots keep two numbers: the selected playlist, reset to -1 when
 * the row is left, and the one to remove, which outlives that reset so that the confirmation
 * dialog can still act on it. Removal runs from the button through the dialog to the command, and
 * a cancelled dialog reports the number so that the row can be selected again. The add button
 * follows the server connection, the edit and remove buttons follow the selection.
 */
#include "common/mediaviews/playlistscontrols.h"

#include "common/mediaviews/playlistlibrarycolumns.h"

#include "common/commands/playlistcommands.h"
#include "common/config/configuration.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"

#include <QtCore/QDebug>
#include <QtWidgets/QHBoxLayout>

#include <memory>

namespace tessarine {

namespace {

// Gaps between the buttons, indexed by text size from small to huge; onStyleChange falls back to
// entry 1 for a size outside 0 to 3.
constexpr int kControlsSpacing[] = {6, 8, 13, 16};

QMap<FontSize, QSize> iconSizesOf(int small, int medium, int large, int huge) {
    return {{Small, QSize(small, small)},
            {Medium, QSize(medium, medium)},
            {Large, QSize(large, large)},
            {Huge, QSize(huge, huge)}};
}

// Padding and height per text size.
QMap<FontSize, QSize> paddingAndHeightOf(QSize small, QSize medium, QSize large, QSize huge) {
    return {{Small, small}, {Medium, medium}, {Large, large}, {Huge, huge}};
}

// Shared by the edit and remove buttons, which have no icon, hence the empty first argument. The
// button starts disabled and is enabled by playlistSelected, so a click cannot come before a
// playlist number is known.
PushButton* controlsTextButton(const QString& text, const QString& name, QWidget* parent) {
    auto* button = new PushButton(QString(), text, parent);
    button->setObjectName(name);
    // Each QSize is a pair of numbers, not a button size: at medium text, QSize(8, 24) means a
    // padding of 8 and a height of 24. The heights are the same four as the add button's, which
    // keeps the bar even.
    button->setDimensions(
        paddingAndHeightOf(QSize(6, 18), QSize(8, 24), QSize(12, 36), QSize(16, 48)));
    button->setEnabled(false);
    // The same marker that the playlists menu sets on itself: the keyboard focus may move here
    // without ending the row's selection, which the click still needs.
    button->setProperty("playlistFocus", QStringLiteral("true"));
    return button;
}

} // namespace

PlaylistsControls::PlaylistsControls(QWidget* parent)
    : ZvFrame(parent), layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    addButton_ = new PushButton(QStringLiteral(":/icons/plus.svg"),
                                QStringLiteral("  ") + tr("PLAYLIST"), this);
    addButton_->setObjectName(QStringLiteral("mediaPanelWidget-add-playlist-button"));
    addButton_->setIconSizes(iconSizesOf(9, 12, 18, 24));
    addButton_->setDimensions(
        paddingAndHeightOf(QSize(7, 18), QSize(10, 24), QSize(15, 36), QSize(20, 48)));
    // Stays disabled until onConnected runs, since adding a playlist needs the server.
    addButton_->setEnabled(false);
    editButton_ = controlsTextButton(tr("EDIT"),
                                     QStringLiteral("mediaPanelWidget-edit-playlist-button"), this);
    removeButton_ = controlsTextButton(
        tr("REMOVE"), QStringLiteral("mediaPanelWidget-remove-playlist-button"), this);
    contextMenuButton_ = new ContextMenuButton(this);
    contextMenuButton_->setObjectName(QStringLiteral("mediaPanelWidget-contextmenu-button"));
    contextMenuButton_->setProperty("playlistFocus", QStringLiteral("true"));

    layout_->addWidget(addButton_);
    layout_->addWidget(editButton_);
    layout_->addWidget(removeButton_);
    // The stretch takes the spare width, so the menu button sits at the right edge and the others
    // stay on the left.
    layout_->addStretch();
    layout_->addWidget(contextMenuButton_);

    connect(addButton_, &QPushButton::clicked, this, &PlaylistsControls::newPlaylistClicked);
    // The lambda reads the selected number at the moment of the click, not when the connection is
    // made.
    connect(editButton_, &QPushButton::clicked, this,
            [this] { emit editPlaylist(selectedPlaylist_); });
    connect(removeButton_, &QPushButton::clicked, this, &PlaylistsControls::removePlaylist);
    // This button is not disabled without a selection, so it can send -1; the menu then shows its
    // actions disabled.
    connect(contextMenuButton_, &QPushButton::clicked, this,
            [this] { emit displayContextMenu(selectedPlaylist_); });

    Session* session = Session::instance();
    if (ConnectionProvider* connection = session->connectionProvider()) {
        connect(connection, &ConnectionProvider::serverConnected, this,
                &PlaylistsControls::onConnected);
        connect(connection, &ConnectionProvider::serverDisconnected, this,
                [this](const QString& host, bool) { onDisconnected(host); });
    }
    // The connection may have been made before this bar existed, in which case its signal has
    // already passed; the state is therefore checked once by hand.
    if (session->isConnected())
        onConnected();
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                &PlaylistsControls::onStyleChange);
    // optionChanged reports later changes only, so the configured size is applied once here to set
    // the first spacing.
    onStyleChange(TEXT_SIZE, QVariant::fromValue(configuredFontSize()));
}

PushButton* PlaylistsControls::addButton() const { return addButton_; }

PushButton* PlaylistsControls::editButton() const { return editButton_; }

PushButton* PlaylistsControls::removeButton() const { return removeButton_; }

ContextMenuButton* PlaylistsControls::contextMenuButton() const { return contextMenuButton_; }

ConfirmationDialog* PlaylistsControls::confirmationDialog() const { return dialog_; }

// Both numbers are set together here, but playlistUnselected resets only the selected one.
void PlaylistsControls::playlistSelected(int playlistNumber) {
    selectedPlaylist_ = playlistNumber;
    playlistToRemove_ = playlistNumber;
    editButton_->setEnabled(true);
    removeButton_->setEnabled(true);
}

void PlaylistsControls::playlistUnselected(int) {
    // The number to remove stays: the confirmation dialog takes the focus from the row.
    selectedPlaylist_ = -1;
    editButton_->setEnabled(false);
    removeButton_->setEnabled(false);
}

// Gaps are not filled: with playlists 1, 2 and 5 the result is 6, not 3. Without a model or rows
// the largest stays 0 and the result is 1.
int PlaylistsControls::nextPlaylistNumber() {
    int largest = 0;
    if (PlaylistLibraryModel* playlists = Session::instance()->playlistLibraryModel()) {
        for (int row = 0; row < playlists->rowCount(); ++row)
            largest =
                std::max(largest, playlists->index(row, playlistcolumns::kNumber).data().toInt());
    }
    return largest + 1;
}

// The number is worked out on this side from the rows known now, and the name is built from it,
// such as "New playlist 6". If there is no library or the command cannot be set up, nothing is
// sent or announced.
void PlaylistsControls::newPlaylistClicked() {
    const int number = nextPlaylistNumber();
    const QString name = tr("New playlist ") + QString::number(number);
    MediaLibrary* library = Session::instance()->getMediaLibrary();
    auto command = std::make_unique<AddPlaylistCommand>();
    if (!library || !command->init(*library, number, name)) {
        qWarning() << "Unable to add playlist" << number << name;
        return;
    }
    // release() hands the raw pointer to the session; on the early return above, the unique_ptr
    // deletes the command instead.
    Session::instance()->executeCommand(command.release());
    // Tells the tab which number to wait for, so that it can open the name editor once the row
    // appears. It is sent only after a command has really been executed.
    emit newPlaylistRequested(number);
}

// The dialog is made on first use and kept, so its signals are connected once; connecting on each
// call would send the remove command several times. show() returns at once, and the answer arrives
// through the two slots.
void PlaylistsControls::removePlaylist() {
    if (!dialog_) {
        dialog_ = new ConfirmationDialog(this);
        dialog_->setTitle(tr("Remove playlist"));
        dialog_->setText(tr("Are you sure you want to remove selected playlist?"));
        dialog_->setConfirmButtonText(tr("REMOVE"));
        dialog_->setObjectNames(QStringLiteral("playlist-confirmation"));
        connect(dialog_, &ConfirmationDialog::confirmed, this,
                &PlaylistsControls::sendRemoveCommand);
        connect(dialog_, &QDialog::finished, this, &PlaylistsControls::handleDialogClosed);
    }
    dialog_->show();
}

// Uses playlistToRemove_, because selectedPlaylist_ may already be -1 by the time the dialog is
// confirmed. A negative number means that no row has been selected yet, and nothing is sent.
void PlaylistsControls::sendRemoveCommand() {
    if (playlistToRemove_ < 0)
        return;
    MediaLibrary* library = Session::instance()->getMediaLibrary();
    auto command = std::make_unique<RemovePlaylistCommand>();
    if (!library || !command->init(*library, playlistToRemove_)) {
        qWarning() << "Unable to remove playlist" << playlistToRemove_;
        return;
    }
    Session::instance()->executeCommand(command.release());
    addButton_->setFocus(Qt::OtherFocusReason);
}

// Code 0 is QDialog::Rejected, so only a cancelled dialog asks for the row to be selected again;
// after a confirmation there is nothing to restore.
void PlaylistsControls::handleDialogClosed(int exitCode) {
    if (exitCode == 0)
        emit operationCancelled(playlistToRemove_);
}

void PlaylistsControls::onConnected() { addButton_->setEnabled(true); }

void PlaylistsControls::onDisconnected(const QString&) { addButton_->setEnabled(false); }

// Receives every option change and acts on the text size only. A size of 2 gives a spacing of 13,
// and an unknown size such as 7 gives 8. The buttons' own sizes are not touched here.
void PlaylistsControls::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt != TEXT_SIZE)
        return;
    const int size = static_cast<int>(fontSizeFromVariant(value));
    layout_->setSpacing(kControlsSpacing[size >= 0 && size <= 3 ? size : 1]);
}

} // namespace tessarine
