/*
 * Shows one playlist as a collapsible row and turns input on it into selection signals, a rename
 * command or a drag. setData fills the title and the entry model from one row of the playlist
 * table; the number it stores is what the slots compare with to tell whether a call is meant for
 * this row. Renaming runs from openEditor to closeEditor, which sends the command. Selection is
 * held as a "selected" property on each row, and the row being selected resets the others under
 * the same parent.
 */
#include "common/mediaviews/playlistrow.h"

#include "common/mediaviews/playlistlibrarycolumns.h"

#include "common/commands/playlistcommands.h"
#include "common/dragdrop/mediamimedata.h"
#include "common/media/guiplaylist.h"
#include "common/media/playlistprovider.h"
#include "common/models/playlistmodel.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlistview.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textsize.h"
#include "common/widgets/timeutils.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QDebug>
#include <QtCore/QMimeData>
#include <QtGui/QDrag>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

#include <memory>

namespace tessarine {

namespace {

constexpr int kRowEditorPage = 0;
constexpr int kRowLabelPage = 1;

// Looks the cell up from any column of the same row. An invalid index gives an empty value, which
// reads as an empty string or 0.
QVariant playlistCell(const QModelIndex& index, int column) {
    return index.siblingAtColumn(column).data(Qt::DisplayRole);
}

} // namespace

PlaylistRow::PlaylistRow(QWidget* parent) : Collapse(parent) {
    // The fixed vertical policy ties the row's height to its size hint, so the row grows only when
    // the layout asks for that hint again.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    // Drags pass over the row (it expands for surfaces); what they drop is for others.
    setAcceptDrops(true);
    layout()->setContentsMargins(0, 0, 0, 0);
    buildTitle();
    buildContent();
}

void PlaylistRow::buildTitle() {
    nameStack_ = new QStackedWidget(titleWidget());
    nameStack_->setFocusPolicy(Qt::NoFocus);
    editor_ = new StringEdit(nameStack_);
    connect(editor_, &StringEdit::editingFinished, this, &PlaylistRow::closeEditor);
    connect(editor_, &StringEdit::focusLost, this, &PlaylistRow::closeEditor);
    nameLabel_ = new ElidedLabel(nameStack_);
    nameLabel_->setIsElided(true);
    nameLabel_->setElideMode(Qt::ElideMiddle);
    // Focus meant for the label goes to the row, whose own focus closeEditor and
    // handleRowUnselection ask about.
    nameLabel_->setFocusProxy(this);
    nameStack_->insertWidget(kRowEditorPage, editor_);
    nameStack_->insertWidget(kRowLabelPage, nameLabel_);
    nameStack_->setCurrentIndex(kRowLabelPage);

    durationLabel_ = new ZvLabel(QStringLiteral("0"), titleWidget());
    durationLabel_->setAlignment(Qt::AlignCenter);
    countLabel_ = new ZvLabel(titleWidget());
    countLabel_->setObjectName(QStringLiteral("Count"));

    collapseButton_ = new CollapseButton(titleWidget());
    collapseButton_->setChecked(false);
    collapseButton_->setIconSizes(QMap<FontSize, QSize>{{Small, QSize(6, 6)},
                                                        {Medium, QSize(8, 8)},
                                                        {Large, QSize(12, 12)},
                                                        {Huge, QSize(16, 16)}});
    connect(collapseButton_, &CollapseButton::toggled, this, &PlaylistRow::handleToggle);
    setCollapseButton(collapseButton_);

    QHBoxLayout* title = titleLayout();
    title->setContentsMargins(0, 8, 4, 8);
    title->setSpacing(0);
    // setDimensions relies on this order: columnPositions_ maps header columns 1, 2 and 3 to the
    // items 0, 1 and 2 added here. The collapse button is item 3 and has no column.
    title->addWidget(nameStack_);
    title->addWidget(durationLabel_);
    title->addWidget(countLabel_);
    title->addWidget(collapseButton_, 0, Qt::AlignCenter);
}

// A session must exist before a row is built. Without a scene object provider both feeds are
// passed on as null.
void PlaylistRow::buildContent() {
    Session* session = Session::instance();
    GUIFeed* preview = nullptr;
    GUIFeed* program = nullptr;
    if (SceneObjectProvider* objects = session->sceneObjectProvider()) {
        preview = objects->previewFeed();
        program = objects->programFeed();
    }
    entries_ =
        new PlaylistModel(session->playlistProvider(), session->mediaDataAggregator(), preview,
                          program, {PlaybackViewMode::Preview, PlaybackViewMode::Program},
                          session->mediaStateProvider(), this);
    // The entries as every playlist is shown, read-only and without selection: editing happens
    // in the playlist editors.
    entriesContainer_ = new PlaylistContainer(
        {PlaybackViewMode::Preview, PlaybackViewMode::Program}, false, contentWidget());
    entriesContainer_->setModel(entries_);
    entriesContainer_->list()->setSelectionMode(QAbstractItemView::NoSelection);
    // The container's height follows its rows, so the row is asked again when they change.
    connect(entries_, &QAbstractItemModel::modelReset, entriesContainer_, &QWidget::updateGeometry);
    connect(entries_, &QAbstractItemModel::layoutChanged, entriesContainer_,
            &QWidget::updateGeometry);
    connect(entries_, &QAbstractItemModel::rowsInserted, entriesContainer_,
            &QWidget::updateGeometry);
    connect(entries_, &QAbstractItemModel::rowsRemoved, entriesContainer_,
            &QWidget::updateGeometry);
    contentLayout()->addWidget(entriesContainer_);
}

void PlaylistRow::setObjectNames(const QString& name) {
    setObjectName(name);
    nameLabel_->setObjectName(name + QStringLiteral("-name"));
    editor_->setObjectName(name + QStringLiteral("-editor"));
    durationLabel_->setObjectName(name + QStringLiteral("-duration"));
    countLabel_->setObjectName(name + QStringLiteral("-count"));
    collapseButton_->setObjectName(name + QStringLiteral("-collapse"));
    // Not the container's own naming, which would call the list "<row>-entries-playlist": the
    // list keeps the one suffix that locators use for a row's entries.
    entriesContainer_->setObjectName(name + QStringLiteral("-entries"));
    entriesContainer_->list()->setObjectName(name + QStringLiteral("-playlist"));
}

void PlaylistRow::setData(const QModelIndex& index) {
    nameLabel_->setText(playlistCell(index, playlistcolumns::kLabel).toString());
    editor_->setText(playlistCell(index, playlistcolumns::kName).toString());
    // Read back from the editor, not from the cell, so that closeEditor compares two texts that
    // went through the same widget.
    storedName_ = editor_->text();
    playlistNumber_ = playlistCell(index, playlistcolumns::kNumber).toInt();
    const double seconds = playlistCell(index, playlistcolumns::kDuration).toDouble();
    // Multiplied as a double before the cast, which keeps fractions of a second: 90.5 becomes
    // 90500000000 nanoseconds.
    durationLabel_->setText(TimeUtils::formatClockTime(static_cast<long long>(seconds * 1e9)));
    entryCount_ = playlistCell(index, playlistcolumns::kEntryCount).toInt();
    countLabel_->setText(QString::number(entryCount_));
    entries_->setPlaylistNumber(static_cast<unsigned int>(playlistNumber_));
    // An empty playlist has nothing to unfold.
    collapseButton_->setEnabled(entryCount_ != 0);
}

int PlaylistRow::playlistNumber() const { return playlistNumber_; }

int PlaylistRow::entryCount() const { return entryCount_; }

PlaylistModel* PlaylistRow::entriesModel() const { return entries_; }

// Does nothing while editing is disabled, which covers both ways in: the double click and
// renamePlaylist.
void PlaylistRow::openEditor() {
    if (!editingEnabled_)
        return;
    // The page is raised first, because a hidden editor could not take the focus at once.
    nameStack_->setCurrentIndex(kRowEditorPage);
    editor_->setFocus(Qt::OtherFocusReason);
    editor_->selectAll();
    // Comes after the focus has moved, since handleRowUnselection leaves the selection alone while
    // the row itself has the focus.
    handleRowUnselection();
}

void PlaylistRow::closeEditor() {
    // Enter and the focus loss both end the editing; only the first one acts.
    const bool wasEditing = nameStack_->currentIndex() == kRowEditorPage;
    nameStack_->setCurrentIndex(kRowLabelPage);
    if (!wasEditing)
        return;
    // openEditor may have dropped the selection. It comes back only if the focus returned to the
    // row, not if the user went on to another widget.
    if (hasFocus())
        handleRowSelection();
    const QString typed = editor_->text();
    if (typed == storedName_)
        return;
    const int number = static_cast<int>(entries_->playlistNumber());
    MediaLibrary* library = Session::instance()->getMediaLibrary();
    auto command = std::make_unique<RenamePlaylistCommand>();
    // A missing library skips init and ends in the same way as a refused name; the unsent command
    // is freed with its unique_ptr.
    if (!library || !command->init(*library, number, typed)) {
        // Nothing was sent: the row goes back to the name the server has.
        qWarning() << "Unable to rename playlist" << number << "to" << typed;
        editor_->setText(storedName_);
        return;
    }
    // The new name is shown without waiting for the table to change, in the form of the label
    // column: playlist 7 renamed to "Intro" reads "7: Intro". Storing it also keeps a second close
    // from sending the same name again.
    storedName_ = typed;
    nameLabel_->setText(QString::number(number) + QStringLiteral(": ") + typed);
    // release() ends the unique_ptr's ownership, so the command must not be used here after this
    // call.
    Session::instance()->executeCommand(command.release());
}

// Closing commits: a changed name in an open editor is sent as a rename, even when editing is
// being turned off.
void PlaylistRow::setEditingEnabled(bool enabled) {
    editingEnabled_ = enabled;
    closeEditor();
}

void PlaylistRow::setDragEnabled(bool enabled) { dragEnabled_ = enabled; }

// Folding or unfolding also selects the row and moves the focus to it.
void PlaylistRow::handleToggle(bool checked) {
    setExpanded(checked);
    setFocus(Qt::OtherFocusReason);
    handleRowSelection();
}

// The other rows lose their mark silently. Going from playlist 3 to 5 emits playlistSelected(5)
// but no playlistUnselected(3). The signal is also sent when the row was selected already, so
// receivers must accept repeats, for instance from a double click.
void PlaylistRow::handleRowSelection() {
    if (QWidget* list = parentWidget()) {
        for (PlaylistRow* other : list->findChildren<PlaylistRow*>()) {
            if (other != this)
                setPropertyAndRepolish(other, "selected", QStringLiteral("false"));
        }
    }
    setPropertyAndRepolish(this, "selected", QStringLiteral("true"));
    emit playlistSelected(playlistNumber_);
}

void PlaylistRow::clearSelection() {
    qDebug() << "clearing selection for" << playlistNumber_;
    setPropertyAndRepolish(this, "selected", QStringLiteral("false"));
    emit playlistUnselected(playlistNumber_);
}

// The selection stays while the focus is on the row or on a widget whose "playlistFocus" property
// reads "true". With any other focus widget, or none at all, it is cleared.
void PlaylistRow::handleRowUnselection() {
    QWidget* focused = QApplication::focusWidget();
    if (focused == this)
        return;
    if (focused && focused->property("playlistFocus").toString() == QLatin1String("true"))
        return;
    clearSelection();
}

// Rows with another number ignore the call; the matching one resets them through
// handleRowSelection.
void PlaylistRow::reselectPlaylist(int playlistNumber) {
    if (playlistNumber != playlistNumber_)
        return;
    qDebug() << "selected playlist" << playlistNumber << "so others are deselected";
    setFocus(Qt::OtherFocusReason);
    handleRowSelection();
}

void PlaylistRow::renamePlaylist(int playlistNumber) {
    if (playlistNumber == playlistNumber_)
        openEditor();
}

void PlaylistRow::onDataChanged(const QModelIndex& topLeft, const QModelIndex&, const QList<int>&) {
    if (playlistCell(topLeft, playlistcolumns::kNumber).toInt() == playlistNumber_)
        setData(topLeft);
}

// Sizes one title cell to a header column: setDimensions(2, 80, 24) finds item 1 and fixes the
// duration label at 80 by 24. A column that is not in the map is ignored.
void PlaylistRow::setDimensions(int column, int width, int height) {
    const auto position = columnPositions_.constFind(column);
    if (position == columnPositions_.constEnd())
        return;
    QLayoutItem* item = titleLayout()->itemAt(*position);
    if (!item || !item->widget())
        return;
    item->widget()->setFixedSize(width, height);
}

void PlaylistRow::mousePressEvent(QMouseEvent* event) {
    // Selecting comes before the menu signal, so the menu opens for a playlist that has already
    // been announced as selected.
    handleRowSelection();
    if (event->button() == Qt::RightButton)
        emit displayContextMenu(playlistNumber_);
    else if (event->button() == Qt::LeftButton)
        pressPosition_ = event->position().toPoint();
}

void PlaylistRow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    handleRowSelection();
    // Only a double click on the name starts a rename; elsewhere on the row it just selects.
    if (childAt(event->position().toPoint()) == nameLabel_)
        openEditor();
}

void PlaylistRow::mouseMoveEvent(QMouseEvent* event) {
    // A move event names no single button, so the set of held buttons is tested.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    // The distance is the sum of both axes: from (10, 10) to (16, 14) is 6 + 4 = 10, enough for a
    // start distance of 10.
    if ((event->position().toPoint() - pressPosition_).manhattanLength() >=
        QApplication::startDragDistance())
        handleDragStart();
}

// The caller owns the returned data; handleDragStart passes it on to the drag.
QMimeData* PlaylistRow::createDragData() const {
    const std::shared_ptr<const GuiPlaylist> playlist =
        Session::instance()->playlistProvider()->playlist(
            static_cast<unsigned int>(playlistNumber_));
    if (!playlist)
        return nullptr;
    return createMimeData({playlist->toJson()}, MimeItemCategory::MediaItems,
                          MediaItemType::Playlist);
}

void PlaylistRow::handleDragStart() {
    if (!dragEnabled_)
        return;
    QMimeData* data = createDragData();
    // Checked before the QDrag is made, so a refused drag leaves nothing to clean up.
    if (!data) {
        qWarning() << "Not dragging playlist" << playlistNumber_
                   << "which the media library no longer has";
        return;
    }
    auto* drag = new QDrag(this);
    // The drag takes ownership of the data, and Qt deletes the drag object itself once it is over.
    drag->setMimeData(data);
    // The picture is the row's top left corner, 100 by 50, and the hot spot lies inside it.
    drag->setPixmap(grab(QRect(0, 0, 100, 50)));
    drag->setHotSpot(QPoint(25, 5));
    // Blocks until the drag ends. The resulting action is not looked at, so a move removes nothing
    // here.
    drag->exec(Qt::CopyAction | Qt::MoveAction);
}

// Only unfolds the row. The event is not accepted, so the row itself does not become the drop
// target.
void PlaylistRow::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasFormat(QStringLiteral("vey/surface")) && !isExpanded())
        expand();
}

// A row that a drag has unfolded stays open when the drag leaves.
void PlaylistRow::dragLeaveEvent(QDragLeaveEvent*) {}

} // namespace tessarine
