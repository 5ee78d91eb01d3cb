// The module "stand_in_media": stand-in media for tests of the decode pipeline. The "test"
// protocol's synthetic media with their pass-through decoders, Y4M, WAV and uncompressed
// Matroska files with raw decoders, and a renderer whose hardware contexts keep pictures in memory.
#include "matroska_demuxer.h"
#include "memory_renderer.h"
#include "passthrough_decoder.h"
#include "raw_decoders.h"
#include "synthetic_demuxer.h"
#include "wav_demuxer.h"
#include "y4m_demuxer.h"

#include "glimvane/core/formats.h"
#include "glimvane/core/module.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

using namespace tessarine;
using namespace tessarine::modules;

namespace {
template <typename T>
void registerOwnType(ModuleInfo* info) {
    T::registerType();
    // The type keeps the module loaded while it can still make objects of the module's code.
    if (TypeInfo* type = TypeInfo::get(typeid(T)))
        type->setModule(info->module);
}
} // namespace

extern "C" {

__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    if (!TypeInfo::get(typeid(Demuxer)) || !TypeInfo::get(typeid(Decoder)) ||
        !TypeInfo::get(typeid(Renderer))) {
        TLOG_ERROR("stand_in_media: the engine and video types are not registered");
        return 1;
    }
    registerOwnType<SyntheticDemuxer>(info);
    registerOwnType<Y4mDemuxer>(info);
    registerOwnType<WavDemuxer>(info);
    registerOwnType<MatroskaDemuxer>(info);
    registerOwnType<PassThroughDecoder>(info);
    registerOwnType<RawVideoDecoder>(info);
    registerOwnType<RawAudioDecoder>(info);
    registerOwnType<MemoryRenderer>(info);

    Formats* formats = Formats::get();
    formats->registerDemuxer(typeid(SyntheticDemuxer), "test", 0);
    formats->registerDemuxer(typeid(Y4mDemuxer), ".y4m", 0);
    formats->registerDemuxer(typeid(WavDemuxer), ".wav", 0);
    formats->registerDemuxer(typeid(MatroskaDemuxer), ".mkv", 0);
    formats->registerDecoder(typeid(PassThroughDecoder), "test-video", 0);
    formats->registerDecoder(typeid(PassThroughDecoder), "test-audio", 0);
    formats->registerDecoder(typeid(RawVideoDecoder), "rawvideo-y4m", 0);
    formats->registerDecoder(typeid(RawVideoDecoder), "rawvideo", 0);
    for (const char* codec : {"pcm_u8", "pcm_s16le", "pcm_s24le", "pcm_s32le", "pcm_f32le"})
        formats->registerDecoder(typeid(RawAudioDecoder), codec, 0);
    info->modversion = "3.6.0";
    return 0;
}

__attribute__((visibility("default"))) void module_destroy(ModuleInfo*) {}

} // extern "C"
