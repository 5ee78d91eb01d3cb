/*
 * Builds the panel of one feed and keeps its strips in step with that feed. Data arrives by two
 * paths: the source's model reports cell changes to onPlaybackDataChanged(), and the scene
 * object's properties go through the properties mapper. What the media is, a still image or not
 * and infinite or timed, is looked up through the feed wrapper, and refreshPlaybackControls()
 * turns it into what is shown and enabled. While the server link is down the panel shows an empty
 * feed, and showFeed() replays the model when it returns. Edits and drops leave through the model,
 * commands and the playlist editor.
 */
#include "common/player/feedwidget.h"

#include "common/commands/scenesetcommands.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/models/feedmodel.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/objectmodelmapper.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/models/propertiesmapper.h"
#include "common/player/durationeditwidget.h"
#include "common/player/endactionwidget.h"
#include "common/player/endpointtimecodes.h"
#include "common/player/feedwidgetfooter.h"
#include "common/player/feedwidgetheader.h"
#include "common/player/feedwidgetsource.h"
#include "common/player/playbackcontrols.h"
#include "common/player/playbackpreview.h"
#include "common/player/playbacktimecodes.h"
#include "common/player/serverlinkstate.h"
#include "common/player/timecodedisplay.h"
#include "common/session/guifeed.h"
#include "common/session/session.h"
#include "common/session/signalrelay.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/fixedpushbuttons.h"
#include "common/widgets/seekslider.h"
#include "common/widgets/textsize.h"
#include "common/widgets/volumecontrolpopup.h"
#include "util/mediautils.h"

#include "glimvane/core/path.h"
#include "glimvane/core/variant.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_type.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/playbackenums.h"
// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_service.h"

#include <QtCore/QDebug>
#include <QtCore/QEvent>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <mutex>

namespace tessarine {

namespace {

// Used for the outer and the inner margins alike; wholeRowsWidth() counts on both being this wide.
constexpr int kFeedMargin = 6;
const QColor kProgramMarkerColor(0xD3, 0x19, 0x1D);

QVariant feedCell(const FeedModel* model, int column) {
    return model ? model->data(model->index(0, column), Qt::DisplayRole) : QVariant();
}

} // namespace

// Makes the strips, wires them, then binds the source. Binding comes last because it fills the
// strips at once and asks the server link, so all of them must exist. In a mode other than Preview
// and Program no source is bound, and feedModel() and feed() return null.
FeedWidget::FeedWidget(PlaybackViewMode mode, QWidget* parent) : ZvFrame(parent), mode_(mode) {
    const bool preview = mode == PlaybackViewMode::Preview;
    const bool program = mode == PlaybackViewMode::Program;
    const QString prefix = preview ? QStringLiteral("preview") : QStringLiteral("program");
    // The style's hooks, given before any part is made, so that each part is styled once, by
    // them: given after, they restyled the panel and every part styled so far, twice (a sixth
    // of the panel's making).
    if (preview || program) {
        setProperty("mode", prefix);
        setProperty("hasfocus", QStringLiteral("false"));
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kFeedMargin, kFeedMargin, kFeedMargin, kFeedMargin);
    outer->setSpacing(kFeedMargin);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    setFocusPolicy(Qt::StrongFocus);
    // Installed before any part is made. A part made with this panel as parent announces itself
    // when its QWidget base is ready, before it makes its own inner widgets, so the filter spreads
    // down to those too.
    installEventFilter(this);

    header_ = new FeedWidgetHeader(mode, this);
    preview_ = new PlaybackPreview(this);
    timecodes_ = new PlaybackTimecodes(this);
    endpoints_ = new EndpointTimecodes(this);
    // Reparented by the layout; its inner widgets stay outside the focus filter.
    durationEdit_ = new DurationEditWidget();
    // Only operator edits arrive here. The durations that refreshPlaybackControls() shows must not
    // be sent back as requests.
    connect(durationEdit_, &DurationEditWidget::durationEdited, this,
            &FeedWidget::handleDurationChanged);
    controls_ = new PlaybackControls(mode, this);
    footer_ = new FeedWidgetFooter(mode, this);
    seekSlider_ = new SeekSlider(this);

    if (preview || program) {
        seekSlider_->setInpointOutpointEnabled(preview);
        if (program)
            seekSlider_->setMarkerColor(kProgramMarkerColor);
        const QString name = prefix + QLatin1String("-FeedWidget");
        seekSlider_->setObjectNames(name + QLatin1String("-SeekSlider"));
        preview_->setObjectName(name + QLatin1String("-PreviewWidget"));
        timecodes_->setObjectNames(name + QLatin1String("-PlaybackTimecodes"));
        endpoints_->setObjectNames(name + QLatin1String("-EndpointTimecodes"));
        footer_->setObjectNames(name + QLatin1String("-Footer"));
        durationEdit_->setObjectNames(name + QLatin1String("-DurationEdit"));
    }

    // The transport's set buttons go to the slider, and the slider's inpointSet and outpointSet
    // come back to this panel, which writes them to the model. Seeking runs the other way, from
    // the slider to the transport.
    connect(controls_, &PlaybackControls::setInpoint, seekSlider_,
            &SeekSlider::handleInpointSetting);
    connect(controls_, &PlaybackControls::setOutpoint, seekSlider_,
            &SeekSlider::handleOutpointSetting);
    connect(seekSlider_, &SeekSlider::seekPosition, controls_,
            &PlaybackControls::handleSeekPosition);
    connect(seekSlider_, &SeekSlider::seekStarting, controls_,
            &PlaybackControls::handleSeekStarting);
    connect(seekSlider_, &SeekSlider::seekEnding, controls_, &PlaybackControls::handleSeekEnding);
    connect(seekSlider_, &SeekSlider::inpointSet, this, &FeedWidget::handleInpointSet);
    connect(seekSlider_, &SeekSlider::outpointSet, this, &FeedWidget::handleOutpointSet);
    connect(preview_, &PlaybackPreview::dragAndDropEntry, this, &FeedWidget::handleDragAndDrop);

    // The side margins are not fixed: resizeEvent() takes them away when the panel is narrow. The
    // bottom margin is 0 because the outer layout's spacing already parts these rows from the
    // footer.
    auto* inner = rows_ = new QVBoxLayout();
    inner->setContentsMargins(kFeedMargin, kFeedMargin, kFeedMargin, 0);
    for (QWidget* strip : {static_cast<QWidget*>(header_), static_cast<QWidget*>(preview_),
                          static_cast<QWidget*>(timecodes_), static_cast<QWidget*>(seekSlider_),
                          static_cast<QWidget*>(durationEdit_), static_cast<QWidget*>(endpoints_),
                          static_cast<QWidget*>(controls_)})
        inner->addWidget(strip);
    outer->addLayout(inner);
    outer->addWidget(footer_);

    propertiesMapper_ = new PropertiesMapper(this);
    link_ = new ServerLinkState(this);
    connect(link_, &ServerLinkState::linkedChanged, this, &FeedWidget::onServerLinkChanged);
    // linkedChanged reports changes only, so the state at the start has to be applied by hand.
    enableLinkedControls(link_->isLinked());
    if (Session* session = Session::instance()) {
        if (PlaylistLibraryModel* playlists = session->playlistLibraryModel())
            connect(playlists, &QAbstractItemModel::modelReset, this,
                    &FeedWidget::handlePlaylistReset);
        if (MediaDataAggregator* aggregator = session->mediaDataAggregator())
            connect(aggregator, &MediaDataAggregator::metadataChanged, this,
                    &FeedWidget::handleMetadataChanged);
        mediaLibraryProvider_ = session->mediaLibraryProvider();
    }

    if (preview || program)
        bindSource(std::make_unique<FeedWidgetSource>(mode));
}

FeedWidget::~FeedWidget() {
    // The mappers let go of their targets before the children go.
    modelMapper_.reset();
    delete propertiesMapper_;
    propertiesMapper_ = nullptr;
}

FeedModel* FeedWidget::feedModel() const { return source_ ? source_->model() : nullptr; }

GUIFeed* FeedWidget::feed() const { return source_ ? source_->feed() : nullptr; }

// Takes over the source, which must not be null, though its model and its feed may be. The old
// model and feed are disconnected from this panel first; otherwise a change there would still
// write into strips that now show another feed.
void FeedWidget::bindSource(std::unique_ptr<FeedWidgetSource> source) {
    if (source_) {
        if (FeedModel* old = source_->model())
            disconnect(old, nullptr, this, nullptr);
        if (GUIFeed* old = source_->feed())
            disconnect(old, nullptr, this, nullptr);
    }
    // The mapper works on the old model, so it goes while that model's source is still held.
    modelMapper_.reset();
    // The old source goes only after the new one is followed, so that the session's wrapper is
    // never let go of while it is shown.
    std::swap(source_, source);
    // After the swap the parameter holds the old source, which is released when this function
    // returns.
    FeedModel* model = source_->model();
    GUIFeed* wrapper = source_->feed();
    if (model) {
        connect(model, &QAbstractItemModel::dataChanged, this, &FeedWidget::onPlaybackDataChanged);
        modelMapper_ = std::make_unique<ObjectModelMapper>(model);
        modelMapper_->addMapping(footer_->endAction(), QStringLiteral("endAction"),
                                 FeedModel::EndActionColumn);
        modelMapper_->addMapping(footer_->endAction(), QStringLiteral("endActionMode"),
                                 FeedModel::EndActionModeColumn);
        modelMapper_->toFirst();
    }
    if (wrapper) {
        connect(wrapper, &GUIFeed::stateChanged, this, &FeedWidget::handleStateChanged);
        connect(wrapper, &GUIFeed::mediaChanged, this, &FeedWidget::handleMediaChanged);
    }
    // A panel made or bound while its feed plays shows that media at once, not at its next
    // change.
    if (isServerLinked())
        showFeed();
    else
        showNoFeed();
}

// Before the link object is made the panel counts as linked.
bool FeedWidget::isServerLinked() const { return !link_ || link_->isLinked(); }

// Replays the model's cells as if each had just changed. The playlist, entry and slot columns are
// left out because a change there only refreshes the controls, which the last call does anyway.
void FeedWidget::showFeed() {
    // The media address first: it resets the end points from the columns after it.
    if (FeedModel* model = feedModel()) {
        for (int column :
             {FeedModel::MediaColumn, FeedModel::DurationColumn, FeedModel::InpointColumn,
              FeedModel::OutpointColumn, FeedModel::MediaPositionColumn, FeedModel::FpsColumn}) {
            const QModelIndex cell = model->index(0, column);
            onPlaybackDataChanged(cell, cell, {});
        }
    }
    handleMediaChanged();
    refreshPlaybackControls();
}

// Empties the strips without touching the model. The address is cleared first because
// showMediaName() passes it on to the header. The preview stays suspended until
// onServerLinkChanged() resumes it.
void FeedWidget::showNoFeed() {
    mediaAddress_.clear();
    setHasValidMedia(false);
    showMediaName(QString());
    header_->duration()->setTime(0);
    timecodes_->setPosition(0);
    timecodes_->setOutpoint(0);
    endpoints_->inpoint()->setTime(0);
    endpoints_->outpoint()->setTime(0);
    seekSlider_->setDuration(0);
    seekSlider_->setPosition(0);
    resetEndPoints();
    controls_->clearState();
    preview_->setSuspended(true);
    refreshPlaybackControls();
}

// Covers only what depends on the link alone. The transport and the slider also need valid media,
// so setHasValidMedia() switches those.
void FeedWidget::enableLinkedControls(bool linked) {
    footer_->setEnabled(linked);
    if (MuteButton* mute = header_->muteButton())
        mute->setEnabled(linked);
}

void FeedWidget::onServerLinkChanged(bool linked) {
    enableLinkedControls(linked);
    if (!linked) {
        showNoFeed();
        return;
    }
    preview_->setSuspended(false);
    showFeed();
    // The transport shows the feed's state again; the mapper shows only its changes.
    if (GUIFeed* wrapper = feed())
        controls_->setState(QString::fromLatin1(toStr(wrapper->state())));
}

// Points the panel at a feed object of a scene: the mute button, the mapped properties, the
// transport and the preview, and then the source that matches the object's player. Without a scene
// or an object the path stays empty. The mute handler keeps the scene as a plain pointer, so the
// scene must outlive that connection, which lasts until the next call or the end of the panel.
void FeedWidget::setObject(Object* feedObject, Scene* scene) {
    Path path;
    if (scene && feedObject)
        scene->pathOf(feedObject, path);
    MuteButton* mute = header_->muteButton();
    if (mute) {
        // Ahead of the mapper, so that the operator's toggle is seen before the mapper writes
        // it: it then goes out once, as an undoable command. A value the feed already holds is
        // the server's own change being shown, which is not sent back.
        disconnect(mute, &MuteButton::muteStateChanged, this, nullptr);
        const std::string mutedPath = path.toString() + "/properties/muted";
        connect(mute, &MuteButton::muteStateChanged, this,
                [mute, path, mutedPath, scene](bool muted) {
                    // The signal may come ahead of the button's own check, so the two are brought
                    // together first.
                    if (mute->isChecked() != muted)
                        mute->setChecked(muted);
                    Variant held;
                    // Example: the feed holds muted = true and the mapper shows it, so the signal
                    // carries true and nothing is sent. If the operator then unmutes, false
                    // differs from the held true and a command goes out.
                    if (scene && scene->getProperty(mutedPath, held) &&
                        held.type() == VariantType::Bool && held.asBool() == muted)
                        return;
                    auto* command = new MuteCommand();
                    command->init(path, muted);
                    // The session takes the command; without a session it is deleted here.
                    if (Session* session = Session::instance())
                        session->executeCommand(command);
                    else
                        delete command;
                });
    }
    // The object is set before the mappings, which name properties of that object.
    propertiesMapper_->setObject(scene, feedObject);
    propertiesMapper_->addMapping(QStringLiteral("state"), controls_, "state");
    propertiesMapper_->addMapping(QStringLiteral("volume"), footer_->volumeControlPopup(),
                                  "volume");
    if (mute)
        propertiesMapper_->addMapping(QStringLiteral("muted"), mute, "muted");
    propertiesMapper_->addMapping(QStringLiteral("resourceConstrained"), this,
                                  "isResourceConstrained");
    controls_->setObject(feedObject);
    preview_->setSource(path.toString(), 0);

    // Each player's panel reads that player's feed; the first player's is the session's.
    const int player = FeedWidgetSource::playerIndexOf(scene, feedObject);
    const bool preview = mode_ == PlaybackViewMode::Preview;
    if (!preview && mode_ != PlaybackViewMode::Program)
        return;
    // Kept for the drop handlers, which pass it on as the player to play on.
    playerIndex_ = player;
    if (player == 0) {
        // The constructor has normally bound the session's source already, and rebinding it would
        // only rebuild the mapper and replay the cells. For another player a new source is made on
        // every call, since the object may be a different one.
        if (!source_ || !source_->isSessions())
            bindSource(std::make_unique<FeedWidgetSource>(mode_));
    } else {
        bindSource(std::make_unique<FeedWidgetSource>(scene, feedObject));
    }
}

// Adds up the strips' heights. The duration editor is left out: it is shown only for a still
// image, exactly when the end points are hidden, so the two do not need room at the same time.
QSize FeedWidget::sizeHint() const {
    int height = 0;
    for (const QWidget* strip :
         {static_cast<const QWidget*>(header_), static_cast<const QWidget*>(preview_),
          static_cast<const QWidget*>(timecodes_), static_cast<const QWidget*>(seekSlider_),
          static_cast<const QWidget*>(endpoints_), static_cast<const QWidget*>(controls_),
          static_cast<const QWidget*>(footer_)})
        height += strip->sizeHint().height();
    // As wide as the strips need: the size policy makes the hint the panel's least width, and
    // two players' panels must fit side by side beside the library.
    return {minimumSizeHint().width(), height + 36};
}

// The panel width from which no row has to fold or shorten.
int FeedWidget::wholeRowsWidth() const {
    // The footer lies in the outer margins only, the other strips in the inner ones as well;
    // counted with the inner side margins whether a narrow feed has them now or not.
    const int outer = 2 * frameWidth() + 2 * kFeedMargin;
    const int inner = outer + 2 * kFeedMargin;
    const QMargins now = rows_->contentsMargins();
    // The minimum hint contains the side margins of the moment, so they are exchanged for the full
    // ones. If it is 300 with margins of 6, the sum is 300 + 12 - 12 = 300; with the margins at 0
    // the hint is 288 and the sum is 288 + 12 = 300 again. A result that moved with the margins
    // could make resizeEvent() switch them back and forth.
    const int least = minimumSizeHint().width() + 2 * kFeedMargin - now.left() - now.right();
    return std::max({least, controls_->oneRowWidth() + inner,
                     timecodes_->wholeDigitsWidth() + inner, footer_->oneRowWidth() + outer});
}

void FeedWidget::resizeEvent(QResizeEvent* event) {
    ZvFrame::resizeEvent(event);
    // The room a narrow feed's rows most lack is across: the transport then keeps one row more
    // often, and the feed stays lower.
    const int side = width() < wholeRowsWidth() ? 0 : kFeedMargin;
    // Set only on a real change, because new margins make the layout run again.
    if (rows_->contentsMargins().left() != side)
        rows_->setContentsMargins(side, kFeedMargin, side, 0);
}

// Keeps the focus look of the whole panel by watching the panel and the widgets below it.
bool FeedWidget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (QObject* child = static_cast<QChildEvent*>(event)->child())
            child->installEventFilter(this);
        break;
    case QEvent::ChildRemoved:
        if (QObject* child = static_cast<QChildEvent*>(event)->child())
            child->removeEventFilter(this);
        break;
    case QEvent::FocusIn:
        // Cleared rather than "true": the style sheet selects the unfocused look.
        setFocusProperty(QVariant());
        // Returning true ends the event here: a watched widget does not get its own focusInEvent()
        // or focusOutEvent(). A part that needs them must stay outside the filter, as the inner
        // widgets of the duration editor do.
        return true;
    case QEvent::FocusOut: setFocusProperty(QStringLiteral("false")); return true;
    default: break;
    }
    return ZvFrame::eventFilter(watched, event);
}

void FeedWidget::setFocusProperty(const QVariant& value) {
    // Qt does not evaluate style sheet selectors again when a dynamic property changes, hence the
    // repolish.
    setPropertyAndRepolish(this, "hasfocus", value);
}

// Only a Preview panel takes this; on others the flag keeps its first value. The preview strip is
// told even when the flag is unchanged, while the signal goes out only on a change.
void FeedWidget::setIsResourceConstrained(bool constrained) {
    if (mode_ != PlaybackViewMode::Preview)
        return;
    if (constrained != isResourceConstrained_) {
        isResourceConstrained_ = constrained;
        Q_EMIT isResourceConstrainedChanged();
    }
    preview_->setResourceConstrained(constrained);
}

// hasValidMedia_ records the media alone, without the link, because handlePlaylistReset() checks
// the two separately.
void FeedWidget::setHasValidMedia(bool valid) {
    controls_->setEnabled(valid && isServerLinked());
    seekSlider_->setEnabled(valid && isServerLinked());
    hasValidMedia_ = valid;
}

// Shows one changed cell. Only the top left index is read, which is why showFeed() calls this cell
// by cell. An invalid value leaves the strip as it was.
void FeedWidget::onPlaybackDataChanged(const QModelIndex& topLeft, const QModelIndex&,
                                       const QList<int>&) {
    FeedModel* model = feedModel();
    // Without a server the replica keeps the last feed (and the library empties under it):
    // nothing of it is shown until the link is back.
    if (!model || !isServerLinked())
        return;
    const QVariant value = model->data(topLeft, Qt::DisplayRole);
    if (!value.isValid())
        return;
    switch (topLeft.column()) {
    case FeedModel::MediaColumn:
        // Stored first: updateMediaAddress() and showMediaName() work from the member, not from an
        // argument.
        mediaAddress_ = value.toString();
        updateMediaAddress();
        header_->duration()->setTime(feedCell(model, FeedModel::DurationColumn).toDouble());
        resetEndPoints();
        refreshPlaybackControls();
        break;
    case FeedModel::InpointColumn:
        endpoints_->inpoint()->setTime(value.toDouble());
        seekSlider_->setInpoint(value.toDouble());
        break;
    case FeedModel::OutpointColumn:
        endpoints_->outpoint()->setTime(value.toDouble());
        timecodes_->setOutpoint(value.toDouble());
        seekSlider_->setOutpoint(value.toDouble());
        break;
    // The slider gets its new length first and the in and out points after it, read again from the
    // model.
    case FeedModel::DurationColumn:
        header_->duration()->setTime(value.toDouble());
        seekSlider_->setDuration(value.toDouble());
        resetEndPoints();
        refreshPlaybackControls();
        break;
    // These columns have no display of their own, but a change can mean another slot, and with it
    // another media type or duration.
    case FeedModel::PlaylistColumn:
    case FeedModel::EntryColumn:
    case FeedModel::SlotColumn: refreshPlaybackControls(); break;
    case FeedModel::MediaPositionColumn:
        timecodes_->setPosition(value.toDouble());
        seekSlider_->setPosition(value.toDouble());
        break;
    case FeedModel::FpsColumn:
        header_->duration()->setFps(value.toDouble());
        timecodes_->setFps(value.toDouble());
        endpoints_->inpoint()->setFps(value.toDouble());
        endpoints_->outpoint()->setFps(value.toDouble());
        break;
    default: break;
    }
}

// Sets the slider's points only; the timecode displays below it follow their own columns. Without
// a model both points become 0.
void FeedWidget::resetEndPoints() const {
    const FeedModel* model = feedModel();
    seekSlider_->setOutpoint(feedCell(model, FeedModel::OutpointColumn).toDouble());
    seekSlider_->setInpoint(feedCell(model, FeedModel::InpointColumn).toDouble());
}

// Shows the name together with the current mediaAddress_, so that member has to be up to date
// before the call.
void FeedWidget::showMediaName(const QString& name) {
    header_->setMediaAddress(mediaAddress_);
    header_->setMediaName(name);
}

// Announces the playlist the media belongs to, then finds the media's name in the library and
// decides whether the transport may be used. It must leave through setHasValidMedia() and
// showMediaName() on every path, or the header would keep the state of the media before.
void FeedWidget::updateMediaAddress() {
    int playlist = -1;
    if (media::MediaUtils::isEntryAddress(mediaAddress_)) {
        const media::PlaylistEntryAddress entry =
            media::MediaUtils::parseEntryAddress(mediaAddress_);
        // An entry of playlist 2 with major 1 and minor 0 announces 2. A plain slot, or an entry
        // address with a part out of range, announces -1.
        if (entry.playlist >= 1 && entry.entry.major >= 0 && entry.entry.minor >= 0)
            playlist = entry.playlist;
    }
    Q_EMIT mediaAddressPlaylist(playlist);

    // Whatever the feed plays that cannot be named is shown as unnamed, never under the name of
    // the media shown before it; only an empty feed shows no name at all.
    const QString unnamed = tr("Unnamed media");
    if (!media::MediaUtils::isMediaUrl(mediaAddress_)) {
        setHasValidMedia(false);
        showMediaName(mediaAddress_.isEmpty() ? QString() : unnamed);
        return;
    }
    // The warning says where the lookup stopped; the controls go off.
    const auto unnamedBecause = [this, &unnamed](const QString& why) {
        qWarning().noquote() << why;
        setHasValidMedia(false);
        showMediaName(unnamed);
    };
    Session* session = Session::instance();
    MediaLibraryModel* library = session ? session->mediaLibraryModel() : nullptr;
    // Without a session or a library the index is invalid, which takes the same way out as an
    // address the library does not know.
    const QModelIndex slot =
        library ? library->getSlotIndexFromMediaAddress(mediaAddress_) : QModelIndex();
    if (!slot.isValid())
        return unnamedBecause(QStringLiteral("Invalid model index, Failed to acquire media name"));
    const QVariant number = library->data(slot, Qt::DisplayRole);
    if (!number.isValid())
        return unnamedBecause(QStringLiteral("Invalid slot number, cannot use: ") +
                              number.toString());
    // The name is read from column 4 of the slot's row, so this number has to follow the library
    // model's column order.
    const QModelIndex nameIndex = slot.siblingAtColumn(4);
    if (!nameIndex.isValid())
        return unnamedBecause(QStringLiteral("Invalid model name, Failed to acquire media name"));
    const QVariant name = library->data(nameIndex, Qt::DisplayRole);
    if (!name.isValid())
        return unnamedBecause(QStringLiteral("Invalid name, cannot use: ") + name.toString());
    setHasValidMedia(true);
    const QString text = name.toString();
    // A slot found with an empty name is still playable: it shows as unnamed, but the controls
    // stay on.
    showMediaName(text.isEmpty() ? unnamed : text);
}

// Works out the whole look anew from the current media, so it can be called after any change and
// in any order. Without a slot the media counts as timed with 0 seconds, and without metadata as
// not a still image.
void FeedWidget::refreshPlaybackControls() const {
    const std::shared_ptr<MediaMetadata> metadata = getMediaMetadata();
    const bool stillImage = metadata && metadata->type == MediaType::imageFile;
    GUIFeed* wrapper = feed();
    const std::shared_ptr<GuiMediaSlot> slot = wrapper && mediaLibraryProvider_
                                                   ? mediaLibraryProvider_->slot(wrapper->mediaId())
                                                   : nullptr;
    const bool infinite = slot && slot->getDurationType() == MediaDurationType::infinite;
    const double seconds = slot ? slot->getDuration() : 0.0;

    // Example, a still image of 10 s on Preview: the end points are hidden, the remaining time is
    // shown, seeking is off, and the editor is visible and enabled with Manual and 10. Were it
    // infinite, the remaining time would be hidden as well, the playhead fixed and the end action
    // off.
    header_->setHasInfiniteDuration(infinite);
    endpoints_->setVisible(!stillImage);
    timecodes_->setRemainingTimeVisible(!infinite);
    // The widget's own state, so that coming back the buttons follow the feed's end action
    // mode again (its setEnabled(bool) would turn every button on, next and go-to included).
    footer_->endAction()->QWidget::setEnabled(!infinite);
    controls_->setSeekButtonsEnabled(!stillImage);
    seekSlider_->setSeekBarEnabled(!stillImage);
    // On air the in and out points are only shown: they are set on the preview feed.
    seekSlider_->setInpointOutpointEnabled(!stillImage && mode_ == PlaybackViewMode::Preview);
    seekSlider_->setInpointOutpointHidden(infinite);
    seekSlider_->setPlayheadFixed(infinite);

    durationEdit_->setVisible(stillImage);
    durationEdit_->setEnabled(mode_ == PlaybackViewMode::Preview && isServerLinked());
    // Setting the type from here makes no durationEdited(), since that needs a button release, so
    // showing the server's value does not send it back.
    durationEdit_->setDurationType(infinite ? DurationTypeWidget::Infinite
                                            : DurationTypeWidget::Manual);
    durationEdit_->setDurationSeconds(seconds);
}

// Passes the new media's metadata through handleMetadataChanged(), just as if the aggregator had
// reported it. If the slot is not known yet, nothing is refreshed here.
void FeedWidget::handleMediaChanged() const {
    GUIFeed* wrapper = feed();
    Session* session = Session::instance();
    if (!wrapper || !mediaLibraryProvider_ || !session || !session->mediaDataAggregator())
        return;
    const std::shared_ptr<GuiMediaSlot> slot = mediaLibraryProvider_->slot(wrapper->mediaId());
    if (!slot)
        return;
    handleMetadataChanged(slot->getUrl(), session->mediaDataAggregator()->metadata(slot->getUrl()));
}

// The aggregator reports on media this feed may not be playing, so the address is compared with
// that of the played slot. The metadata passed in is only logged; refreshPlaybackControls()
// fetches it again, and null means it was cleared.
void FeedWidget::handleMetadataChanged(QUrl mediaUrl,
                                       std::shared_ptr<MediaMetadata> metadata) const {
    GUIFeed* wrapper = feed();
    if (!wrapper || !mediaLibraryProvider_)
        return;
    const std::shared_ptr<GuiMediaSlot> slot = mediaLibraryProvider_->slot(wrapper->mediaId());
    if (!slot || slot->getUrl() != mediaUrl)
        return;
    if (metadata)
        qDebug() << "Media" << wrapper->media()
                 << "metadata changed. Media type:" << toStr(metadata->type);
    else
        qDebug() << "Media" << wrapper->media() << "metadata cleared";
    refreshPlaybackControls();
}

// Only the preview strip is told here. The transport gets the state through the properties mapper
// set up in setObject().
void FeedWidget::handleStateChanged() const {
    if (GUIFeed* wrapper = feed())
        preview_->setPlayState(wrapper->state());
}

// Media that could not be named gets another try once the playlists are loaded again. Media
// already valid is left alone, and so is the empty feed shown without a server.
void FeedWidget::handlePlaylistReset() {
    if (!hasValidMedia_ && isServerLinked())
        updateMediaAddress();
}

// Writes to the model and leaves the displays alone; they change when the model reports the cell
// to onPlaybackDataChanged().
void FeedWidget::handleInpointSet(double timecode) const {
    if (FeedModel* model = feedModel())
        model->setData(model->index(0, FeedModel::InpointColumn), timecode, Qt::EditRole);
}

void FeedWidget::handleOutpointSet(double timecode) const {
    if (FeedModel* model = feedModel())
        model->setData(model->index(0, FeedModel::OutpointColumn), timecode, Qt::EditRole);
}

// Sends the operator's new duration for the slot being played. Each check that fails ends in a
// warning and no request.
void FeedWidget::handleDurationChanged() {
    const std::shared_ptr<MediaMetadata> metadata = getMediaMetadata();
    if (!metadata || metadata->type != MediaType::imageFile) {
        qWarning() << "Duration was changed from the UI to non-still image media";
        return;
    }
    const QUrl url = getPlayedSlotUrl();
    const MediaAddress address =
        media::MediaUtils::parseSlotAddress(url.toString(QUrl::FullyEncoded));
    // Collections and slots count from 1, so a smaller number means the address did not name a
    // slot.
    if (address.collection < 1 || address.slot < 1) {
        GUIFeed* wrapper = feed();
        qWarning() << "Unable to get slot from played media"
                   << (wrapper ? wrapper->media() : QString()) << url;
        return;
    }
    const double seconds = durationEdit_->durationSeconds();
    const bool infinite = durationEdit_->durationType() == DurationTypeWidget::Infinite;
    qDebug() << "Requested changing new duration" << seconds << "s for"
             << QString::fromStdString(metadata->contentUrl) << "->" << url;
    QMLManager* qml = QMLManager::instance();
    ImplMediaCollectionManager* commandCenter = qml ? qml->commandCenter() : nullptr;
    if (!commandCenter) {
        qWarning() << "No media collection manager to change the duration with";
        return;
    }
    // The seconds go along even for an infinite duration. For slot 3 of collection 1 set to 7.5 s
    // by time, the call is (1, 3, 7.5, false).
    commandCenter->updateMediaDuration(address.collection, address.slot, seconds, infinite);
    // Tells that the change was requested; it does not wait for an answer.
    Q_EMIT stillImageDurationChanged(seconds, infinite);
}

// Finds the address of the slot behind what is played. Playing media directly, that is the feed's
// own media address; playing a playlist, the feed names an entry, and the entry names the slot. An
// empty result means that nothing is played or that the entry was not found.
QUrl FeedWidget::getPlayedSlotUrl() const {
    GUIFeed* wrapper = feed();
    const QString media = wrapper ? wrapper->media() : QString();
    if (media.isEmpty())
        return {};
    switch (wrapper->sourceMode()) {
    case SourceMode::media: return QUrl(media);
    case SourceMode::playlist: {
        MediaLibrary* library =
            mediaLibraryProvider_ ? mediaLibraryProvider_->mediaLibrary() : nullptr;
        if (!library)
            return {};
        // Held until the result is built, because the entry belongs to the library and its address
        // is copied out under the lock.
        std::lock_guard lock(library->getMutex());
        const auto [entry, slot] = MediaLibraryUtils::findEntryAndSlot(
            *static_cast<const MediaLibrary*>(library), urlToId(media.toStdString()));
        return entry ? QUrl(QString::fromStdString(entry->getMediaUrl())) : QUrl();
    }
    default: return {};
    }
}

// Null as soon as one step is missing: the feed, the session, the aggregator or the slot. Callers
// read null as "not a still image".
std::shared_ptr<MediaMetadata> FeedWidget::getMediaMetadata() const {
    GUIFeed* wrapper = feed();
    Session* session = Session::instance();
    if (!wrapper || !mediaLibraryProvider_ || !session || !session->mediaDataAggregator())
        return nullptr;
    const std::shared_ptr<GuiMediaSlot> slot = mediaLibraryProvider_->slot(wrapper->mediaId());
    return slot ? session->mediaDataAggregator()->metadata(slot->getUrl()) : nullptr;
}

// Plays a dropped item at once on this panel's player, through the playlist editor of the panel's
// side. The item's dynamic type picks the way; a type not handled here is ignored.
void FeedWidget::handleDragAndDrop(std::shared_ptr<GuiMediaItem> item) const {
    if (!item)
        return;
    if (isResourceConstrained_) {
        qDebug() << "Ignoring a drop on the preview due resource constraints";
        return;
    }
    Session* session = Session::instance();
    PlaylistEditorModel* editor = !session ? nullptr
                                  : mode_ == PlaybackViewMode::Preview
                                      ? session->previewPlaylistEditorModel()
                                      : session->programPlaylistEditorModel();
    if (!editor)
        return;
    // A whole collection cannot be played by a drop, so it ends here without a message.
    if (std::dynamic_pointer_cast<GuiMediaCollection>(item))
        return;
    if (auto slot = std::dynamic_pointer_cast<GuiMediaSlot>(item))
        dropSlot(editor, std::move(slot));
    else if (auto playlist = std::dynamic_pointer_cast<GuiPlaylist>(item))
        dropPlaylist(editor, std::move(playlist));
    else if (auto entry = std::dynamic_pointer_cast<GuiPlaylistEntry>(item))
        dropPlaylistEntry(editor, std::move(entry));
}

// The drop methods ask this first because some of them cast the index to unsigned, where -1 would
// become 4294967295.
bool FeedWidget::hasPlayer() const {
    if (playerIndex_ >= 0)
        return true;
    qWarning() << "No player to play the dropped media on";
    return false;
}

void FeedWidget::dropSlot(PlaylistEditorModel* editor, std::shared_ptr<GuiMediaSlot> slot) const {
    if (!editor || !slot || !hasPlayer())
        return;
    const bool preview = mode_ == PlaybackViewMode::Preview;
    const SlotIdentifier id = slot->getId();
    // A slot is played by its collection and slot numbers, so the editor's playlist number stays
    // as it is.
    editor->doDirectPlayWithSlot(preview, playerIndex_, id.collection, id.slot);
    Session* session = Session::instance();
    if (preview && session && session->signalRelay())
        session->signalRelay()->handleSetNavBar(1);
}

void FeedWidget::dropPlaylist(PlaylistEditorModel* editor,
                              std::shared_ptr<const GuiPlaylist> playlist) const {
    if (!editor || !playlist || !hasPlayer())
        return;
    // The number comes first: the index taken next is the first row of the playlist the editor
    // then holds.
    editor->setPlaylistNumber(static_cast<unsigned int>(playlist->getNumber()));
    const QModelIndex first = editor->index(0, 0);
    if (mode_ == PlaybackViewMode::Preview)
        editor->doDirectPlayPreview(first, static_cast<unsigned int>(playerIndex_));
    else
        editor->doDirectPlayProgram(first, static_cast<unsigned int>(playerIndex_));
}

void FeedWidget::dropPlaylistEntry(PlaylistEditorModel* editor,
                                   std::shared_ptr<const GuiPlaylistEntry> entry) const {
    if (!editor || !entry || !hasPlayer())
        return;
    // Brings the editor to the entry's playlist before it is asked to play the entry by its
    // address.
    editor->setPlaylistNumber(entry->getPlaylistIndex());
    if (mode_ == PlaybackViewMode::Preview)
        editor->doDirectPlayPreviewWithAddress(entry->getEntryAddress(),
                                               static_cast<unsigned int>(playerIndex_));
    else
        editor->doDirectPlayProgramWithAddress(entry->getEntryAddress(),
                                               static_cast<unsigned int>(playerIndex_));
}

void FeedWidget::dropCollection() { qWarning() << "Unimplemented code."; }

} // namespace tessarine

#include "moc_feedwidget.cpp"
