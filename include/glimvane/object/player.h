#pragma once
// One playback channel of the device ("/device/players/<n>"): its program feed (on air), its
// preview feed (prepared next), the default take settings, the mappings of the feeds onto
// output textures and the decode pipeline pool both feeds share. The host drives it once per
// output frame with update and renderVideo, under lock.
#include "glimvane/core/object.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/export.h"

#include <memory>
#include <optional>
#include <string>

namespace tessarine {

class Feed;
class FrameGraph;
class GpuMapping;
class IHwContextFactory;
class MediaLibrary;
class PipelinePool;
class Take;
template <typename T>
class TypedObjectArray;

class GLIM_EXPORT Player : public Object {
public:
    // Children "mappings", "program", "preview", "take", in that order.
    Player();
    ~Player() override;

    static void registerType();

    Feed* getProgram() const;
    Feed* getPreview() const;
    Take* getTake() const;
    TypedObjectArray<GpuMapping>* getMappings() const;
    const std::string& getName() const { return name_; }

    // library must not be null.
    void setMediaLibrary(MediaLibrary* library);
    void setHwContextFactory(IHwContextFactory* factory);

    // The object-model take: "crossfade", "dipToColor", "directCut" (a crossfade of length 0);
    // "inpoint", "position"; mode true swaps, false copies.
    void take(bool mode, const std::string& startPoint, const std::string& transitionType,
              double transitionDuration);
    // Every missing value comes from the take child.
    void take(std::optional<TakeMode> mode, std::optional<TakeStartPoint> startPoint,
              std::optional<TransitionType> transitionType,
              std::optional<double> transitionDuration) const;
    // The object-model form of storing the take defaults; nothing is taken.
    void configureTake(bool mode, const std::string& startPoint,
                       const std::string& transitionType, double transitionDuration);
    // Stores each given value in the take child, a negative duration as 0.
    void configureTake(std::optional<TakeMode> mode, std::optional<TakeStartPoint> startPoint,
                       std::optional<TransitionType> transitionType,
                       std::optional<double> transitionDuration);
    void configure(const std::string& target1, const std::string& bg1, const std::string& target2,
                   const std::string& bg2);
    void triggerCue(int cueGroupId, int cueId);

    // Program's mutex, then preview's.
    void lock();
    void unlock();
    void update(long long now, long long period);
    void renderVideo(FrameGraph& graph);

    void onSceneEnter(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

private:
    Scene* scene_ = nullptr;
    Ref<Take> takeChild_;
    std::shared_ptr<PipelinePool> pipelinePool_;
    Ref<TypedObjectArray<GpuMapping>> mappings_;
    Ref<Feed> program_;
    Ref<Feed> preview_;
    Ref<MediaLibrary> mediaLibrary_;
    FGTextureDesc defaultTextureDesc_;
    std::string name_ = "Player";
    IHwContextFactory* hwContextFactory_ = nullptr;
};

} // namespace tessarine
