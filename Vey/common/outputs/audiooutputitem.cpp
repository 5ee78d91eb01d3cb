/*
 * Builds a collapsible section with one device switch for each feed and keeps both in step with
 * the feed models and the session. The constructor creates and lays out the widgets, then
 * subscribes to the connection provider and the configuration. onConnected wires the switches and
 * models and enables the switches; onDisconnected disables and unhooks the switches. A model
 * change reaches a switch through showDevice, and the switch's valueChanged then limits the other
 * switch through followOtherSwitch. A click goes through onSelectionChanged to a command that the
 * session executes. The linked_ flag tells setFeedModels whether to attach new models immediately.
 */
#include "common/outputs/audiooutputitem.h"

#include "common/commands/invokecommands.h"
#include "common/config/configuration.h"
#include "common/models/feedmodel.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/widgets/iconwidget.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/object/scene.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QDebug>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyle>

namespace tessarine {
namespace {

// Column of a feed model holding the feed's audio device.
constexpr int kAudioDeviceColumn = 7;
// Plain ints, because the switches take and return their values as integers and these are compared
// with value().toInt().
constexpr int kXlr = static_cast<int>(AudioPlaybackDevice::xlr);
constexpr int kDante = static_cast<int>(AudioPlaybackDevice::dante);

} // namespace

// Passing two null models makes the main constructor fall back to the session's own.
AudioOutputItem::AudioOutputItem(QWidget* parent) : AudioOutputItem(nullptr, nullptr, parent) {}

// Without a session or a provider the constructor returns early: the widgets exist and are laid
// out, but the switches stay disabled and nothing is subscribed.
AudioOutputItem::AudioOutputItem(QAbstractItemModel* previewFeedModel,
                                 QAbstractItemModel* programFeedModel, QWidget* parent)
    : Collapse(parent), previewFeedModel_(previewFeedModel), programFeedModel_(programFeedModel) {
    // These four widgets must exist before build(), which puts the member pointers into the title
    // and content layouts.
    serverLabel_ = new ZvLabel(this);
    previewSwitch_ = createSwitchSelect();
    programSwitch_ = createSwitchSelect();
    danteEnabledMessage_ = createDanteEnabledMessage();
    build();

    Session* session = Session::instance();
    if (!session) {
        qWarning() << "No session instance";
        return;
    }
    // The session's models are used only when neither was given. With just one given, the other
    // stays null and connectFeedModels skips that feed.
    if (!previewFeedModel_ && !programFeedModel_) {
        previewFeedModel_ = session->previewFeedModel();
        programFeedModel_ = session->programFeedModel();
    }
    ConnectionProvider* provider = session->connectionProvider();
    if (!provider) {
        qWarning() << "No connection provider";
        return;
    }
    connect(provider, &ConnectionProvider::hostAddressChanged, this,
            &AudioOutputItem::onAddressChanged);
    connect(provider, &ConnectionProvider::serverConnected, this, &AudioOutputItem::onConnected);
    connect(provider, &ConnectionProvider::serverDisconnected, this,
            [this](const QString& host) { onDisconnected(host); });
    // Both switches come from the same factory, so separate object names are what tells them apart
    // in lookups and style sheets.
    previewSwitch_->setObjectName(QStringLiteral("previewAudioOutputSwitch"));
    programSwitch_->setObjectName(QStringLiteral("programAudioOutputSwitch"));
    if (Configuration* configuration = session->configuration()) {
        // Applies the stored size directly, so the reminder is styled without waiting for an
        // optionChanged signal.
        onStyleChange(ConfigurationOption::TEXT_SIZE,
                      configuration->value(ConfigurationOption::TEXT_SIZE));
        connect(configuration, &Configuration::optionChanged, this,
                &AudioOutputItem::onStyleChange);
    }
    // A section made after a connection shows its address at once, and starts live while
    // the link is up.
    onAddressChanged();
    // Must come after the models are chosen, because onConnected attaches whatever models are set
    // at that moment.
    if (session->isConnected())
        onConnected();
}

void AudioOutputItem::build() {
    titleLayout()->addWidget(createTitleWidget());
    // Installing the grid on this widget also makes it the parent of the widgets that
    // createContentLayout created without one.
    auto* content = new QWidget(this);
    content->setLayout(createContentLayout());
    contentLayout()->addWidget(content);
    expand();
}

// The switch has no parent here; it gets one when the content grid is installed. It starts
// disabled, so nothing can be chosen until onConnected enables it.
SwitchSelect* AudioOutputItem::createSwitchSelect() const {
    auto* select = new SwitchSelect;
    select->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    select->setEnabled(false);
    select->addItem(tr("Embedded"), static_cast<int>(AudioPlaybackDevice::embedded), QString());
    select->addItem(tr("XLR"), kXlr, QString());
    select->addItem(tr("Dante"), kDante, QString());
    select->addItem(tr("Off"), static_cast<int>(AudioPlaybackDevice::off), QString());
    return select;
}

QFrame* AudioOutputItem::createDanteEnabledMessage() const {
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("danteEnabledMessage"));
    // An explicit hide keeps Qt from showing the frame together with its parent; followOtherSwitch
    // alone decides when it appears.
    frame->hide();
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    // One icon size for each text size, so the icon grows with the reminder's text, from 12 pixels
    // at Small to 27 at Huge.
    auto* icon = new IconWidget(QStringLiteral("info-18.svg"),
                                QMap<FontSize, QSize>{{Small, QSize(12, 12)},
                                                      {Medium, QSize(15, 15)},
                                                      {Large, QSize(21, 21)},
                                                      {Huge, QSize(27, 27)}},
                                frame);
    icon->setObjectName(QStringLiteral("danteEnabledMessageIcon"));
    icon->setColor(QColor(33, 133, 208));
    // Top alignment keeps the icon beside the first line when the text wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* text = new ZvLabel(
        tr("Make sure you have Dante enabled in Lumatrel for at least one NIC."), frame);
    text->setObjectName(QStringLiteral("danteEnabledMessageText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignLeft);
    row->addWidget(text);
    return frame;
}

QWidget* AudioOutputItem::createTitleWidget() const {
    auto* title = new QWidget;
    title->setObjectName(QStringLiteral("titleRow"));
    title->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    // The label was created with the section as its parent; adding it to this layout moves it into
    // the title row. Its text comes from onAddressChanged.
    row->addWidget(serverLabel_);
    row->addWidget(new ZvLabel(QStringLiteral(" - "), title));
    row->addWidget(new ZvLabel(tr("Audio"), title));
    row->addStretch();
    return title;
}

QGridLayout* AudioOutputItem::createContentLayout() const {
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new ZvLabel(tr("Preview output:")), 0, 0);
    grid->addWidget(previewSwitch_, 0, 1, Qt::AlignLeft);
    // An empty widget fills columns 2 and 3, so that the reminder in row 2 can span four columns,
    // wider than the label and switch.
    grid->addWidget(new QWidget, 0, 2, 1, 2);
    grid->addWidget(new ZvLabel(tr("Program output:")), 1, 0);
    grid->addWidget(programSwitch_, 1, 1, Qt::AlignLeft);
    grid->addWidget(new QWidget, 1, 2, 1, 2);
    grid->addWidget(danteEnabledMessage_, 2, 0, 1, 4);
    return grid;
}

void AudioOutputItem::setFeedModels(QAbstractItemModel* previewFeedModel,
                                    QAbstractItemModel* programFeedModel) {
    // Old models are detached first, otherwise their updates would still reach the switches. The
    // pointers are QPointers, so a model destroyed in the meantime reads as null and is skipped.
    for (QAbstractItemModel* old : {previewFeedModel_.data(), programFeedModel_.data()})
        if (old)
            disconnect(old, nullptr, this, nullptr);
    previewFeedModel_ = previewFeedModel;
    programFeedModel_ = programFeedModel;
    // While there is no connection the models are only stored; the next onConnected attaches them.
    if (linked_)
        connectFeedModels();
}

void AudioOutputItem::onAddressChanged() const {
    Session* session = Session::instance();
    if (!session || !session->connectionProvider())
        return;
    // Reads the address from the provider instead of taking it as an argument, so the constructor
    // can call this slot too.
    serverLabel_->setText(session->connectionProvider()->hostAddress());
}

void AudioOutputItem::connectFeedModels() {
    // Unique connections: a repeated serverConnected must not double every update.
    if (previewFeedModel_) {
        // Qt detects duplicates only for member function slots, not for lambdas, which is why each
        // feed has a named slot. These connections outlast a disconnection, so a reconnect does
        // meet them again.
        connect(previewFeedModel_, &QAbstractItemModel::dataChanged, this,
                &AudioOutputItem::onPreviewDataChanged, Qt::UniqueConnection);
        // Shows the current device at once, as dataChanged reports only later changes.
        showDevice(previewSwitch_, previewFeedModel_);
    }
    if (programFeedModel_) {
        connect(programFeedModel_, &QAbstractItemModel::dataChanged, this,
                &AudioOutputItem::onProgramDataChanged, Qt::UniqueConnection);
        showDevice(programSwitch_, programFeedModel_);
    }
}

void AudioOutputItem::onConnected() {
    linked_ = true;
    // The connections below use lambdas, which cannot be made unique. Dropping the old ones first
    // keeps a repeated serverConnected from sending each click twice.
    disconnect(previewSwitch_, nullptr, this, nullptr);
    disconnect(programSwitch_, nullptr, this, nullptr);
    connect(previewSwitch_, &SwitchSelect::clicked, this,
            [this] { onSelectionChanged(FeedType::preview); });
    connect(programSwitch_, &SwitchSelect::clicked, this,
            [this] { onSelectionChanged(FeedType::program); });
    // Connected before connectFeedModels, so that a valueChanged raised while the models' devices
    // are first shown already updates the other switch.
    connect(previewSwitch_, &SwitchSelect::valueChanged, this,
            [this](const QVariant& value) { followOtherSwitch(programSwitch_, value); });
    connect(programSwitch_, &SwitchSelect::valueChanged, this,
            [this](const QVariant& value) { followOtherSwitch(previewSwitch_, value); });
    connectFeedModels();
    previewSwitch_->setEnabled(true);
    programSwitch_->setEnabled(true);
}

// Only the switches' signals are dropped; the model connections stay, so model updates can still
// set the disabled switches. The method is const, hence the mutable linked_.
void AudioOutputItem::onDisconnected(const QString&) const {
    previewSwitch_->setEnabled(false);
    programSwitch_->setEnabled(false);
    disconnect(previewSwitch_, nullptr, this, nullptr);
    disconnect(programSwitch_, nullptr, this, nullptr);
    linked_ = false;
}

// XLR and Dante are single outputs: the one a feed takes is not offered to the other. The
// reminder stays while either feed uses Dante.
void AudioOutputItem::followOtherSwitch(SwitchSelect* other, const QVariant& value) {
    // Both buttons are set on every call, so a move from XLR to Dante frees XLR and blocks Dante
    // in one pass. Embedded or Off leaves both enabled.
    const int device = value.toInt();
    other->enableButton(kXlr, device != kXlr);
    other->enableButton(kDante, device != kDante);
    // Looks at both switches instead of the new value alone: when one feed leaves Dante, the
    // other's choice still counts.
    danteEnabledMessage_->setVisible(previewSwitch_->value().toInt() == kDante ||
                                     programSwitch_->value().toInt() == kDante);
}

void AudioOutputItem::showDevice(SwitchSelect* target, QAbstractItemModel* model) {
    // The device is read from row 0. An invalid variant, such as an empty model gives, leaves the
    // switch at its last value.
    const QVariant device = model->index(0, kAudioDeviceColumn).data();
    if (device.isValid())
        target->setValue(device.toInt());
}

void AudioOutputItem::onPreviewDataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                           const QList<int>&) {
    // The row is not tested, since showDevice reads row 0 again whichever row changed. The pointer
    // is checked because the model is not owned.
    if (topLeft.column() == kAudioDeviceColumn && previewFeedModel_)
        showDevice(previewSwitch_, previewFeedModel_);
}

void AudioOutputItem::onProgramDataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                           const QList<int>&) {
    if (topLeft.column() == kAudioDeviceColumn && programFeedModel_)
        showDevice(programSwitch_, programFeedModel_);
}

void AudioOutputItem::onSelectionChanged(FeedType feed) {
    Session* session = Session::instance();
    Scene* scene = session ? session->getScene() : nullptr;
    // A missing session, scene or object all end up as a null object, so the single failure branch
    // below handles each case.
    Object* object =
        scene ? scene->findObject(std::string("/device/players/0/") + toStr(feed)) : nullptr;
    const SwitchSelect* select = feed == FeedType::program ? programSwitch_ : previewSwitch_;
    const auto device = static_cast<AudioPlaybackDevice>(select->value().toInt());
    auto* command = new SelectAudioDeviceCommand;
    // The null test comes first, so initialize never receives a null object. On failure the
    // command was not handed over and must be deleted here.
    if (!object || !command->initialize(object, toStr(device))) {
        qWarning() << "Failed to init command";
        delete command;
        return;
    }
    // The session cannot be null here, because an object is found only through its scene.
    session->executeCommand(command);
}

void AudioOutputItem::onStyleChange(ConfigurationOption option, const QVariant& value) {
    if (option != ConfigurationOption::TEXT_SIZE)
        return;
    static const char* const names[] = {"small", "medium", "large", "huge"};
    const int size = fontSizeFromVariant(value);
    // Guards the array index below. The names must stay in the order of the text sizes, from Small
    // to Huge.
    if (size < Small || size > Huge)
        return;
    danteEnabledMessage_->setProperty("container", QString::fromLatin1(names[size]));
    // Qt does not re-evaluate style sheet rules when a dynamic property changes; unpolishing and
    // polishing again makes the new "container" value take effect.
    danteEnabledMessage_->style()->unpolish(danteEnabledMessage_);
    danteEnabledMessage_->style()->polish(danteEnabledMessage_);
}

SwitchSelect* AudioOutputItem::previewSwitch() const { return previewSwitch_; }
SwitchSelect* AudioOutputItem::programSwitch() const { return programSwitch_; }
QFrame* AudioOutputItem::danteEnabledMessage() const { return danteEnabledMessage_; }
ZvLabel* AudioOutputItem::serverLabel() const { return serverLabel_; }

} // namespace tessarine
