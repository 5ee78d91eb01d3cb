/*
 * Runs a program feed and a preview feed side by side: locking, updating and rendering are passed
 * to both, and a take hands the preview feed to the program feed. Take settings come from the call
 * where given and otherwise from the take child, which configureTake fills without starting
 * anything. The mappings decide which frame graph texture each feed draws into. A cue is looked up
 * and patched under the media library's mutex, then performed on the scene that onSceneEnter
 * recorded. registerType makes the text forms of these calls reachable by name.
 */
#include "glimvane/object/player.h"

#include "core/describe_method.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/application.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/json.h"
#include "glimvane/core/method.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/graphics/color.h"
#include "glimvane/graphics/frame_graph.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/take.h"
#include "glimvane/pipeline/pipeline_pool.h"
#include "glimvane/playback/feed.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

// The object-model texts of a take. Unknown texts leave their value unset; cutAsCrossfade
// turns "directCut" into a crossfade of length 0, as a take plays it.
struct TakeArguments {
    // Read from a bool and so always set by readTakeArguments; it is optional only to match the
    // typed overloads, whose callers may leave it out.
    std::optional<TakeMode> mode;
    std::optional<TakeStartPoint> startPoint;
    std::optional<TransitionType> transitionType;
    std::optional<double> transitionDuration;
};

// With "directCut" and 2.0 the result is a crossfade of 0.0 when cutAsCrossfade is true, and a
// directCut of 2.0 when it is false. An unknown transition text still passes its duration on, so a
// take then plays the stored type with the given length, unless the stored type is directCut.
TakeArguments readTakeArguments(bool mode, const std::string& startPoint,
                                const std::string& transitionType, double transitionDuration,
                                bool cutAsCrossfade) {
    TakeArguments out;
    out.transitionDuration = transitionDuration;
    if (transitionType == "crossfade") {
        out.transitionType = TransitionType::crossfade;
    } else if (transitionType == "dipToColor") {
        out.transitionType = TransitionType::dipToColor;
    } else if (transitionType == "directCut") {
        if (cutAsCrossfade) {
            out.transitionType = TransitionType::crossfade;
            out.transitionDuration = 0.0;
        } else {
            out.transitionType = TransitionType::directCut;
        }
    } else {
        TLOG_WARNING("Unknown transition type '{}'", transitionType);
    }
    // An unknown start point stays unset without a warning: take falls back to the stored one and
    // configureTake leaves it as it is.
    if (startPoint == "inpoint")
        out.startPoint = TakeStartPoint::inpoint;
    else if (startPoint == "position")
        out.startPoint = TakeStartPoint::position;
    out.mode = mode ? TakeMode::swap : TakeMode::copy;
    return out;
}

} // namespace

// Both feeds are handed the same pool, so the pool has to exist first. Members are initialised in
// the order of their declaration, not of this list, so the class must keep pipelinePool_ declared
// ahead of program_ and preview_.
Player::Player()
    : takeChild_(new Take), pipelinePool_(std::make_shared<PipelinePool>(2, 3)),
      mappings_(new TypedObjectArray<GpuMapping>),
      program_(new Feed(FeedType::program, pipelinePool_)),
      preview_(new Feed(FeedType::preview, pipelinePool_)) {
    // The description renderVideo falls back on for a feed that no mapping gives a texture: 1920
    // by 1080 with an opaque black background.
    defaultTextureDesc_.name = "default";
    defaultTextureDesc_.width = 1920;
    defaultTextureDesc_.height = 1080;
    defaultTextureDesc_.format = TextureFormat::rgba8;
    defaultTextureDesc_.backendFlag = true;
    defaultTextureDesc_.backgroundColor = Color{0.0f, 0.0f, 0.0f, 1.0f};
    defaultTextureDesc_.backendValues[0] = 0;
    defaultTextureDesc_.backendValues[1] = 1;
    // registerType declares the same four names, so a rename has to be made in both places.
    addChild("mappings", mappings_.get());
    addChild("program", program_.get());
    addChild("preview", preview_.get());
    addChild("take", takeChild_.get());
}

// Drivers know this player's output callback by its address, so each is told to drop it before the
// address becomes invalid. Without an application instance there is no driver list to visit, and
// an entry of the list may be empty.
Player::~Player() {
    if (Application* application = Application::instance()) {
        for (const Ref<AudioDriver>& driver : application->audioDrivers)
            if (driver)
                driver->removeOutputCallback(this);
    }
}

Feed* Player::getProgram() const { return program_.get(); }
Feed* Player::getPreview() const { return preview_.get(); }
Take* Player::getTake() const { return takeChild_.get(); }
TypedObjectArray<GpuMapping>* Player::getMappings() const { return mappings_.get(); }

// A null library is ignored, so a library can be replaced through here but not taken away. The
// player and both feeds are switched together, which keeps cues and playback on the same library.
void Player::setMediaLibrary(MediaLibrary* library) {
    if (!library)
        return;
    mediaLibrary_ = library;
    preview_->setMediaLibrary(library);
    program_->setMediaLibrary(library);
}

void Player::setHwContextFactory(IHwContextFactory* factory) {
    hwContextFactory_ = factory;
    // One call reaches both feeds, as they were constructed with this same pool.
    pipelinePool_->setHwContextFactory(factory);
}

// The text form of a take. It differs from the typed overload only in how the arguments are read,
// and goes on through that overload.
void Player::take(bool mode, const std::string& startPoint, const std::string& transitionType,
                  double transitionDuration) {
    const TakeArguments args =
        readTakeArguments(mode, startPoint, transitionType, transitionDuration, true);
    take(args.mode, args.startPoint, args.transitionType, args.transitionDuration);
}

void Player::take(std::optional<TakeMode> mode, std::optional<TakeStartPoint> startPoint,
                  std::optional<TransitionType> transitionType,
                  std::optional<double> transitionDuration) const {
    const double duration = transitionDuration
                                ? (*transitionDuration < 0.0 ? 0.0 : *transitionDuration)
                                : takeChild_->getTransitionDuration();
    program_->setTransitionDuration(duration);
    const TransitionType type = transitionType.value_or(takeChild_->getTransitionType());
    // A stored directCut ends up here too, which the text overload cannot translate because it
    // sees only its own arguments. The duration is written a second time, after the general one
    // above, so a cut given a length of 2.0 still plays with 0.0.
    if (type == TransitionType::directCut) {
        program_->setTransitionType(TransitionType::crossfade);
        program_->setTransitionDuration(0.0);
    } else {
        program_->setTransitionType(type);
    }
    program_->setMode(mode.value_or(takeChild_->getMode()));
    program_->setStartPoint(startPoint.value_or(takeChild_->getStartPoint()));
    // The settings are not passed along with this call, so program must hold all four of them
    // before it.
    program_->take(preview_.get());
}

// Passes false for cutAsCrossfade, so "directCut" is stored as itself together with its duration;
// the change to a zero-length crossfade is left to the take that uses it.
void Player::configureTake(bool mode, const std::string& startPoint,
                           const std::string& transitionType, double transitionDuration) {
    const TakeArguments args =
        readTakeArguments(mode, startPoint, transitionType, transitionDuration, false);
    configureTake(args.mode, args.startPoint, args.transitionType, args.transitionDuration);
}

// Overwrites just the values that are given. A call with only a duration of -1.0 stores 0.0 and
// keeps the mode, start point and transition type.
void Player::configureTake(std::optional<TakeMode> mode, std::optional<TakeStartPoint> startPoint,
                           std::optional<TransitionType> transitionType,
                           std::optional<double> transitionDuration) {
    if (mode)
        takeChild_->setMode(*mode);
    if (startPoint)
        takeChild_->setStartPoint(*startPoint);
    if (transitionType)
        takeChild_->setTransitionType(*transitionType);
    if (transitionDuration)
        takeChild_->setTransitionDuration(*transitionDuration < 0.0 ? 0.0 : *transitionDuration);
}

// Mappings are addressed by position. With a single mapping the second target and background go
// unused, and with none the application is still told of the configuration.
void Player::configure(const std::string& target1, const std::string& bg1,
                       const std::string& target2, const std::string& bg2) {
    TLOG_INFO("Configure (t1 = {} {}, t2 = {} {})", target1, bg1, target2, bg2);
    if (mappings_->size() >= 1) {
        auto* mapping = static_cast<GpuMapping*>(mappings_->at(0));
        mapping->setTarget(target1);
        mapping->setBackgroundColor(Color::fromString(bg1));
    }
    if (mappings_->size() >= 2) {
        auto* mapping = static_cast<GpuMapping*>(mappings_->at(1));
        mapping->setTarget(target2);
        mapping->setBackgroundColor(Color::fromString(bg2));
    }
    if (Application* application = Application::instance())
        application->playerConfigured();
}

// Returns quietly when there is no scene or library, or when the group or the cue is not found; a
// patch that fails is logged and the cue is not performed.
void Player::triggerCue(int cueGroupId, int cueId) {
    if (!scene_ || !mediaLibrary_)
        return;
    Patch patch;
    Cue performed;
    int result = 0;
    {
        // Held for the lookup, the patch, the copy and the queueing, as the pointers into the
        // library are only used within this scope.
        std::lock_guard libraryLock(mediaLibrary_->getMutex());
        CueGroup* group = mediaLibrary_->cueGroups.find(cueGroupId);
        Cue* cue = group ? group->findCue(cueId) : nullptr;
        if (!cue)
            return;
        cue->setState(CueTriggerState::triggered);
        patch.append(PatchOp::replace(
            MediaLibraryPathUtils::toCuegroupCuesPath(cueGroupId, cueId) + PathElement("state"),
            Json("triggered")));
        Ref<MediaLibraryPatcher> patcher(new MediaLibraryPatcher);
        result = patcher->patch(*mediaLibrary_, patch);
        // The cue is performed after the lock is released: a copy, as the patch may have
        // rebuilt the group that held it.
        group = mediaLibrary_->cueGroups.find(cueGroupId);
        if (Cue* current = group ? group->findCue(cueId) : nullptr)
            performed = *current;
        // Queued under the lock and only for a patch that was applied; delivery waits until the
        // lock is released and the cue has been performed.
        if (result == 0)
            mediaLibrary_->queueNotification(patch);
    }
    if (result != 0) {
        TLOG_ERROR("Failed to change media library after triggering a cue");
        return;
    }
    performed.trigger(scene_);
    mediaLibrary_->deliverNotifications();
}

void Player::lock() {
    program_->lock();
    preview_->lock();
}

void Player::unlock() {
    program_->unlock();
    preview_->unlock();
}

void Player::update(long long now, long long period) {
    program_->update(now, period);
    preview_->update(now, period);
}

// A mapping whose target names no texture in the graph is passed over. When several mappings serve
// the same view, the last one with a texture wins.
void Player::renderVideo(FrameGraph& graph) {
    FGTexture* programTarget = nullptr;
    FGTexture* previewTarget = nullptr;
    for (int i = 0; i < mappings_->size(); ++i) {
        auto* mapping = static_cast<GpuMapping*>(mappings_->at(i));
        FGTexture* texture = graph.getNamedTexture(mapping->getTarget());
        if (!texture)
            continue;
        if (mapping->view == MappingView::preview)
            previewTarget = texture;
        else
            programTarget = texture;
    }
    // A feed without a mapped texture is still rendered, into one made here. With no mappings at
    // all, two textures are created from the same description, one for each feed.
    if (!programTarget)
        programTarget = graph.createTexture(defaultTextureDesc_);
    if (!previewTarget)
        previewTarget = graph.createTexture(defaultTextureDesc_);
    program_->renderVideo(graph, programTarget);
    preview_->renderVideo(graph, previewTarget);
    // Both feeds get their second pass only after both have had their first, each with the target
    // it had before.
    program_->renderPreview(graph, programTarget);
    preview_->renderPreview(graph, previewTarget);
}

// triggerCue depends on this pointer and does nothing while it is null.
void Player::onSceneEnter(Scene* scene) { scene_ = scene; }
void Player::onSceneExit(Scene*) { scene_ = nullptr; }

void Player::registerType() {
    using P = Player;
    TypeInfo* type = TypeInfo::add("Player", typeid(Player), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->children.push_back({"program", typeid(Feed)});
    type->children.push_back({"preview", typeid(Feed)});
    type->children.push_back({"take", typeid(Take)});
    type->arrays.push_back({"mappings", typeid(GpuMapping)});
    type->addString("name", "Player", new AccessorImpl<P, std::string, &P::name_>,
                    "Friendly name of the channel");

    using TextTake = void (P::*)(bool, const std::string&, const std::string&, double);
    // take and configureTake are overloaded, so a cast to the text signature has to pick the one
    // to register. The names given to describeMethod follow the parameter order of that signature.
    type->addMethod("take", new MethodImpl(static_cast<TextTake>(&P::take)));
    describeMethod(type, "take", "",
                   {"mode", "startPoint", "transitionType", "transitionDuration"});
    // Stores the defaults only: a client that configures must not put preview on air.
    type->addMethod("configureTake", new MethodImpl(static_cast<TextTake>(&P::configureTake)));
    describeMethod(type, "configureTake", "",
                   {"mode", "startPoint", "transitionType", "transitionDuration"});
    type->addMethod("configure", new MethodImpl(&P::configure));
    describeMethod(type, "configure", "Configures the mappings",
                   {"target1", "bg1", "target2", "bg2"});
    type->addMethod("triggerCue", new MethodImpl(&P::triggerCue));
    describeMethod(type, "triggerCue", "Manually trigger singular cue from a given cue group",
                   {"cueGroupId", "cueId"});
    // Scene::addItem refuses an item type that has no factory, so this is what lets players be
    // created as items of a collection.
    type->setFactory(new ObjectFactoryImpl<P>);
}

} // namespace tessarine
