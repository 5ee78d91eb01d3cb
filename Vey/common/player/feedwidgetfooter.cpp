/*
 * Lays out the strip under a feed and folds it when it gets narrow. The constructor makes the
 * volume button, its popup and the captioned end action and puts them in one box layout;
 * resizeEvent() then turns that layout from a row into a column and back, comparing the width with
 * oneRowWidth(). The fade button and, on the preview feed, the insert buttons stay out of the
 * layout and only widen sizeHint(). minimumSizeHint() reports the folded width, so a parent can
 * shrink the strip far enough for it to fold.
 */
#include "common/player/feedwidgetfooter.h"

#include "common/player/endactionwidget.h"
#include "common/widgets/foldingrow.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/volumecontrolpopup.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QBoxLayout>

namespace tessarine {

namespace {

using Sizes = QMap<FontSize, QSize>;

constexpr int kMargin = 10;
constexpr int kSpacing = 8;
// Folded, the volume button and the end action stand closer above one another: a narrow feed
// is already higher by its folded rows.
constexpr int kFoldedMargin = 6;
constexpr int kFoldedSpacing = 2;

const Sizes kInsertIcons{
    {Small, {18, 10}}, {Medium, {24, 15}}, {Large, {36, 22}}, {Huge, {48, 30}}};

} // namespace

FeedWidgetFooter::FeedWidgetFooter(PlaybackViewMode mode, QWidget* parent)
    : ZvFrame(parent), mode_(mode) {
    setProperty("mode", mode == PlaybackViewMode::Program ? QStringLiteral("program")
                                                          : QStringLiteral("preview"));
    // A box layout with a changeable direction: resizeEvent() turns it while the items stay where
    // they are.
    layout_ = new QBoxLayout(QBoxLayout::LeftToRight, this);
    layout_->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout_->setSpacing(kSpacing);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    // Must run before the lines below, which connect volume_ and place it.
    initButtons();
    volumePopup_ = new VolumeControlPopup(this);
    connect(volume_, &QAbstractButton::clicked, this, &FeedWidgetFooter::openVolumePopup);

    endActionLabel_ = new ZvLabel(tr("Media end action:"), this);
    endActionLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    endAction_ = new EndActionWidget(this);

    layout_->addWidget(volume_);
    // The spacers take up the spare width and so push the end action to the right edge. They ask
    // for no height, so they add none of their own once the layout runs downwards.
    layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout_->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The caption above its buttons, and no minimum counted from buttons that are never
    // placed: the footer is no wider than the feed's other rows.
    auto* endAction = new QVBoxLayout();
    endAction->setContentsMargins(0, 0, 0, 0);
    endAction->setSpacing(2);
    endAction->addWidget(endActionLabel_);
    endAction->addWidget(endAction_, 0, Qt::AlignRight);
    layout_->addLayout(endAction);
}

// Defined here and not in the header, because deleting the PushButtons held by unique_ptr needs
// the complete type.
FeedWidgetFooter::~FeedWidgetFooter() = default;

void FeedWidgetFooter::initButtons() {
    const auto make = [this](QWidget* parent, const char* icon, const Sizes& iconSizes,
                             const QString& toolTip) {
        auto* button = new PushButton(QString::fromLatin1(icon), parent);
        setButtonSizes(button);
        button->setIconSizes(iconSizes);
        button->setToolTip(toolTip);
        return button;
    };
    volume_ = make(this, ":/icons/volume.svg",
                   {{Small, {15, 10}}, {Medium, {20, 13}}, {Large, {30, 19}}, {Huge, {40, 26}}},
                   tr("Playback control: Adjust audio volume"));
    // Without a parent, so the unique_ptr is the sole owner; the same holds for the insert buttons
    // below.
    fade_.reset(make(nullptr, ":/icons/fade.svg",
                     {{Small, {14, 5}}, {Medium, {19, 6}}, {Large, {28, 9}}, {Huge, {38, 12}}},
                     tr("Open fade controls")));
    // On the program feed insertButtons_ stays empty.
    if (mode_ == PlaybackViewMode::Program)
        return;
    insertButtons_.emplace_back(make(nullptr, ":/icons/insert_before.svg", kInsertIcons,
                                     tr("Insert before selected media in playlist")));
    insertButtons_.emplace_back(
        make(nullptr, ":/icons/replace_media.svg",
             {{Small, {16, 10}}, {Medium, {22, 14}}, {Large, {33, 21}}, {Huge, {44, 28}}},
             tr("Replace selected media in playlist")));
    insertButtons_.emplace_back(make(nullptr, ":/icons/insert_after.svg", kInsertIcons,
                                     tr("Insert after selected media in playlist")));
    insertButtons_.emplace_back(make(nullptr, ":/icons/insert_end.svg", kInsertIcons,
                                     tr("Insert at the end of the playlist")));
}

void FeedWidgetFooter::setButtonSizes(PushButton* button) {
    button->setFixedSizes(
        Sizes{{Small, {24, 24}}, {Medium, {32, 32}}, {Large, {48, 48}}, {Huge, {64, 64}}});
}

void FeedWidgetFooter::setObjectNames(const QString& name) {
    setObjectName(name);
    volume_->setObjectName(name + QLatin1String("-Volume"));
    endAction_->setObjectNames(name + QLatin1String("-EndAction"));
}

// Adds up current widths, not hints, plus a fixed 80. With buttons 32 wide, volume and fade give
// 64 and the sum is 144 plus the end action; on the preview feed the four insert buttons add 128
// more, which makes 272 plus the end action.
QSize FeedWidgetFooter::sizeHint() const {
    int width = volume_->width() + fade_->width() + endAction_->width() + 80;
    if (mode_ == PlaybackViewMode::Preview)
        for (const auto& button : insertButtons_)
            width += button->width();
    return {width, ZvFrame::sizeHint().height()};
}

QSize FeedWidgetFooter::minimumSizeHint() const {
    return {FoldingRow::stackedWidth(layout_), ZvFrame::minimumSizeHint().height()};
}

// Measures with kSpacing even while folded, when the layout itself has kFoldedSpacing. The
// threshold therefore does not move with the fold, and the strip cannot flip back and forth at one
// width.
int FeedWidgetFooter::oneRowWidth() const { return FoldingRow::sideBySideWidth(layout_, kSpacing); }

void FeedWidgetFooter::resizeEvent(QResizeEvent* event) {
    ZvFrame::resizeEvent(event);
    // With a one-row width of 300, the strip folds at 299 and stays a row at 300.
    const bool folded = width() < oneRowWidth();
    // Folding asks for a new geometry, which can bring another resize; this return ends that round
    // when the shape is already right.
    if (folded == folded_)
        return;
    folded_ = folded;
    layout_->setDirection(folded ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    layout_->setSpacing(folded ? kFoldedSpacing : kSpacing);
    const int edge = folded ? kFoldedMargin : kMargin;
    // Only the top and bottom margins change, so folding leaves the width available to the widgets
    // as it was.
    layout_->setContentsMargins(kMargin, edge, kMargin, edge);
    // Folded, the footer is higher: the feed gives it the room.
    updateGeometry();
}

void FeedWidgetFooter::openVolumePopup() {
    // The popup's left edge 8 px inside the button's right edge, its bottom 32 px below the
    // button's bottom.
    const QPoint corner(volume_->width() - 8, volume_->height() - volumePopup_->height() + 32);
    volumePopup_->move(volume_->mapToGlobal(corner));
    volumePopup_->show();
}

} // namespace tessarine
