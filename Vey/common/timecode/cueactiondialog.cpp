/*
 * Builds a modal form around one working copy of the cue's action. The constructor makes the
 * controls, connects them to the working copy and only then selects the cue's current values in
 * them. From there a user change runs through a handler in connectWorkingCopy(), which writes the
 * new value into working_ and calls refreshView() to derive visibility, texts and the accept
 * button from it. On accept, handleConfirm() emits the copy. The controls are never read at that
 * point, so a new control has to keep working_ up to date itself.
 */
#include "common/timecode/cueactiondialog.h"

#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/mediaviews/medialisting.h"
#include "common/mediaviews/playliststab.h"
#include "common/session/session.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/media/cue.h"
#include "glimvane/media/transitiontype.h"

#include <QtGui/QIcon>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

// These are plain ints because the dropdown items' data and CueActionConfig both hold ints; they
// are compared with each other directly.
constexpr int kPlay = static_cast<int>(CueAction::play);
constexpr int kStop = static_cast<int>(CueAction::stop);
constexpr int kDirectCut = static_cast<int>(TransitionType::directCut);
// The tab numbers double as page indexes: buildMediaPicker() connects tabSelected straight to
// setCurrentIndex(), and the selection handlers compare currentIndex() with these values. They
// must match the order in which the pages are added.
constexpr int kCollectionsTab = 0;
constexpr int kPlaylistsTab = 1;
// In seconds. The default is only used for a cue that has no action yet; the maximum limits the
// duration field.
constexpr double kDefaultDuration = 1.0;
constexpr double kMaxDuration = 10.0;

// The current item's data; 0 (no action, crossfade) without a current item.
int currentData(const ZvDropdownMenu* box) {
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

} // namespace

// The order of the steps matters. The build functions lay out controls that must exist by then,
// connectWorkingCopy() needs the lists that buildMediaPicker() makes, and the initial selection
// comes after the connections so that the handlers see it.
CueActionDialog::CueActionDialog(const CueActionDialogConfig& config, QWidget* parent)
    : ZvDialog(true, parent), working_(config.actionConfig) {
    selectMediaFrame_ = new ZvFrame(this);
    selectMediaFrame_->setObjectName(QStringLiteral("selectMediaFrame"));
    selectedMediaLabel_ = new ZvLabel(this);
    selectedMediaLabel_->setObjectName(QStringLiteral("selectedMediaLabel"));
    transitionArea_ = new QWidget(this);
    durationEdit_ = new DoubleEdit(QStringLiteral("s"), transitionArea_);
    durationEdit_->setObjectName(QStringLiteral("transitionDurationEdit"));

    setModal(true);
    setMinimumWidth(900);
    titleRow()->setContentsMargins(4, 0, 0, 0);
    contentRow()->setContentsMargins(0, 0, 0, 0);

    actionBox_ = new ZvDropdownMenu(this);
    actionBox_->setObjectNames(QStringLiteral("actionTypeComboBox"));
    actionBox_->setInsertPolicy(QComboBox::NoInsert);
    actionBox_->setFixedWidth(148);
    actionBox_->addItem(tr("Play"), kPlay);
    actionBox_->addItem(tr("Stop"), kStop);

    transitionBox_ = new ZvDropdownMenu(transitionArea_);
    transitionBox_->setObjectNames(QStringLiteral("transitionTypeComboBox"));
    transitionBox_->setInsertPolicy(QComboBox::NoInsert);
    transitionBox_->setFixedWidth(139);
    transitionBox_->addItem(QIcon(QStringLiteral(":/icons/direct_cut.svg")), tr("Direct cut"),
                            kDirectCut);
    transitionBox_->addItem(QIcon(QStringLiteral(":/icons/crossfade.svg")), tr("Crossfade"),
                            static_cast<int>(TransitionType::crossfade));
    transitionBox_->addItem(QIcon(QStringLiteral(":/icons/dip.svg")), tr("Dip to color"),
                            static_cast<int>(TransitionType::dipToColor));

    durationEdit_->setFixedSize(51, 24);
    durationEdit_->setMin(0.0);
    durationEdit_->setMax(kMaxDuration);

    // Both columns take over controls made above: the action box here, the transition box and the
    // duration field in the next call.
    QWidget* actionColumn = buildActionColumn();
    buildTransitionColumn();

    auto* options = new QWidget(this);
    options->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->setContentsMargins(8, 0, 0, 0);
    optionsLayout->setSpacing(0);
    optionsLayout->addWidget(actionColumn, 1);
    optionsLayout->addSpacing(16);
    optionsLayout->addWidget(transitionArea_, 1);
    optionsLayout->addStretch();

    buildMediaPicker();

    // The cue's object name is shared with the cue list's label of a cue; locators scope it by
    // the dialog.
    auto* cueLine =
        new ZvLabel(QStringLiteral("%1. %2, %3")
                        .arg(QString::number(config.cueIndex), config.label, config.timecodeString),
                    this);
    cueLine->setObjectName(QStringLiteral("cueLabel"));

    contentRow()->addWidget(cueLine);
    contentRow()->addWidget(options);
    contentRow()->addWidget(selectMediaFrame_, 1);
    contentRow()->addWidget(selectedMediaLabel_);
    // With the media frame hidden, for Stop or no action, this stretch takes the spare height and
    // keeps the lines above it at the top.
    contentRow()->addStretch();

    // Decides between first assignment and editing. A cue with action 0 gets "SELECT ACTION",
    // "Assign action" and a duration of 1 s; a cue with action 1 gets "UPDATE ACTION", "Edit
    // action" and its own duration.
    const bool hasAction = config.actionConfig.action != static_cast<int>(CueAction::none);
    cancelButton()->setText(tr("CANCEL"));
    connect(cancelButton(), &QAbstractButton::clicked, this, &QDialog::reject);
    acceptButton()->setText(hasAction ? tr("UPDATE ACTION") : tr("SELECT ACTION"));
    connect(acceptButton(), &QAbstractButton::clicked, this, &CueActionDialog::handleConfirm);
    cancelButton()->setFocus(Qt::OtherFocusReason);

    connectWorkingCopy();
    setTitle(hasAction ? tr("Edit action") : tr("Assign action"));
    selectInitialItems(config.actionConfig);
    durationEdit_->setValue(hasAction ? config.actionConfig.transitionDuration : kDefaultDuration);
    // Read back from the field rather than from the config, so that the working copy holds what
    // the field shows, also when the default was put in or the field altered the number.
    working_.transitionDuration = durationEdit_->value();
    preselectMedia();
    // Needed even though the handlers refresh too: they return early when a control already agrees
    // with working_, so a preset dialog may not have been refreshed until here.
    refreshView();
}

QWidget* CueActionDialog::buildActionColumn() {
    auto* column = new QWidget(this);
    column->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new ZvLabel(tr("Action type"), column);
    label->setObjectName(QStringLiteral("actionTypeLabel"));
    layout->addWidget(label);
    // The box was created with the dialog as its parent; adding it to this layout moves it under
    // the column widget.
    layout->addWidget(actionBox_);
    return column;
}

void CueActionDialog::buildTransitionColumn() {
    auto* layout = new QVBoxLayout(transitionArea_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* label = new ZvLabel(tr("Transition in"), transitionArea_);
    label->setObjectName(QStringLiteral("transitionTypeLabel"));
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    row->addWidget(transitionBox_);
    row->addWidget(durationEdit_);
    row->addStretch();
    layout->addLayout(row);
}

void CueActionDialog::buildMediaPicker() {
    mediaPages_ = new StackedTabWidget(selectMediaFrame_);
    MediaListingConfig listing;
    // The listing is cut down to picking a single item. The mediasSelected handler relies on that,
    // as it takes the first of the chosen slots and ignores others.
    listing.showGrid = false;
    listing.showContextMenu = false;
    listing.allowDirectPlay = false;
    listing.allowMultiSelection = false;
    listing.allowDrag = false;
    collections_ = new MediaListing(mediaPages_, listing);
    collections_->setObjectName(QStringLiteral("collections"));
    playlists_ = new PlaylistsTab(mediaPages_, PlaylistTabConfig{false, false});
    playlists_->setObjectName(QStringLiteral("playlists"));
    // The pages go in as collections, then playlists, to get the indexes 0 and 1 of
    // kCollectionsTab and kPlaylistsTab.
    mediaPages_->addWidget(collections_);
    mediaPages_->addWidget(playlists_);

    mediaTabs_ = new NavigationBar(selectMediaFrame_);
    mediaTabs_->setObjectName(QStringLiteral("navigationBar"));
    auto* collectionsTab = new NavButton(QString(), tr("Collections"), mediaTabs_);
    collectionsTab->setObjectName(QStringLiteral("collectionsButton"));
    mediaTabs_->addTab(kCollectionsTab, collectionsTab);
    auto* playlistsTab = new NavButton(QString(), tr("Playlists"), mediaTabs_);
    playlistsTab->setObjectName(QStringLiteral("playlistsButton"));
    mediaTabs_->addTab(kPlaylistsTab, playlistsTab);
    mediaTabs_->addSpacer();
    connect(mediaTabs_, &NavigationBar::tabSelected, mediaPages_, &QStackedWidget::setCurrentIndex);

    auto* layout = new QVBoxLayout(selectMediaFrame_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(mediaTabs_);
    layout->addWidget(mediaPages_);
}

// Each handler for a box or the duration compares with working_ first and stops when nothing
// changed. This keeps the initial selection from resizing the dialog: for a Stop cue the action
// box moves from Play to Stop and signals, but working_.action is already 2.
void CueActionDialog::connectWorkingCopy() {
    connect(actionBox_, &QComboBox::currentIndexChanged, this, [this] {
        const int action = currentData(actionBox_);
        if (action == working_.action)
            return;
        working_.action = action;
        refreshView();
        fitToContent();
    });
    connect(transitionBox_, &QComboBox::currentIndexChanged, this, [this] {
        const int type = currentData(transitionBox_);
        if (type == working_.transitionType)
            return;
        working_.transitionType = type;
        refreshView();
        fitToContent();
    });
    // A new duration shows or hides nothing, so unlike the two handlers above this one does not
    // refit the dialog.
    connect(durationEdit_, &DoubleEdit::valueChanged, this, [this] {
        const double seconds = durationEdit_->value();
        if (seconds == working_.transitionDuration)
            return;
        working_.transitionDuration = seconds;
        refreshView();
    });
    connect(collections_, &MediaListing::mediasSelected, this,
            [this](const QList<SlotIdentifier>& chosen) {
                // Only one list may hold a selection. The tab check tells a choice made on the
                // visible page from a change caused by the other handler's clearSelection();
                // without it, the two lists could clear each other and lose the playlist just
                // picked.
                if (mediaPages_->currentIndex() == kCollectionsTab)
                    playlists_->clearSelection();
                // Written after the clearing, because a playlistUnselected raised by it would set
                // the target to playlist 0. That number stands for no choice here, also when the
                // selection becomes empty.
                working_.target = chosen.isEmpty() ? MediaItemIdentifier(PlaylistIdentifier{0})
                                                   : MediaItemIdentifier(chosen.first());
                refreshView();
            });
    connect(playlists_, &PlaylistsTab::playlistSelected, this, [this](int number) {
        if (mediaPages_->currentIndex() == kPlaylistsTab)
            collections_->clearSelection();
        // The same order as for the collections: should clearing them report an empty selection,
        // that handler sets playlist 0 first and the real number then replaces it.
        working_.target = PlaylistIdentifier{number};
        refreshView();
    });
    connect(playlists_, &PlaylistsTab::playlistUnselected, this, [this] {
        working_.target = PlaylistIdentifier{0};
        refreshView();
    });
}

void CueActionDialog::selectInitialItems(const CueActionConfig& input) {
    // A cue without action matches no item: the box shows none.
    actionBox_->setCurrentIndex(actionBox_->findData(input.action));
    // findData() searches by value, not position: type 0, crossfade, is found at index 1 because
    // direct cut was added first. A value without an item gives -1, which leaves the box empty and
    // is read by currentData() as 0.
    transitionBox_->setCurrentIndex(transitionBox_->findData(input.transitionType));
}

void CueActionDialog::preselectMedia() {
    // A copy, since selecting an item below can run the handlers that overwrite working_.target
    // while slot or playlist still points into the variant.
    const MediaItemIdentifier target = working_.target;
    if (const auto* slot = std::get_if<SlotIdentifier>(&target); slot && isValid(target)) {
        // The tab is switched before the item is selected, because the selection handlers look at
        // the current page to decide whether to clear the other list.
        mediaTabs_->setActiveTab(kCollectionsTab);
        collections_->selectMediaItem(*slot);
    } else if (const auto* playlist = std::get_if<PlaylistIdentifier>(&target);
               playlist && isValid(target)) {
        mediaTabs_->setActiveTab(kPlaylistsTab);
        playlists_->selectPlaylist(playlist->playlist);
    } else {
        // Without a valid target the dialog opens on the collections with nothing preselected.
        mediaTabs_->setActiveTab(kCollectionsTab);
    }
}

void CueActionDialog::fitToContent() {
    // Showing or hiding widgets only schedules a new layout. Activating it at once lets
    // adjustSize() work with the new size hint instead of the one from before the change.
    contentRow()->activate();
    adjustSize();
}

// Derives the view from working_ alone, so it can be called at any time and repeatedly. It is
// const because it changes the child widgets, not the dialog's own fields.
void CueActionDialog::refreshView() const {
    const bool plays = working_.action == kPlay;
    selectMediaFrame_->setVisible(plays);
    selectedMediaLabel_->setVisible(plays);
    transitionArea_->setVisible(plays);
    // A direct cut locks the duration but leaves its value in the working copy, so a change back
    // to crossfade finds it again.
    durationEdit_->setReadOnly(working_.transitionType == kDirectCut);
    selectedMediaLabel_->setText(selectedMediaText());
    acceptButton()->setEnabled(isValidCueAction());
}

// Gives, for slot 5 of collection 2, a text like "Selected action: 2. Clips - 5. Intro". No
// session, no library or an item that is not found gives an empty text; this affects the label
// only, as isValidCueAction() does not look the item up.
QString CueActionDialog::selectedMediaText() const {
    if (!isValid(working_.target))
        return {};
    MediaLibraryProxy* library =
        Session::instance() ? Session::instance()->mediaLibraryProxy() : nullptr;
    if (!library)
        return {};
    if (const auto* slot = std::get_if<SlotIdentifier>(&working_.target)) {
        const auto collection = library->mediaLibraryProvider()->collection(slot->collection);
        const auto media = library->mediaLibraryProvider()->slot(*slot);
        if (!collection || !media)
            return {};
        // One pass, so that a name holding "%1" stays as it is.
        return QStringLiteral("%1: %2. %3 - %4. %5")
            .arg(tr("Selected action"), QString::number(slot->collection), collection->name,
                 QString::number(slot->slot), media->getName());
    }
    if (const auto* playlist = std::get_if<PlaylistIdentifier>(&working_.target)) {
        const auto found =
            library->playlistProvider()->playlist(static_cast<unsigned int>(playlist->playlist));
        if (!found)
            return {};
        return QStringLiteral("%1: %2. %3")
            .arg(tr("Selected action"), QString::number(playlist->playlist), found->getName());
    }
    return {};
}

// Stop needs no media; play needs a valid one. Without an action nothing can be accepted,
// whatever media is chosen.
bool CueActionDialog::isValidCueAction() const {
    if (working_.action == kStop)
        return true;
    // A target picked under Play stays in working_ while the action is Stop, so switching back to
    // Play can be accepted without choosing again.
    return working_.action == kPlay && isValid(working_.target);
}

// Repeats the test that enables the accept button, so a call that comes another way cannot emit an
// incomplete action. The signal goes out before accept(), which means directly connected receivers
// have run by the time the dialog closes.
void CueActionDialog::handleConfirm() {
    if (!isValidCueAction())
        return;
    Q_EMIT confirmed(working_);
    accept();
}

} // namespace tessarine

#include "moc_cueactiondialog.cpp"
