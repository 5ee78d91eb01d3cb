/*
 * Builds the controls for the single media item on the preview feed and runs its add-to-playlist
 * step. Changes in the preview feed's model refresh mediaUrl_, which decides whether the add
 * button is enabled and what gets added. Pressing that button swaps the stacked area to a playlist
 * chooser; a choice points addModel_ at that playlist and appends the URL, and a choice or a
 * cancelled popup brings the button back. Without a session the panel is still built, but has
 * nothing to add or choose.
 */
#include "common/playlists/singlemediacontrols.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "common/media/playlistprovider.h"
#include "common/models/feedmodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/models/playlisteditormodel.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/zvdropdownlist.h"
#include "common/widgets/zvdropdownmenu.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

// Columns of the playlist library model.
constexpr int kPlaylistTextColumn = 1;
constexpr int kPlaylistNumberColumn = 4;
// Compared with the feed model's source mode, not with a column; this value hides the add area.
constexpr int kSourceModePlaylist = 2;

const QMap<FontSize, QSize> kDropdownSizes{
    {Small, {150, 18}}, {Medium, {200, 24}}, {Large, {300, 36}}, {Huge, {400, 48}}};
const QMap<FontSize, QSize> kFadeDropdownSizes{
    {Small, {75, 18}}, {Medium, {100, 24}}, {Large, {150, 36}}, {Huge, {200, 48}}};
const QMap<FontSize, QSize> kAddButtonDimensions{
    {Small, {6, 20}}, {Medium, {8, 24}}, {Large, {12, 36}}, {Huge, {16, 48}}};
const QMap<FontSize, QSize> kIconSizes{
    {Small, {9, 9}}, {Medium, {12, 12}}, {Large, {18, 18}}, {Huge, {24, 24}}};
const QMap<FontSize, QSize> kSquareButtonSizes{
    {Small, {18, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}};
const QMap<FontSize, QSize> kCurveButtonSizes{
    {Small, {26, 18}}, {Medium, {35, 24}}, {Large, {52, 36}}, {Huge, {70, 48}}};
const QMap<FontSize, QSize> kCurveIconSizes{
    {Small, {14, 17}}, {Medium, {19, 23}}, {Large, {28, 35}}, {Huge, {38, 46}}};

QString objectNameOf(const char* role) {
    return QStringLiteral("singleMediaControls-") + QLatin1String(role);
}

} // namespace

SingleMediaControls::SingleMediaControls(QWidget* parent) : ZvFrame(parent) {
    setObjectName(QStringLiteral("singleMediaControls"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // Session and scene may both be missing. feedModel_ or addModel_ then stays null, which
    // changeMediaUrl and handleAddMediaToPlaylist check for.
    Session* session = Session::instance();
    feedModel_ = session ? session->previewFeedModel() : nullptr;
    // onDataChanged reads feedModel_ without a null check, which holds because it is connected
    // only when the model exists.
    if (feedModel_) {
        connect(feedModel_, &QAbstractItemModel::dataChanged, this,
                &SingleMediaControls::onDataChanged);
        connect(feedModel_, &QAbstractItemModel::modelReset, this,
                &SingleMediaControls::changeMediaUrl);
    }
    if (session) {
        SceneObjectProvider* scene = session->sceneObjectProvider();
        addModel_ = new PlaylistEditorModel(
            session->playlistProvider(), session->mediaDataAggregator(),
            scene ? scene->previewFeed().data() : nullptr,
            scene ? scene->programFeed().data() : nullptr,
            QSet<PlaybackViewMode>{PlaybackViewMode::Preview}, session->mediaStateProvider(), this);
    }

    // initSubLayouts has to come last, since it places the widgets that the other three create.
    // initLabels follows initButtons because it reads the curve buttons to fill the curve labels.
    initButtons();
    initLabels();
    initDropdowns();
    initSubLayouts();

    addArea_ = new QStackedWidget(this);
    addArea_->setObjectName(objectNameOf("add-area"));
    addArea_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    // The order fixes the page numbers: 0 is the add button and 1 the chooser. changeMediaUrl,
    // handleAddToPlaylist and showAddButton use these numbers directly.
    addArea_->addWidget(addButton_);
    addArea_->addWidget(playlistChooser_);
    layout->addWidget(addArea_);
    layout->addLayout(editsLayout_);
    layout->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));

    // Picks up media that was already on the preview before the signals were connected. It needs
    // addButton_, so it comes after the widgets are made.
    changeMediaUrl();
}

SingleMediaControls::~SingleMediaControls() = default;

void SingleMediaControls::initButtons() {
    addButton_ =
        new PushButton(QStringLiteral(":/icons/arrow_right.svg"), tr("ADD TO PLAYLIST  "), this);
    addButton_->setObjectName(objectNameOf("add-button"));
    // The arrow after the text.
    addButton_->setLayoutDirection(Qt::RightToLeft);
    addButton_->setToolTip(tr("Add media to playlist"));
    addButton_->setDimensions(kAddButtonDimensions);
    addButton_->setIconSizes(kIconSizes);
    connect(addButton_, &QPushButton::clicked, this, &SingleMediaControls::handleAddToPlaylist);

    clearInPoint_ = initResetButton(tr("Clear In Point"));
    clearInPoint_->setObjectName(objectNameOf("clear-in-point"));
    clearOutPoint_ = initResetButton(tr("Clear Out Point"));
    clearOutPoint_->setObjectName(objectNameOf("clear-out-point"));
    clearFadeIn_ = initResetButton(tr("Clear Fade In"));
    clearFadeIn_->setObjectName(objectNameOf("clear-fade-in"));
    clearFadeOut_ = initResetButton(tr("Clear Fade Out"));
    clearFadeOut_->setObjectName(objectNameOf("clear-fade-out"));

    fadeInCurve_ = initFadeCurveButton(tr("Change Fade In Curve"));
    fadeInCurve_->setObjectName(objectNameOf("fade-in-curve"));
    connect(fadeInCurve_, &QPushButton::toggled, this, &SingleMediaControls::handleFadeInCurve);
    fadeOutCurve_ = initFadeCurveButton(tr("Change Fade Out Curve"));
    fadeOutCurve_->setObjectName(objectNameOf("fade-out-curve"));
    connect(fadeOutCurve_, &QPushButton::toggled, this, &SingleMediaControls::handleFadeOutCurve);

    linkFades_ = new LinkingButton(true, this);
    linkFades_->setObjectName(objectNameOf("link-fades"));
    linkFades_->setToolTip(tr("Link Fades"));
    linkFades_->setIconSizes(kIconSizes);
    linkFades_->setFixedSizes(kSquareButtonSizes);
    linkFades_->setEnabled(false);
}

void SingleMediaControls::initLabels() {
    inPointLabel_ = new ZvLabel(tr("In Point:"), this);
    outPointLabel_ = new ZvLabel(tr("Out Point:"), this);
    scaleCropLabel_ = new ZvLabel(tr("Scale/Crop:"), this);
    fadeInLabel_ = new ZvLabel(tr("Fade In:"), this);
    fadeOutLabel_ = new ZvLabel(tr("Fade Out:"), this);
    fadeInCurveLabel_ = new ZvLabel(this);
    fadeInCurveLabel_->setObjectName(objectNameOf("fade-in-curve-label"));
    fadeOutCurveLabel_ = new ZvLabel(this);
    fadeOutCurveLabel_->setObjectName(objectNameOf("fade-out-curve-label"));
    // The curve labels are created without text and toggled reports only later changes, so the
    // handlers are called once here to set the first text.
    handleFadeInCurve();
    handleFadeOutCurve();
}

void SingleMediaControls::initDropdowns() {
    inPoint_ = new ZvDropdownMenu(this);
    inPoint_->setObjectNames(objectNameOf("in-point"));
    outPoint_ = new ZvDropdownMenu(this);
    outPoint_->setObjectNames(objectNameOf("out-point"));
    scaleCrop_ = new ZvDropdownMenu(this);
    scaleCrop_->setObjectNames(objectNameOf("scale-crop"));
    // QT_TR_NOOP only marks the texts for translation; tr() in the loop looks them up at run time.
    // The values start at 1 while list positions start at 0, so "Fit media" is entry 0 with value
    // 1.
    const std::pair<const char*, int> scaleModes[] = {
        {QT_TR_NOOP("Fit media"), 1},       {QT_TR_NOOP("Stretch to screen"), 2},
        {QT_TR_NOOP("Clip to screen"), 3},  {QT_TR_NOOP("1:1 top left"), 4},
        {QT_TR_NOOP("1:1 top right"), 5},   {QT_TR_NOOP("1:1 bottom right"), 6},
        {QT_TR_NOOP("1:1 bottom left"), 7}, {QT_TR_NOOP("1:1 centered"), 8}};
    for (const auto& [text, value] : scaleModes)
        scaleCrop_->addItem(tr(text), value);
    fadeIn_ = initFadeDropDown();
    fadeIn_->setObjectNames(objectNameOf("fade-in"));
    fadeOut_ = initFadeDropDown();
    fadeOut_->setObjectNames(objectNameOf("fade-out"));
    for (ZvDropdownMenu* edit : {inPoint_, outPoint_, scaleCrop_}) {
        edit->setSizes(kDropdownSizes);
        edit->setEnabled(false);
    }
    for (ZvDropdownMenu* edit : {fadeIn_, fadeOut_})
        edit->setEnabled(false);

    Session* session = Session::instance();
    playlists_ = new QSortFilterProxyModel(this);
    playlists_->setSourceModel(session ? session->playlistLibraryModel() : nullptr);
    playlists_->setSortRole(Qt::DisplayRole);
    playlists_->setDynamicSortFilter(true);
    // The list is ordered by playlist number though it shows the text column. Rows of the chooser
    // are therefore rows of this proxy and may differ from those of the library model.
    playlists_->sort(kPlaylistNumberColumn, Qt::AscendingOrder);
    playlistChooser_ = new ZvDropdownMenu(playlists_, this);
    playlistChooser_->setModelColumn(kPlaylistTextColumn);
    playlistChooser_->setSizes(kDropdownSizes);
    // The chooser's own list tells when its popup closed without a choice.
    auto* list = new ZvDropdownList(playlistChooser_);
    playlistChooser_->setView(list);
    connect(list, &ZvDropdownList::cancelled, playlistChooser_, &ZvDropdownMenu::cancelled);
    playlistChooser_->setObjectNames(objectNameOf("playlist-chooser"));
    // activated comes only from a user's choice, including choosing the same entry again.
    // Resetting the index to -1 in handleAddToPlaylist therefore adds nothing.
    connect(playlistChooser_, qOverload<int>(&QComboBox::activated), this,
            &SingleMediaControls::handleAddMediaToPlaylist);
    connect(playlistChooser_, &ZvDropdownMenu::cancelled, this,
            &SingleMediaControls::showAddButton);
}

// Lays out three columns: label, edit, and clear button or curve name. The grid has no parent
// until the constructor adds it to the panel's main layout, which then owns it.
void SingleMediaControls::initSubLayouts() {
    auto* grid = new QGridLayout();
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    grid->addWidget(inPointLabel_, 0, 0);
    grid->addWidget(inPoint_, 0, 1);
    grid->addWidget(clearInPoint_, 0, 2);
    grid->addWidget(outPointLabel_, 1, 0);
    grid->addWidget(outPoint_, 1, 1);
    grid->addWidget(clearOutPoint_, 1, 2);
    grid->addWidget(scaleCropLabel_, 2, 0);
    grid->addWidget(scaleCrop_, 2, 1);
    grid->addWidget(fadeInLabel_, 3, 0);
    grid->addWidget(fadeOutLabel_, 4, 0);
    initFadeLayout();
    // Starts at row 3, column 1 and spans two rows, so both fade lines sit beside their labels in
    // rows 3 and 4. The cast holds because initFadeLayout, called just before, stores a
    // QGridLayout.
    grid->addLayout(static_cast<QGridLayout*>(fadeLayout_), 3, 1, 2, 1);
    grid->addWidget(fadeInCurveLabel_, 3, 2);
    grid->addWidget(fadeOutCurveLabel_, 4, 2);
    editsLayout_ = grid;
}

void SingleMediaControls::initFadeLayout() {
    auto* fades = new QGridLayout();
    fades->setContentsMargins(0, 0, 0, 0);
    fades->setSpacing(8);
    fades->addWidget(fadeIn_, 0, 0);
    fades->addWidget(clearFadeIn_, 0, 1);
    fades->addWidget(linkFades_, 0, 2, 2, 1);
    fades->addWidget(fadeInCurve_, 0, 3);
    fades->addWidget(fadeOut_, 1, 0);
    fades->addWidget(clearFadeOut_, 1, 1);
    fades->addWidget(fadeOutCurve_, 1, 3);
    fadeLayout_ = fades;
}

PushButton* SingleMediaControls::initResetButton(const QString& toolTip) {
    auto* button = new PushButton(QStringLiteral(":/icons/close.svg"), this);
    button->setToolTip(toolTip);
    button->setIconSizes(kIconSizes);
    button->setFixedSizes(kSquareButtonSizes);
    button->setEnabled(false);
    return button;
}

// A checked button stands for the logarithmic curve and an unchecked one for the S curve, as
// toggleFadeLabel reads it.
PushButton* SingleMediaControls::initFadeCurveButton(const QString& toolTip) {
    auto* button = new PushButton(QStringLiteral(":/icons/logarithmic.svg"), this);
    button->setCheckable(true);
    button->setToggleIcons(QStringLiteral(":/icons/s_curve.svg"),
                           QStringLiteral(":/icons/logarithmic.svg"), false);
    button->setToolTip(toolTip);
    button->setFixedSizes(kCurveButtonSizes);
    button->setIconSizes(kCurveIconSizes);
    button->setEnabled(false);
    return button;
}

ZvDropdownMenu* SingleMediaControls::initFadeDropDown() {
    auto* dropdown = new ZvDropdownMenu(this);
    dropdown->setSizes(kFadeDropdownSizes);
    return dropdown;
}

void SingleMediaControls::toggleFadeLabel(ZvLabel* label, bool logarithmic) {
    label->setText(logarithmic ? tr("Log") : tr("S curve"));
}

// Serves as the toggled slot and as a direct call from initLabels, so the debug line also appears
// once while the panel is built. A missing button counts as unchecked and gives "S curve".
void SingleMediaControls::handleFadeInCurve() {
    toggleFadeLabel(fadeInCurveLabel_, fadeInCurve_ && fadeInCurve_->isChecked());
    qDebug() << "fade in curve changed";
}

void SingleMediaControls::handleFadeOutCurve() {
    toggleFadeLabel(fadeOutCurveLabel_, fadeOutCurve_ && fadeOutCurve_->isChecked());
    qDebug() << "fade out curve changed";
}

// Rereads the URL from row 0 of the feed model rather than from the change, so it suits both a
// data change and a model reset. No model or no value gives an empty URL.
void SingleMediaControls::changeMediaUrl() {
    mediaUrl_ = feedModel_
                    ? feedModel_->index(0, FeedModel::MediaColumn).data(Qt::DisplayRole).toString()
                    : QString();
    // Nothing to add while the preview plays no media.
    addButton_->setEnabled(!mediaUrl_.isEmpty());
    // The media went while the chooser was open, so the popup closes and the add button, now
    // disabled, returns.
    if (mediaUrl_.isEmpty() && addArea_ && addArea_->currentIndex() == 1) {
        playlistChooser_->hidePopup();
        showAddButton();
    }
}

// A change outside the position column rereads both the URL and the source mode, whichever value
// moved.
void SingleMediaControls::onDataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                        const QList<int>&) {
    // The position moves at every frame and changes nothing here.
    if (topLeft.column() == FeedModel::MediaPositionColumn)
        return;
    changeMediaUrl();
    const int sourceMode =
        feedModel_->index(0, FeedModel::SourceModeColumn).data(Qt::DisplayRole).toInt();
    // Mode 2 hides the whole area, button and chooser alike; any other value, including the 0 that
    // toInt gives for a value that is no number, shows it.
    addArea_->setVisible(sourceMode != kSourceModePlaylist);
}

void SingleMediaControls::handleAddToPlaylist() {
    if (mediaUrl_.isEmpty())
        return;
    // The chooser's page must be in front before its popup opens, as the popup is placed by the
    // visible drop-down.
    addArea_->setCurrentIndex(1);
    playlistChooser_->setCurrentIndex(-1);
    playlistChooser_->showPopup();
}

void SingleMediaControls::handleAddMediaToPlaylist(int index) {
    // index is a row of the sorted proxy, so the number is read through playlists_. With playlists
    // 3, 7 and 12 listed, index 1 gives 7.
    const QModelIndex row = playlists_->index(index, kPlaylistNumberColumn);
    if (!row.isValid())
        return;
    // The media may have gone while the popup was open.
    if (addModel_ && !mediaUrl_.isEmpty()) {
        // The number has to be set first, because doInsertEnd takes only the media and appends to
        // the playlist the model points at.
        addModel_->setPlaylistNumber(row.data(Qt::DisplayRole).toUInt());
        addModel_->doInsertEnd({mediaUrl_});
    }
    showAddButton();
}

void SingleMediaControls::showAddButton() { addArea_->setCurrentIndex(0); }

} // namespace tessarine

#include "moc_singlemediacontrols.cpp"
