/*
 * Keeps three things in step: the playlist number in the editor model, the row in the drop-down
 * and the duration shown. A proxy sorted by number over the session's playlist library feeds the
 * drop-down and the lookups by number. A choice in the drop-down goes to the editor model, whose
 * change signal comes back to select the row quietly and refresh the duration. Creating a playlist
 * is asynchronous: its number waits in requestedNumbers_, and a name finished early in
 * pendingNames_, until the row arrives or the add is refused. The layout code picks one row or two
 * from the width.
 */
#include "common/playlists/playlisteditorheader.h"

#include "common/commands/playlistcommands.h"
#include "common/media/guiplaylist.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/playlistprovider.h"
#include "common/models/feedmodel.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/session.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/iconlabel.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/timeutils.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QDebug>
#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <utility>

namespace tessarine {

namespace {

constexpr int kSpacing = 6;

// Columns of the playlist library model.
constexpr int kDisplayColumn = 1;
constexpr int kDurationColumn = 2;
constexpr int kNumberColumn = 4;
constexpr int kNameColumn = 5;
constexpr int kInfiniteColumn = 6;

// Stands in when there is no row to read or its duration is not above zero.
const QString kNoDuration = QStringLiteral("--:--:--");

// Looked up at each use instead of being kept, so a missing session gives null, and callers have
// to check for it.
PlaylistEditorModel* editorModel(PlaybackViewMode mode) {
    Session* session = Session::instance();
    if (!session)
        return nullptr;
    return mode == PlaybackViewMode::Preview ? session->previewPlaylistEditorModel()
                                             : session->programPlaylistEditorModel();
}

// Null when there is no session or no library provider. The callers treat that as a command that
// could not be prepared, so nothing is sent.
MediaLibrary* sessionLibrary() {
    Session* session = Session::instance();
    if (!session || !session->mediaLibraryProvider())
        return nullptr;
    return session->mediaLibraryProvider()->mediaLibrary();
}

// Takes the sizes from the smallest text size to the largest, so a call such as sizes({18, 18},
// {24, 24}, {36, 36}, {48, 48}) gives Medium 24 by 24.
QMap<FontSize, QSize> sizes(QSize small, QSize medium, QSize large, QSize huge) {
    return {{Small, small}, {Medium, medium}, {Large, large}, {Huge, huge}};
}

} // namespace

// The order of construction matters: the duration widgets and the drop-down have to exist before
// the first playlist is chosen, because the editor model's playlistChanged may lead straight back
// into onPlaylistChanged, which writes to them.
PlaylistEditorHeader::PlaylistEditorHeader(PlaybackViewMode mode, QWidget* parent)
    : ZvFrame(parent), mode_(mode) {
    Session* session = Session::instance();
    sourceModel_ = session ? session->playlistLibraryModel() : nullptr;
    proxy_ = new QSortFilterProxyModel(this);
    // Without a session the source is null and the proxy has no rows, so searches by number give
    // -1 and the indexes made from it are invalid.
    proxy_->setSourceModel(sourceModel_);
    proxy_->setDynamicSortFilter(true);
    // Rows follow the playlist number, so a new playlist can land between existing ones and shift
    // those below it. That is why the code remembers numbers and looks rows up afresh, and
    // followRequestedRows relies on this order as well.
    proxy_->sort(kNumberColumn, Qt::AscendingOrder);
    connect(proxy_, &QSortFilterProxyModel::rowsInserted, this,
            &PlaylistEditorHeader::onRowsInserted);
    connect(proxy_, &QSortFilterProxyModel::dataChanged, this,
            &PlaylistEditorHeader::onDataChanged);
    connect(proxy_, &QSortFilterProxyModel::modelAboutToBeReset, this, [this] {
        if (isEditing())
            typedBeforeReset_ = typedText();
    });
    connect(proxy_, &QSortFilterProxyModel::modelReset, this, &PlaylistEditorHeader::onModelReset);

    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(kSpacing);
    // The header chooses between one row and two from its width (below): the one-row layout's
    // least width must not become the header's.
    rows_->setSizeConstraint(QLayout::SetNoConstraint);
    // The fixed vertical policy makes the height in sizeHint the height of the header, so going
    // from one row to two takes effect through updateGeometry.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    durationLabel_ = new ZvLabel(tr("Duration:"), this);
    durationLabel_->setObjectName(QStringLiteral("DurationLabel"));
    durationValue_ = new ZvLabel(kNoDuration, this);
    infiniteIndicator_ = new IconLabel(QIcon(QStringLiteral(":/icons/infinite_duration.svg")),
                                       QSize(24, 24), QString(), this);
    infiniteIndicator_->hide();
    contextButton_ = new ContextMenuButton(this);

    const bool preview = mode_ == PlaybackViewMode::Preview;
    const QString prefix = preview ? QStringLiteral("preview-") : QStringLiteral("program-");
    durationValue_->setObjectName(prefix + QStringLiteral("PlaylistEditor-duration"));
    infiniteIndicator_->setObjectName(prefix +
                                      QStringLiteral("PlaylistEditor-infiniteDurationIndicator"));
    if (preview) {
        dropdown_ = new ZvDropdownMenu(this);
        dropdown_->setSizes(sizes({225, 18}, {300, 24}, {450, 36}, {600, 48}));
        // A playlist's name may elide: the header then fits a feed column beside another
        // player's at every text size.
        dropdown_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        dropdown_->setMinimumContentsLength(1);
        dropdown_->setInsertPolicy(QComboBox::NoInsert);
        dropdown_->setModel(proxy_);
        dropdown_->setModelColumn(kDisplayColumn);
        dropdown_->setObjectNames(QStringLiteral("preview-PlaylistEditor-dropdown"));
        if (PlaylistEditorModel* model = editorModel(mode_))
            connect(model, &PlaylistModel::playlistChanged, this,
                    &PlaylistEditorHeader::onPlaylistChanged);
        if (FeedModel* feed = session ? session->previewFeedModel() : nullptr)
            connect(feed, &FeedModel::dataChanged, this,
                    &PlaylistEditorHeader::onPlaybackDataChanged);
        editButton_ = new PushButton(QStringLiteral(":/icons/edit.svg"), this);
        editButton_->setObjectName(QStringLiteral("preview-PlaylistEditor-edit-button"));
        editButton_->setCheckable(true);
        connect(editButton_, &PushButton::clicked, this, &PlaylistEditorHeader::beginNameEditing);
        newButton_ = new PushButton(QStringLiteral(":/icons/plus.svg"),
                                    QStringLiteral("  ") + tr("New"), this);
        newButton_->setObjectName(QStringLiteral("preview-PlaylistEditor-new-button"));
        connect(newButton_, &PushButton::clicked, this,
                &PlaylistEditorHeader::onNewPlaylistButtonClicked);
        pinButton_ = new PushButton(this);
        pinButton_->setObjectName(QStringLiteral("preview-PlaylistEditor-pin-button"));
        pinButton_->setCheckable(true);
        pinButton_->setToggleIcons(QStringLiteral(":/icons/pin.svg"),
                                   QStringLiteral(":/icons/pinned.svg"), false);
        contextButton_->setObjectName(QStringLiteral("preview-PlaylistEditor-context-button"));
        connect(contextButton_, &ContextMenuButton::clicked, this,
                &PlaylistEditorHeader::contextMenu);
        // Chooses the first row, the playlist with the lowest number, by a direct call: setModel
        // has already moved the drop-down there, but its index signal is connected further down.
        // With an empty library this sets kNoPlaylist.
        dropdownIndexChanged(0);
    } else {
        programLabel_ = new ZvLabel(tr("PGM playlist"), this);
        if (PlaylistEditorModel* model = editorModel(mode_))
            connect(model, &PlaylistModel::playlistChanged, this,
                    &PlaylistEditorHeader::onPlaylistChanged);
        contextButton_->hide();
    }
    initButtons();

    // Starts in one row; fitRows corrects this on the first resize, once there is a real width to
    // compare with.
    arrangeRows(false);

    if (dropdown_) {
        connect(dropdown_, &ZvDropdownMenu::currentIndexChanged, this,
                &PlaylistEditorHeader::dropdownIndexChanged);
        // Another name may need the second row, or no longer.
        connect(dropdown_, &QComboBox::currentTextChanged, this, &PlaylistEditorHeader::fitRows);
    }
    // A header made while its editor already shows a playlist hears of no change: it shows
    // that playlist's duration at once.
    if (const unsigned int shown = displayedPlaylist(); shown != PlaylistModel::kNoPlaylist)
        onPlaylistChanged(shown);
}

unsigned int PlaylistEditorHeader::displayedPlaylist() const {
    PlaylistEditorModel* model = editorModel(mode_);
    return model ? model->playlistNumber() : PlaylistModel::kNoPlaylist;
}

// The program header has none of these buttons, hence the null checks. The method is public, and
// the unique connection keeps a repeated call from forwarding each toggle of the pin twice.
void PlaylistEditorHeader::initButtons() {
    if (editButton_) {
        editButton_->setFixedSizes(sizes({18, 18}, {24, 24}, {36, 36}, {48, 48}));
        editButton_->setIconSizes(sizes({8, 8}, {10, 10}, {15, 15}, {20, 20}));
    }
    if (newButton_) {
        newButton_->setDimensions(sizes({6, 18}, {8, 24}, {12, 36}, {16, 48}));
        newButton_->setIconSizes(sizes({9, 9}, {12, 12}, {18, 18}, {24, 24}));
    }
    if (pinButton_) {
        pinButton_->setFixedSizes(sizes({18, 18}, {24, 24}, {36, 36}, {48, 48}));
        pinButton_->setIconSizes(sizes({12, 12}, {17, 17}, {25, 25}, {34, 34}));
        connect(pinButton_, &PushButton::toggled, this, &PlaylistEditorHeader::editorPinned,
                Qt::UniqueConnection);
    }
}

// A plain search from the top, as rows move when playlists come and go. Callers must handle -1,
// which is a normal answer for a playlist asked for but not yet added.
int PlaylistEditorHeader::proxyRowOf(unsigned int number) const {
    for (int row = 0; row < proxy_->rowCount(); ++row)
        if (proxy_->index(row, kNumberColumn).data().toUInt() == number)
            return row;
    return -1;
}

// Drops just the one connection instead of blocking the drop-down's signals: currentTextChanged
// must still reach fitRows, since the new name may need another arrangement. The reconnect has to
// follow, or later choices by the operator would not reach the editor model.
void PlaylistEditorHeader::selectRowQuietly(int row) {
    // Following the model must not choose the playlist a second time.
    disconnect(dropdown_, &ZvDropdownMenu::currentIndexChanged, this,
               &PlaylistEditorHeader::dropdownIndexChanged);
    dropdown_->setCurrentIndex(row);
    connect(dropdown_, &ZvDropdownMenu::currentIndexChanged, this,
            &PlaylistEditorHeader::dropdownIndexChanged);
}

// An index of -1, which a combo box reports when nothing is selected, gives an invalid proxy index
// and so sets kNoPlaylist.
void PlaylistEditorHeader::dropdownIndexChanged(int index) {
    const QModelIndex number = proxy_->index(index, kNumberColumn);
    if (PlaylistEditorModel* model = editorModel(PlaybackViewMode::Preview))
        model->setPlaylistNumber(number.isValid() ? number.data().toUInt()
                                                  : PlaylistModel::kNoPlaylist);
}

// Serves both modes: the preview header also moves its drop-down, the program one just updates the
// duration. A number without a row leaves everything as it was.
void PlaylistEditorHeader::onPlaylistChanged(unsigned int playlistNubmber) {
    const int row = proxyRowOf(playlistNubmber);
    if (row < 0)
        return;
    if (dropdown_ && mode_ == PlaybackViewMode::Preview)
        selectRowQuietly(row);
    setDuration(proxy_->index(row, kDurationColumn));
}

void PlaylistEditorHeader::onPlaybackDataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                                 const QList<int>&) {
    // Column 2 is the one onPlaybackChange reads the playlist number from; changes that start in
    // another column are ignored.
    if (topLeft.column() == 2)
        onPlaybackChange();
}

void PlaylistEditorHeader::onPlaybackChange() {
    if (mode_ != PlaybackViewMode::Preview || !Session::instance())
        return;
    FeedModel* feed = Session::instance()->previewFeedModel();
    if (!feed)
        return;
    const unsigned int number = feed->index(0, 2).data().toUInt();
    // Zero is also what toUInt returns for data that is not a number, so an empty field does not
    // replace the playlist on show.
    if (number == 0 || number == PlaylistModel::kNoPlaylist)
        return;
    if (PlaylistEditorModel* model = editorModel(PlaybackViewMode::Preview))
        model->setPlaylistNumber(number);
    // Called directly, so that the drop-down and duration are brought up to date even if the
    // model, already holding this number, signals no change.
    onPlaylistChanged(number);
}

// The rows are proxy rows, since the signal is the proxy's, and can be indexed without mapping.
// The duration is rewritten just for the playlist on show; the search stops there because a number
// stands for one playlist.
void PlaylistEditorHeader::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                         const QList<int>&) {
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const unsigned int shown = displayedPlaylist();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (proxy_->index(row, kNumberColumn).data().toUInt() == shown) {
            setDuration(proxy_->index(row, kDurationColumn));
            break;
        }
    }
    // A changed row may be the one the drop-down is painting, so it is repainted whichever row
    // changed.
    if (dropdown_)
        dropdown_->update();
}

// Expects an index in the duration column and reads the infinite flag from the same row. An
// invalid index resets both widgets.
void PlaylistEditorHeader::setDuration(const QModelIndex& index) {
    if (index.isValid()) {
        infiniteIndicator_->setVisible(index.siblingAtColumn(kInfiniteColumn).data().toBool());
        const double seconds = index.data().toDouble();
        if (seconds > 0) {
            // The row holds seconds and the formatter is given a billion times that: 90.5 seconds
            // are passed as 90500000000. The cast drops what is left after the point.
            durationValue_->setText(
                TimeUtils::formatClockTime(static_cast<long long>(seconds * 1e9)));
            return;
        }
    }
    infiniteIndicator_->hide();
    durationValue_->setText(kNoDuration);
}

// False in the program header, which has no drop-down. The line edit exists just while the
// drop-down is editable, so this check must come before each use of lineEdit().
bool PlaylistEditorHeader::isEditing() const {
    return dropdown_ && dropdown_->isEditable() && dropdown_->lineEdit();
}

// Call this with the editor open, as it uses the line edit unchecked. QLineEdit gives a selection
// start of -1 when nothing is selected, and restoreTypedText branches on that.
PlaylistEditorHeader::TypedText PlaylistEditorHeader::typedText() const {
    const QLineEdit* edit = dropdown_->lineEdit();
    return {edit->text(), edit->selectionStart(), static_cast<int>(edit->selectedText().size()),
            edit->cursorPosition()};
}

// Setting the text loses the selection and moves the cursor to the end, so they are put back
// afterwards. Setting a selection places the cursor too, so the saved cursor is needed just when
// nothing was selected. None of this emits editingFinished, so the edit stays open.
void PlaylistEditorHeader::restoreTypedText(const TypedText& typed) {
    QLineEdit* edit = dropdown_->lineEdit();
    edit->setText(typed.text);
    if (typed.selectionStart >= 0)
        edit->setSelection(typed.selectionStart, typed.selectionLength);
    else
        edit->setCursorPosition(typed.cursor);
}

// Edits the name of a playlist that already has a row. With nothing selected the name index is
// invalid and no editor opens.
void PlaylistEditorHeader::beginNameEditing() {
    if (!dropdown_ || !dropdown_->model())
        return;
    const QModelIndex name = proxy_->index(dropdown_->currentIndex(), kNameColumn);
    if (!name.isValid())
        return;
    // The name goes to this playlist even when rows come or go while it is typed.
    editedPlaylist_ = proxy_->index(name.row(), kNumberColumn).data(Qt::EditRole).toUInt();
    editingAhead_ = false;
    dropdown_->setEditable(true);
    // The completer would pick another playlist while the operator types a name.
    dropdown_->setCompleter(nullptr);
    dropdown_->setEditText(name.data(Qt::EditRole).toString());
    dropdown_->setFocus();
    dropdown_->lineEdit()->selectAll();
    // Making the drop-down editable again while it already is keeps the same line edit; the unique
    // connection then stops endNameEditing from being connected twice.
    connect(dropdown_->lineEdit(), &QLineEdit::editingFinished, this,
            &PlaylistEditorHeader::endNameEditing, Qt::UniqueConnection);
}

// Works without a row: the drop-down's current index stays on the earlier playlist and just the
// text is replaced. editingAhead_ tells endNameEditing and takeRequestedRow that the text belongs
// to editedPlaylist_ and not to the selected row.
void PlaylistEditorHeader::beginNewNameEditing(int number, const QString& name) {
    if (!dropdown_)
        return;
    // A name being typed for another playlist is given first.
    endNameEditing();
    editedPlaylist_ = static_cast<unsigned int>(number);
    editingAhead_ = true;
    dropdown_->setEditable(true);
    dropdown_->setCompleter(nullptr);
    dropdown_->setEditText(name);
    dropdown_->setFocus();
    dropdown_->lineEdit()->selectAll();
    connect(dropdown_->lineEdit(), &QLineEdit::editingFinished, this,
            &PlaylistEditorHeader::endNameEditing, Qt::UniqueConnection);
}

void PlaylistEditorHeader::endNameEditing() {
    // Return and the loss of focus both finish an edit: only the first one renames.
    if (!isEditing())
        return;
    // Read before the drop-down stops being editable, since that takes the line edit away.
    const QString name = dropdown_->lineEdit()->text();
    const unsigned int number = editedPlaylist_;
    const int row = proxyRowOf(number);
    const bool ahead = editingAhead_;
    editingAhead_ = false;
    if (ahead && row < 0) {
        // The playlist's row has not come yet: the name is given once it does.
        dropdown_->setEditable(false);
        pendingNames_.insert(static_cast<int>(number), name);
        return;
    }
    // The name is written into the row before the command goes out, so the operator does not wait
    // for the server; rename puts the old one back if the command cannot be prepared.
    proxy_->setData(proxy_->index(row, kNameColumn), name, Qt::EditRole);
    dropdown_->setEditable(false);
    rename(number, name);
}

// Expects the caller to have written the new name into the proxy already. The command belongs to
// execute from the moment it is passed on and must not be used afterwards.
bool PlaylistEditorHeader::rename(unsigned int number, const QString& name) {
    auto* command = new RenamePlaylistCommand();
    MediaLibrary* library = sessionLibrary();
    const bool prepared = library && command->init(*library, static_cast<int>(number), name);
    if (execute(command, prepared, "rename"))
        return true;
    // The server keeps its name: so does the drop-down.
    AbstractPlaylistProvider* provider =
        Session::instance() ? Session::instance()->playlistProvider() : nullptr;
    // Runs just when nothing was sent. The provider still holds the name from before the edit, so
    // writing it to the row undoes the early change.
    if (const auto playlist = provider ? provider->playlist(number) : nullptr)
        proxy_->setData(proxy_->index(proxyRowOf(number), kNameColumn), playlist->getName(),
                        Qt::EditRole);
    return false;
}

// Takes one more than the highest number in use, so gaps are not filled: rows 3 and 7 give 8, and
// an empty library gives 1. With 8 already requested and its row not yet there, the next click
// gives 9.
void PlaylistEditorHeader::onNewPlaylistButtonClicked() {
    qDebug() << "Requesting a new playlist...";
    int number = 1;
    for (int row = 0; row < proxy_->rowCount(); ++row)
        number = std::max(number,
                          static_cast<int>(proxy_->index(row, kNumberColumn).data().toUInt()) + 1);
    // A playlist asked for whose row has not come yet keeps its number.
    for (const int requested : std::as_const(requestedNumbers_))
        number = std::max(number, requested + 1);
    // Checked apart from the requested numbers because takeRequestedRow empties that set when one
    // playlist arrives, while a stored name may still wait for another.
    for (auto pending = pendingNames_.cbegin(); pending != pendingNames_.cend(); ++pending)
        number = std::max(number, pending.key() + 1);
    static const QString pattern = tr("New playlist %1");
    createNewPlaylist(pattern.arg(number), number);
}

void PlaylistEditorHeader::createNewPlaylist(QString playlistName, int playlistNumber) {
    if (!dropdown_ || !dropdown_->model() || playlistName.isEmpty())
        return;
    qDebug() << "About to create a new playlist:" << playlistName << "with number"
             << playlistNumber;
    // Recorded before the command runs, so that a row or a refusal arriving during execute finds
    // the number.
    requestedNumbers_.insert(playlistNumber);
    auto* command = new AddPlaylistCommand();
    MediaLibrary* library = sessionLibrary();
    const bool prepared = library && command->init(*library, playlistNumber, playlistName);
    // Connected before the command is executed, so an early refusal is not missed. With the header
    // as context, the connection ends when the header is destroyed.
    if (prepared)
        connect(command, &AbstractDiffApiCommand::refused, this,
                [this, playlistNumber] { onAddRefused(playlistNumber); });
    if (!execute(command, prepared, "add")) {
        requestedNumbers_.remove(playlistNumber);
        return;
    }
    // The name opens for typing at once: what the operator types before the server has added
    // the playlist (a slow or stalled server) is kept for it, not lost.
    if (proxyRowOf(static_cast<unsigned int>(playlistNumber)) < 0 &&
        requestedNumbers_.contains(playlistNumber))
        beginNewNameEditing(playlistNumber, playlistName);
}

// Takes over the command in either case: an unprepared one is deleted here, a prepared one is
// handed to the session and not touched again. The text in what is used just for the log.
bool PlaylistEditorHeader::execute(AbstractDiffApiCommand* command, bool prepared,
                                   const char* what) {
    if (!prepared || !Session::instance()) {
        qWarning() << "Unable to prepare the playlist" << what << "command; nothing sent";
        delete command;
        return false;
    }
    Session::instance()->executeCommand(command);
    return true;
}

// Picks at most one requested playlist to show, the one furthest down and so with the highest
// number, but every row with a stored name. If rows 8 and 9 arrive together, both requested and 8
// already named, both are queued: 9 to be shown, 8 to get its name.
void PlaylistEditorHeader::followRequestedRows(int first, int last) {
    if (!dropdown_)
        return;
    QList<int> numbers;
    bool requestedMet = false;
    for (int row = last; row >= first; --row) {
        const int number = static_cast<int>(proxy_->index(row, kNumberColumn).data().toUInt());
        const bool requested = !requestedMet && requestedNumbers_.contains(number);
        requestedMet = requestedMet || requested;
        if (requested || pendingNames_.contains(number))
            numbers << number;
    }
    // The drop-down takes the new rows only after this signal: they are chosen once it has.
    for (const int number : std::as_const(numbers))
        QMetaObject::invokeMethod(
            this, [this, number] { takeRequestedRow(number); }, Qt::QueuedConnection);
}

void PlaylistEditorHeader::onRowsInserted(const QModelIndex&, int first, int last) {
    followRequestedRows(first, last);
}

void PlaylistEditorHeader::onModelReset() {
    const std::optional<TypedText> typed = std::exchange(typedBeforeReset_, std::nullopt);
    // The drop-down empties its editor when its rows are reset: the operator's text stays.
    if (typed && isEditing())
        restoreTypedText(*typed);
    // With no rows the range is 0 to -1 and the loop does not run.
    followRequestedRows(0, proxy_->rowCount() - 1);
}

// Runs from the event loop, some time after the row was seen, so the row is looked up again by
// number and may have gone. There are three outcomes: a finished name is sent, a name still being
// typed stays open, or editing starts now.
void PlaylistEditorHeader::takeRequestedRow(int number) {
    const int row = proxyRowOf(static_cast<unsigned int>(number));
    if (row < 0 || !dropdown_)
        return;
    const bool requested = requestedNumbers_.contains(number);
    // The whole set is emptied, not just this number: one new playlist is brought into view, and
    // older requests must not pull the drop-down away later. Names already finished are safe from
    // this in pendingNames_.
    if (requested)
        requestedNumbers_.clear();
    if (pendingNames_.contains(number)) {
        // Named while the server had not added it yet: the name goes to it now.
        const QString name = pendingNames_.take(number);
        // Not the quiet selection: the index signal is meant to reach dropdownIndexChanged, so
        // that the editor shows the new playlist.
        dropdown_->setCurrentIndex(row);
        proxy_->setData(proxy_->index(row, kNameColumn), name, Qt::EditRole);
        rename(static_cast<unsigned int>(number), name);
        return;
    }
    if (!requested)
        return;
    if (isEditing() && editingAhead_ && editedPlaylist_ == static_cast<unsigned int>(number)) {
        // Its name is being typed: the drop-down shows the playlist and keeps the text.
        const TypedText typed = typedText();
        dropdown_->setCurrentIndex(row);
        // The playlist has its row now, so from here on this is an ordinary edit and
        // endNameEditing sends the rename directly.
        editingAhead_ = false;
        if (isEditing())
            restoreTypedText(typed);
        return;
    }
    dropdown_->setCurrentIndex(row);
    beginNameEditing();
}

// A name can be in one of two places: finished and stored, or still in the open editor. If it is
// in neither, nothing typed is lost and no extra notification is shown.
void PlaylistEditorHeader::onAddRefused(int number) {
    requestedNumbers_.remove(number);
    QString name;
    if (pendingNames_.contains(number)) {
        name = pendingNames_.take(number);
    } else if (isEditing() && editingAhead_ &&
               editedPlaylist_ == static_cast<unsigned int>(number)) {
        name = dropdown_->lineEdit()->text();
        editingAhead_ = false;
        // Disconnected before the editor closes: losing focus could otherwise run endNameEditing,
        // which, with editingAhead_ now false, would go on to rename a playlist that does not
        // exist.
        disconnect(dropdown_->lineEdit(), &QLineEdit::editingFinished, this,
                   &PlaylistEditorHeader::endNameEditing);
        dropdown_->setEditable(false);
    } else {
        return;
    }
    // The add's own refusal is told too; this one says what became of the typed name.
    if (NotificationManagerImpl* notifications = NotificationManagerImpl::instance())
        notifications->createNotification(
            Notification::MessageType::ErrorMessage,
            QStringLiteral("<b>") + tr("Playlist %1 was not named").arg(number) +
                QStringLiteral("</b>"),
            Notification::plainText(
                tr("The server did not add playlist %1, so the name \"%2\" was not given to it.")
                    .arg(number)
                    .arg(name)));
}

// Rebuilds the rows from nothing. Layout items do not own their widgets, so deleting the items
// leaves the widgets alive as children of the header, ready to be added again.
void PlaylistEditorHeader::arrangeRows(bool wrapped) {
    wrapped_ = wrapped;
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QLayout* row = item->layout()) {
            while (QLayoutItem* inner = row->takeAt(0))
                delete inner;
        }
        delete item;
    }
    const auto newRow = [this] {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(kSpacing);
        rows_->addLayout(row);
        return row;
    };
    // Skips widgets this mode does not have, so one sequence of calls serves both the preview and
    // the program header.
    const auto add = [](QHBoxLayout* row, QWidget* widget, int stretch = 0) {
        if (widget)
            row->addWidget(widget, stretch);
    };
    QHBoxLayout* row = newRow();
    add(row, programLabel_);
    // Wrapped, the playlist's name takes the first row's room.
    add(row, dropdown_, wrapped ? 1 : 0);
    add(row, editButton_);
    add(row, newButton_);
    if (wrapped)
        row = newRow();
    else
        row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    add(row, durationLabel_);
    add(row, durationValue_);
    add(row, infiniteIndicator_);
    row->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    add(row, pinButton_);
    if (dropdown_)
        add(row, contextButton_);
    updateGeometry();
}

// Needs the drop-down, which fitRows checks for. The \"Duration:\" caption is left out on purpose:
// it is the first part to give way, and since it does not count here, showing or hiding it cannot
// change the choice between one row and two.
int PlaylistEditorHeader::oneRowWidth() const {
    // The playlist's name whole in the drop-down, beside everything else at its size.
    QStyleOptionComboBox option;
    option.initFrom(dropdown_);
    const QSize text(dropdown_->fontMetrics().horizontalAdvance(dropdown_->currentText()),
                     dropdown_->fontMetrics().height());
    int width =
        dropdown_->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, dropdown_).width();
    // Starts at one for the drop-down itself. With five other widgets showing there are six items
    // and five gaps, 30 pixels at a spacing of 6.
    int items = 1;
    for (const QWidget* widget :
         {static_cast<const QWidget*>(editButton_), static_cast<const QWidget*>(newButton_),
          static_cast<const QWidget*>(durationValue_),
          static_cast<const QWidget*>(infiniteIndicator_), static_cast<const QWidget*>(pinButton_),
          static_cast<const QWidget*>(contextButton_)})
        if (widget && !widget->isHidden()) {
            width += widget->sizeHint().width();
            ++items;
        }
    return width + (items - 1) * kSpacing;
}

// The wider of the two rows sets the limit. The caption is not counted, as fitRows can hide it.
// The height comes from sizeHint and so follows the arrangement in use.
QSize PlaylistEditorHeader::minimumSizeHint() const {
    if (!dropdown_)
        return ZvFrame::minimumSizeHint();
    // Two rows: the drop-down with its two buttons above, the duration with the rest below.
    const auto least = [](std::initializer_list<const QWidget*> widgets) {
        int width = 0;
        int items = 0;
        for (const QWidget* widget : widgets)
            if (widget && !widget->isHidden()) {
                // Takes the larger of the two because a minimum set on the widget can exceed the
                // one its hint asks for.
                width += std::max(widget->minimumSizeHint().width(), widget->minimumWidth());
                ++items;
            }
        return width + std::max(0, items - 1) * kSpacing;
    };
    const int first = least({dropdown_, editButton_, newButton_});
    const int second = least({durationValue_, infiniteIndicator_, pinButton_, contextButton_});
    return {std::max(first, second), sizeHint().height()};
}

QSize PlaylistEditorHeader::sizeHint() const {
    if (dropdown_) {
        const int width = dropdown_->minimumWidth() + editButton_->sizeHint().width() +
                          newButton_->sizeHint().width() + durationLabel_->sizeHint().width() +
                          durationValue_->sizeHint().width() + pinButton_->sizeHint().width() +
                          contextButton_->sizeHint().width() + infiniteIndicator_->width();
        int height = 0;
        for (const QWidget* w :
             {static_cast<const QWidget*>(contextButton_), static_cast<const QWidget*>(dropdown_),
              static_cast<const QWidget*>(editButton_), static_cast<const QWidget*>(newButton_),
              static_cast<const QWidget*>(pinButton_)})
            height = std::max(height, w->sizeHint().height());
        // Both rows are given the height of the tallest part: 24 pixels become 2 * 24 + 6 = 54.
        if (wrapped_)
            height = 2 * height + kSpacing;
        return {width, height};
    }
    const int width = programLabel_->sizeHint().width() + durationLabel_->sizeHint().width() +
                      durationValue_->sizeHint().width() + infiniteIndicator_->sizeHint().width() +
                      contextButton_->sizeHint().width();
    return {width,
            std::max(contextButton_->sizeHint().height(), programLabel_->sizeHint().height())};
}

void PlaylistEditorHeader::resizeEvent(QResizeEvent* event) {
    fitRows();
    ZvFrame::resizeEvent(event);
}

// Runs on each resize and when the name in the drop-down changes. The program header has none of
// the four widgets checked here and keeps its single row.
void PlaylistEditorHeader::fitRows() {
    if (dropdown_ && editButton_ && newButton_ && pinButton_) {
        // Too narrow for the playlist's name in one row: two rows.
        const bool wrap = width() < oneRowWidth();
        const bool rearranged = wrap != wrapped_;
        if (rearranged)
            arrangeRows(wrap);
        // Measured from what the parts need, not from their widths of the moment: the layout
        // has placed them for the arrangement before.
        int needed = 0;
        if (wrapped_) {
            for (const QWidget* widget : {static_cast<const QWidget*>(durationValue_),
                                          static_cast<const QWidget*>(infiniteIndicator_),
                                          static_cast<const QWidget*>(pinButton_),
                                          static_cast<const QWidget*>(contextButton_)})
                if (!widget->isHidden())
                    needed += widget->sizeHint().width() + kSpacing;
        } else {
            needed = oneRowWidth();
        }
        // The caption needs its own width and one gap. If it is 50 wide it needs 56, so with 400
        // needed by the rest it shows from a width of 456.
        const int label = durationLabel_->sizeHint().width() + kSpacing;
        const bool captioned = width() - needed >= label;
        // The first test is true when the caption's state is the opposite of what is wanted: it
        // should show but is hidden, or the reverse. Without a change there is no new layout
        // request, so repeated resizes come to rest.
        if (captioned == durationLabel_->isHidden() || rearranged) {
            durationLabel_->setVisible(captioned);
            // A widget shown lays out its ancestors at once, in the middle of the pass that
            // resized this header, and that pass then places the table below from the height
            // it measured before: the editor is asked to lay out again once all is changed.
            updateGeometry();
        }
    }
}

} // namespace tessarine
