/*
 * Builds the strip above a feed and shows the address, name and duration of its media. Both feeds
 * get the mode caption above the media row; the program feed also gets a folding row with a
 * duration block and the mute button, while the preview constructor returns before making them.
 * The setters write into the labels, and hasInfiniteDuration_ decides through
 * refreshDurationComponents() which page of the duration stack is seen. The lock, sync and
 * keyboard buttons are null until their init methods are called.
 */
#include "common/player/feedwidgetheader.h"

#include "common/player/timecodedisplay.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fixedpushbuttons.h"
#include "common/widgets/foldingrow.h"
#include "common/widgets/zvlabel.h"
#include "util/mediautils.h"

#include <QtCore/QDebug>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QStackedWidget>

namespace tessarine {

namespace {

using Sizes = QMap<FontSize, QSize>;

// Shared by the mute, lock and keyboard buttons, so they keep one size at each font size.
const Sizes kSmallSquare{
    {Small, {18, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}};

// Made without an owner: the layout that gets it through addItem() deletes it.
QSpacerItem* spacer() {
    return new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

FeedWidgetHeader::FeedWidgetHeader(PlaybackViewMode mode, QWidget* parent)
    : ZvFrame(parent), mode_(mode) {
    const bool program = mode == PlaybackViewMode::Program;
    const QString prefix = program ? QStringLiteral("program") : QStringLiteral("preview");
    setProperty("mode", prefix);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    if (program) {
        modeName_ = new ZvLabel(tr("Program"), this);
        durationTitle_ = (new ZvLabel(tr("Duration"), this))->withName(QStringLiteral("duration"));
        mute_ = new MuteButton(this);
        mute_->setObjectName(QStringLiteral("mute"));
        mute_->setCheckable(true);
        mute_->setToggleIcons(QStringLiteral(":/icons/muted.svg"),
                              QStringLiteral(":/icons/unmuted.svg"), false);
        mute_->setFixedSizes(kSmallSquare);
        mute_->setIconSizes(
            Sizes{{Small, {10, 12}}, {Medium, {14, 16}}, {Large, {20, 24}}, {Huge, {24, 28}}});
        mute_->setToolTip(tr("Playback control: Toggle audio mute"));
    } else {
        modeName_ = new ZvLabel(tr("Preview"), this);
    }
    modeName_->setObjectName(QStringLiteral("modeName"));
    mediaAddress_ = new ZvLabel(QString(), this);
    mediaName_ = new ElidedLabel(this);
    mediaName_->setIsElided(true);
    // The prefix keeps the object names of the two feeds' labels apart.
    mediaName_->setObjectName(prefix + QLatin1String("-FeedWidget-Header-MediaName"));
    mediaAddress_->setObjectName(prefix + QLatin1String("-FeedWidget-Header-MediaLocation"));
    // Made on both feeds, so duration() gives a display on the preview feed too, though it is
    // placed in no layout there. The raw pointer stays valid when ownership moves to the stack
    // below.
    unplacedDuration_ = std::make_unique<TimecodeDisplay>();
    duration_ = unplacedDuration_.get();

    // Captions above their values: the mode's name above the media, "Duration" above its
    // digits; the strip then needs no more width than the feed's other rows.
    auto* media = new QHBoxLayout();
    media->setContentsMargins(0, 0, 0, 0);
    media->setSpacing(6);
    media->addWidget(mediaAddress_);
    // The name alone has a stretch factor, so it takes the spare width and the address keeps to
    // what it needs.
    media->addWidget(mediaName_, 1);
    // Has no parent yet, because its place depends on the mode: the preview feed nests it in
    // layout_, the program feed sets it on a widget of its own.
    auto* named = new QVBoxLayout();
    named->setContentsMargins(0, 0, 0, 0);
    named->setSpacing(0);
    named->addWidget(modeName_);
    named->addLayout(media);
    // From here on all is for the program feed. On the preview feed durationStack_,
    // infiniteLabel_, durationTitle_ and mute_ stay null, which refreshDurationComponents() has to
    // allow for.
    if (!program) {
        layout_->addLayout(named, 1);
        return;
    }
    // A narrow feed puts "Duration" with its digits and the mute button below the media.
    auto* row = new FoldingRow(this);
    row->setSpacing(6, 2);
    // The folding row is given widgets, so each half is wrapped in one. setLayout() makes the
    // labels, created as children of the header, children of this block.
    auto* namedBlock = new QWidget(row);
    namedBlock->setLayout(named);
    row->addWidget(namedBlock, 1);
    infiniteLabel_ =
        (new ZvLabel(tr("Infinite"), this))->withName(QStringLiteral("infiniteDuration"));
    durationStack_ = new QStackedWidget(this);
    // Fixed in both directions, so the stack keeps to its hint and the spare width goes to the
    // spacer before the mute button.
    durationStack_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The stack becomes the parent and so the owner, and the unique_ptr gives the display up.
    durationStack_->addWidget(unplacedDuration_.release());
    durationStack_->addWidget(infiniteLabel_);
    auto* durationBlock = new QWidget(row);
    auto* durationRow = new QHBoxLayout(durationBlock);
    durationRow->setContentsMargins(0, 0, 0, 0);
    auto* duration = new QVBoxLayout();
    duration->setContentsMargins(0, 0, 0, 0);
    duration->setSpacing(0);
    duration->addWidget(durationTitle_);
    duration->addWidget(durationStack_);
    durationRow->addLayout(duration);
    durationRow->addItem(spacer());
    durationRow->addWidget(mute_);
    row->addWidget(durationBlock, 1);
    layout_->addWidget(row);
    // Brings the stack in line with the flag's starting value: the digits are shown and the
    // "Infinite" label is hidden.
    refreshDurationComponents();
}

FeedWidgetHeader::~FeedWidgetHeader() = default;

// Tries the text as a slot first and as a playlist entry only if it is no slot. Collections, slots
// and playlists count from 1, while both parts of an entry number may be 0. A slot address with a
// number below 1 is not tried as an entry: it leaves the branch and clears the label, so no
// address of earlier media stays behind.
void FeedWidgetHeader::setMediaAddress(const QString& address) {
    if (media::MediaUtils::isSlotUrl(address)) {
        const MediaAddress slot = media::MediaUtils::parseSlotAddress(address);
        if (slot.collection >= 1 && slot.slot >= 1) {
            mediaAddress_->setText(QStringLiteral("%1-%2:").arg(slot.collection).arg(slot.slot));
            return;
        }
    } else if (media::MediaUtils::isEntryAddress(address)) {
        const media::PlaylistEntryAddress entry = media::MediaUtils::parseEntryAddress(address);
        if (entry.playlist >= 1 && entry.entry.major >= 0 && entry.entry.minor >= 0) {
            mediaAddress_->setText(QString::fromStdString(entry.entry.toString(true)) +
                                   QLatin1Char(':'));
            return;
        }
    }
    mediaAddress_->clear();
}

void FeedWidgetHeader::setMediaName(const QString& name) { mediaName_->setText(name); }

// Setting the same value again does nothing, so the signal marks a real change. The widgets are
// switched before it is sent, and a listener finds them up to date. On the preview feed the flag
// and the signal work as well, without widgets to switch.
void FeedWidgetHeader::setHasInfiniteDuration(bool infinite) {
    if (infinite == hasInfiniteDuration_)
        return;
    hasInfiniteDuration_ = infinite;
    refreshDurationComponents();
    Q_EMIT hasInfiniteDurationChanged();
}

void FeedWidgetHeader::refreshDurationComponents() {
    if (!durationStack_)
        return;
    // The casts give both branches one type, as the label and the display are different classes.
    durationStack_->setCurrentWidget(hasInfiniteDuration_ ? static_cast<QWidget*>(infiniteLabel_)
                                                          : static_cast<QWidget*>(duration_));
    duration_->setVisible(!hasInfiniteDuration_);
    infiniteLabel_->setVisible(hasInfiniteDuration_);
}

// Repeated calls keep the first button, and with it a single connection to locked().
void FeedWidgetHeader::initLockButton() {
    if (lock_)
        return;
    lock_ = new PushButton(this);
    lock_->setObjectName(QStringLiteral("lock"));
    lock_->setFixedSizes(kSmallSquare);
    lock_->setIconSizes(
        Sizes{{Small, {8, 10}}, {Medium, {10, 12}}, {Large, {15, 18}}, {Huge, {20, 24}}});
    lock_->setCheckable(true);
    lock_->setToggleIcons(QStringLiteral(":/icons/lock.svg"), QStringLiteral(":/icons/unlock.svg"),
                          false);
    // Bound to toggled and not to clicked, so locked() also reports a change made in code through
    // setChecked().
    connect(lock_, &QAbstractButton::toggled, this, &FeedWidgetHeader::locked);
}

void FeedWidgetHeader::initSyncButton() {
    if (sync_)
        return;
    sync_ = new PushButton(QString(), tr("Sync"), this);
    sync_->setObjectName(QStringLiteral("sync"));
    sync_->setDimensions(
        Sizes{{Small, {12, 18}}, {Medium, {16, 24}}, {Large, {24, 36}}, {Huge, {32, 48}}});
    connect(sync_, &QAbstractButton::clicked, this, [] { qDebug() << "clicked"; });
}

// Made once, like the lock button. The icon is wider than high: at Medium it is 18 by 9 in a
// button of 24 by 24.
void FeedWidgetHeader::initKeyboardButton() {
    if (keyboard_)
        return;
    keyboard_ = new PushButton(this);
    keyboard_->setObjectName(QStringLiteral("keyboard"));
    keyboard_->setFixedSizes(kSmallSquare);
    keyboard_->setIconSizes(
        Sizes{{Small, {13, 7}}, {Medium, {18, 9}}, {Large, {27, 13}}, {Huge, {36, 18}}});
    keyboard_->setToggleIcons(QStringLiteral(":/icons/keyboard_dark.svg"),
                              QStringLiteral(":/icons/keyboard.svg"), false);
    keyboard_->setCheckable(true);
}

} // namespace tessarine
