/*
 * Builds the column of take choices, stores them in the configuration and turns a click on the
 * take button into a command for the session. A user's change goes through handleButtonChanged()
 * or handleDurationChanged() to saveButtonStates(); the announcement of that write makes other
 * instances reread the choices through followSavedChoices() and restoreButtonStates(). The saving_
 * flag keeps an instance from reacting to its own writes. The configuration group depends on
 * player_, so setObject() saves before it changes the player and restores afterwards.
 */
#include "common/player/takecontrols.h"

#include "common/commands/invokecommands.h"
#include "common/config/configuration.h"
#include "common/models/propertiesmapper.h"
#include "common/player/serverlinkstate.h"
#include "common/player/takebutton.h"
#include "common/session/session.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/core/object.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

using Sizes = QMap<FontSize, QSize>;

// Large is 1.5 times Medium and Huge twice: 80 by 50 becomes 120 by 75 and 160 by 100. The widths
// 60, 80, 120 and 160 recur in the transition buttons, the duration edit and the take button, so
// the column keeps straight edges only if they change together.
const Sizes kStartPointSizes{
    {Small, {60, 38}}, {Medium, {80, 50}}, {Large, {120, 75}}, {Huge, {160, 100}}};
const Sizes kTransitionSizes{
    {Small, {60, 28}}, {Medium, {80, 38}}, {Large, {120, 57}}, {Huge, {160, 76}}};
const Sizes kTransitionIcons{
    {Small, {22, 11}}, {Medium, {30, 15}}, {Large, {45, 22}}, {Huge, {60, 30}}};
const Sizes kPresetSizes{
    {Small, {56, 18}}, {Medium, {74, 24}}, {Large, {111, 36}}, {Huge, {148, 48}}};

// Used while no player is bound, so choices saved in that state do not overwrite those the players
// share.
const QLatin1String kDefaultGroup("Playback_default");
// Every player's controls share the take choices of the first player's group.
const QLatin1String kPlayerGroup("Playback_0");

// Ids of the group buttons are the values they stand for.
constexpr int kNone = -1;

// The layout takes ownership of the item. With Fixed the height stays as given; with Expanding and
// height 0 the spacer takes up the room left over.
void addSpacer(QBoxLayout* layout, int height, QSizePolicy::Policy vertical) {
    layout->addItem(new QSpacerItem(0, height, QSizePolicy::Preferred, vertical));
}

// Filters the configuration's announcements: a change of another option, such as the text size,
// must not cause a reread of the choices.
bool isTakeOption(ConfigurationOption option) {
    return option == TAKE_FROM || option == TAKE_TRANSITION || option == TAKE_DURATION ||
           option == TAKE_PRESET_TOGGLE;
}

} // namespace

TakeControls::TakeControls(QWidget* parent) : ZvFrame(parent) {
    mapper_ = new PropertiesMapper(this);
    setObjectName(QStringLiteral("takeControls"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);

    auto* mainLayout = new QVBoxLayout(this);
    // Only as wide as its widest caption: the feed columns beside it need the room.
    mainLayout->setContentsMargins(2, 0, 2, 16);
    // The layouts start without a parent and get one when mainLayout takes them in through
    // addLayout().
    const auto column = [] {
        auto* layout = new QVBoxLayout();
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        return layout;
    };
    QVBoxLayout* startPointColumn = column();
    QVBoxLayout* transitionColumn = column();
    QVBoxLayout* presetColumn = column();

    createButtons();

    startPointColumn->addWidget(fromInpoint_);
    startPointColumn->addWidget(fromCurrent_);
    transitionColumn->addWidget(directCut_);
    transitionColumn->addWidget(crossfade_);
    transitionColumn->addWidget(dip_);
    addSpacer(transitionColumn, 4, QSizePolicy::Fixed);
    transitionColumn->addWidget(duration_);
    presetColumn->addWidget(presetLabel_);
    presetColumn->addWidget(swap_, 0, Qt::AlignHCenter);
    presetColumn->addWidget(copy_, 0, Qt::AlignHCenter);

    mainLayout->addLayout(startPointColumn, 0);
    mainLayout->setAlignment(startPointColumn, Qt::AlignCenter);
    addSpacer(mainLayout, 32, QSizePolicy::Fixed);
    mainLayout->addLayout(transitionColumn, 0);
    mainLayout->setAlignment(transitionColumn, Qt::AlignCenter);
    addSpacer(mainLayout, 32, QSizePolicy::Fixed);
    mainLayout->addLayout(presetColumn, 132);
    mainLayout->setAlignment(presetColumn, Qt::AlignCenter);
    addSpacer(mainLayout, 32, QSizePolicy::Fixed);
    mainLayout->addWidget(take_, 0, Qt::AlignCenter);
    addSpacer(mainLayout, 0, QSizePolicy::Expanding);

    // Loaded before the signals below are connected, so filling in the saved choices at
    // construction does not write them back.
    restoreButtonStates();

    connect(take_, &QAbstractButton::clicked, this, &TakeControls::handleTake);
    // buttonClicked follows a click, not setChecked(), so buttons checked by restoreButtonStates()
    // do not lead back to a save.
    for (QButtonGroup* group : {transitionGroup_, startPointGroup_, presetGroup_})
        connect(group, &QButtonGroup::buttonClicked, this, &TakeControls::handleButtonChanged);
    connect(duration_, &DoubleEdit::valueChanged, this, &TakeControls::handleDurationChanged);
    // Return ends the editing. The focus may sit on the edit itself or on a widget inside it, so
    // the widget that really holds it is looked up and cleared; focus elsewhere is left alone.
    connect(duration_, &DoubleEdit::returnPressed, this, [this] {
        QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == duration_ || duration_->isAncestorOf(focused)))
            focused->clearFocus();
    });
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this,
                [this](ConfigurationOption option) {
                    if (isTakeOption(option) && !saving_)
                        followSavedChoices();
                });
    // Without a server a take could only sit on the undo stack; the choices stay, being the
    // operator's own settings.
    auto* link = new ServerLinkState(this);
    // linkedChanged reports changes alone, so the state at this moment is applied by hand first.
    take_->setEnabled(link->isLinked());
    connect(link, &ServerLinkState::linkedChanged, take_, &QWidget::setEnabled);
}

TakeControls::~TakeControls() = default;

// Makes the widgets without placing them; the constructor lays them out. The groups come last
// because their lists copy the button pointers, which must be set by then.
void TakeControls::createButtons() {
    take_ = new TakeButton(this);
    // Replaces the object name "take" that the button gives itself in its constructor.
    take_->setObjectName(QStringLiteral("takeControls-Take-Button"));

    const auto iconButton = [this](const char* icon, const char* name, const Sizes& sizes,
                                   const Sizes& iconSizes, const QString& toolTip) {
        auto* button = new IconButton(QString::fromLatin1(icon), this);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setFixedSizes(sizes);
        button->setIconSizes(iconSizes);
        button->setToolTip(toolTip);
        // The tinted copies are made from the icon at its final size.
        button->setHoverEnabled(Qt::white);
        button->setPressedEnabled(QColor::fromRgba(0xFFF2F2F3));
        button->setFocusColor(Qt::white);
        return button;
    };
    fromInpoint_ =
        iconButton(":/icons/take_from_inpoint.svg", "takeControls-Inpoint-Button", kStartPointSizes,
                   {{Small, {24, 23}}, {Medium, {32, 30}}, {Large, {48, 45}}, {Huge, {64, 60}}},
                   tr("Playhead option: From inpoint"));
    fromCurrent_ =
        iconButton(":/icons/take_from_current.svg", "takeControls-Current-Button", kStartPointSizes,
                   {{Small, {18, 23}}, {Medium, {24, 30}}, {Large, {36, 45}}, {Huge, {48, 60}}},
                   tr("Playhead option: From current position in preview"));
    directCut_ =
        iconButton(":/icons/direct_cut.svg", "takeControls-DirectCut-Button", kTransitionSizes,
                   kTransitionIcons, tr("Take transition type: Direct cut"));
    crossfade_ =
        iconButton(":/icons/crossfade.svg", "takeControls-Crossfade-Button", kTransitionSizes,
                   kTransitionIcons, tr("Take transition type: Crossfade"));
    dip_ = iconButton(":/icons/dip.svg", "takeControls-Dip-Button", kTransitionSizes,
                      kTransitionIcons, tr("Take transition type: Dip to color"));

    duration_ = new DoubleEdit(QStringLiteral("s"), this);
    duration_->setObjectName(QStringLiteral("takeControls-Duration"));
    // The tool tip below repeats these limits in words, so both have to change together.
    duration_->setMin(0.0);
    duration_->setMax(10.0);
    duration_->setToolTip(tr("Take transition duration can be specified from 0.0 to 10.0 "
                             "seconds.\nDuration does not apply to direct cut."));
    duration_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    duration_->setFocusPolicy(Qt::StrongFocus);
    duration_->setFixedSizes(
        {{Small, {60, 18}}, {Medium, {80, 24}}, {Large, {120, 36}}, {Huge, {160, 48}}});

    presetLabel_ = new ZvLabel(tr("PRW on Take:"), this);

    const auto presetButton = [this](const QString& text, const char* name,
                                     const QString& toolTip) {
        auto* button = new PushButton(QString(), text, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setFixedSizes(kPresetSizes);
        button->setToolTip(toolTip);
        return button;
    };
    swap_ = presetButton(tr("Swap"), "takeControls-Swap-Button",
                         tr("Preset toggle: Swap preview and program on take"));
    copy_ = presetButton(tr("Copy"), "takeControls-Copy-Button",
                         tr("Preset toggle: Copy preview to program on take"));

    // An exclusive group unchecks the old button when another is checked, and a click cannot
    // uncheck the current one. Once a choice is made, a group therefore keeps exactly one.
    const auto group = [this](std::initializer_list<std::pair<QAbstractButton*, int>> buttons) {
        auto* buttonGroup = new QButtonGroup(this);
        buttonGroup->setExclusive(true);
        for (const auto& [button, id] : buttons)
            buttonGroup->addButton(button, id);
        return buttonGroup;
    };
    // These ids are both saved and cast back to the enums, while restoreButtonStates() matches
    // them as plain numbers. Changing an enum's values therefore touches the stored settings and
    // the cases there.
    startPointGroup_ = group({{fromInpoint_, static_cast<int>(TakeStartPoint::inpoint)},
                              {fromCurrent_, static_cast<int>(TakeStartPoint::position)}});
    transitionGroup_ = group({{directCut_, static_cast<int>(TransitionType::directCut)},
                              {crossfade_, static_cast<int>(TransitionType::crossfade)},
                              {dip_, static_cast<int>(TransitionType::dipToColor)}});
    presetGroup_ = group({{swap_, 1}, {copy_, 0}});
}

// The order matters: the save must run while player_ still names the old group. Going from no
// player to a first one, the current choices are stored under Playback_default, then those of
// Playback_0 are loaded. With a null player the mapper gets a null object.
void TakeControls::setObject(Object* player, Scene* scene) {
    saveButtonStates();
    scene_ = scene;
    player_ = player;
    mapper_->setObject(scene, player ? player->findChildByName("program", false) : nullptr);
    mapper_->addMapping(QStringLiteral("takeProgress"), take_, "takeProgress");
    restoreButtonStates();
}

QString TakeControls::getConfigGroup() const { return player_ ? kPlayerGroup : kDefaultGroup; }

// checkedId() is -1 when no button is checked. That stands for no start point and must not reach
// the configuration or the cast in startPoint(), so 0 is returned instead.
int TakeControls::checkedStartPoint() const {
    const int id = startPointGroup_->checkedId();
    if (id == kNone) {
        qWarning() << "Unknown Take transition selected";
        return 0;
    }
    return id;
}

// Falls back to 0 in the same way; restoreButtonStates() reads a saved 0 as crossfade.
int TakeControls::checkedTransition() const {
    const int id = transitionGroup_->checkedId();
    if (id == kNone) {
        qWarning() << "Unknown Take transition selected";
        return 0;
    }
    return id;
}

TransitionType TakeControls::transitionType() const {
    return static_cast<TransitionType>(checkedTransition());
}

// A type without a button leaves the selection as it was. setChecked() does not emit
// buttonClicked, so the duration edit is updated by hand here.
void TakeControls::setTransitionType(TransitionType type) {
    if (QAbstractButton* button = transitionGroup_->button(static_cast<int>(type)))
        button->setChecked(true);
    updateDurationEditReadOnlyState();
}

TakeStartPoint TakeControls::startPoint() const {
    return static_cast<TakeStartPoint>(checkedStartPoint());
}

void TakeControls::setStartPoint(TakeStartPoint point) {
    if (QAbstractButton* button = startPointGroup_->button(static_cast<int>(point)))
        button->setChecked(true);
}

double TakeControls::transitionDuration() const { return duration_->value(); }

void TakeControls::setTransitionDuration(double seconds) { duration_->setValue(seconds); }

bool TakeControls::mode() const { return swap_->isChecked(); }

// Checks one of the pair and leaves it to the exclusive group to uncheck the other; unchecking a
// button directly would not select its counterpart.
void TakeControls::setMode(bool swap) { (swap ? swap_ : copy_)->setChecked(true); }

void TakeControls::saveButtonStates() {
    Configuration* configuration = sessionConfiguration();
    if (!configuration)
        return;
    // Each value written is announced; the controls' own buttons stay as they are meanwhile.
    // A value already stored is not written again: every announcement makes all the other
    // players' controls read the choices back, so binding each of many players wrote and
    // read them a number of times that grew with the square of the players.
    saving_ = true;
    configuration->beginGroup(getConfigGroup());
    // The return inside leaves just this lambda, so the endGroup() below is reached even when a
    // value is skipped.
    const auto store = [configuration](ConfigurationOption option, const QVariant& value) {
        if (configuration->hasOption(option)) {
            // The stored value is converted to the type of the new one before comparing. Were it
            // to come back as the text "1.5", it would become the double 1.5 and count as equal. A
            // failed conversion leads to a write.
            QVariant stored = configuration->value(option);
            if (stored.convert(value.metaType()) && stored == value)
                return;
        }
        configuration->setValue(option, value);
    };
    store(TAKE_DURATION, duration_->value());
    store(TAKE_FROM, checkedStartPoint());
    store(TAKE_TRANSITION, checkedTransition());
    store(TAKE_PRESET_TOGGLE, swap_->isChecked());
    configuration->endGroup();
    saving_ = false;
}

// Unlike saving, this sets the buttons from the configuration and so replaces what they show. It
// needs the widgets and groups from createButtons().
void TakeControls::restoreButtonStates() {
    Configuration* configuration = sessionConfiguration();
    if (!configuration)
        return;
    configuration->beginGroup(getConfigGroup());
    // A value that does not convert to a number reads as 0 and selects the inpoint, or crossfade
    // in the switch below. A number outside the cases leaves the checked button alone.
    switch (configuration->value(TAKE_FROM).toInt()) {
    case 1: fromCurrent_->setChecked(true); break;
    case 0: fromInpoint_->setChecked(true); break;
    default: break;
    }
    switch (configuration->value(TAKE_TRANSITION).toInt()) {
    case 2: directCut_->setChecked(true); break;
    case 1: dip_->setChecked(true); break;
    case 0: crossfade_->setChecked(true); break;
    default: break;
    }
    duration_->setValue(configuration->value(TAKE_DURATION).toDouble());
    setMode(configuration->value(TAKE_PRESET_TOGGLE).toBool());
    configuration->endGroup();
    // Checking the buttons above sends no click, so the edit's state is brought in line here: a
    // saved transition of 2 checks direct cut and makes the duration read-only.
    updateDurationEditReadOnlyState();
}

// One save can announce up to four options in a row. The first sets restorePending_ and the rest
// return at once, so a single reread follows. With this as its context, the timer does nothing
// once the controls are gone.
void TakeControls::followSavedChoices() {
    if (restorePending_)
        return;
    restorePending_ = true;
    // Not inside the other controls' save: its group is still open and half written.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the reread, so a change announced during it can queue another one.
        restorePending_ = false;
        restoreButtonStates();
    });
}

// Read-only instead of disabled: the duration stays visible and is kept for the next transition
// that uses it.
void TakeControls::updateDurationEditReadOnlyState() {
    duration_->setReadOnly(directCut_->isChecked());
}

// The three groups share this slot. Start point and preset buttons have no effect on the duration
// edit, but a click in any group saves the whole set of choices.
void TakeControls::handleButtonChanged(QAbstractButton* button) {
    if (button == directCut_ || button == crossfade_ || button == dip_)
        updateDurationEditReadOnlyState();
    saveButtonStates();
}

void TakeControls::handleDurationChanged() { saveButtonStates(); }

// The swap choice comes from the configuration, while start point, transition and duration come
// from the widgets. Without a configuration swap stays true.
void TakeControls::handleTake() {
    bool swap = true;
    if (Configuration* configuration = sessionConfiguration()) {
        configuration->beginGroup(getConfigGroup());
        swap = configuration->value(TAKE_PRESET_TOGGLE).toBool();
        configuration->endGroup();
    }
    auto* command = new TakeCommand();
    const TakeStartPoint start = startPoint();
    const TransitionType transition = transitionType();
    Session* session = Session::instance();
    // The session is tested first, so initTake() is not run without one. player_ may be null here
    // and is passed on as it is; the result of initTake() decides. Until the command is handed
    // over it belongs to this method, which deletes it on failure.
    if (!session || !command->initTake(player_, swap, start, transition, duration_->value())) {
        qWarning() << "Failed to init take command";
        delete command;
        return;
    }
    // The session gets the command here, and this method does not touch the pointer afterwards.
    session->executeCommand(command);
}

} // namespace tessarine
