#pragma once
// What the fuzz target of the scene persistence files does with one input (see
// fuzz_checks.h): each file the media server keeps beside its scene (configuration, discovery,
// timecode sources, players, outputs, audio devices) and its media library file, read with
// the migration of older versions. The files live in memory, in a scene of their own per input
// whose first player is a stand-in.
#include "fuzz_checks.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/method.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/take.h"
#include "glimvane/serialize/audio_persistence.h"
#include "glimvane/serialize/configuration_persistence.h"
#include "glimvane/serialize/discovery_persistence.h"
#include "glimvane/serialize/output_persistence.h"
#include "glimvane/serialize/player_persistence.h"
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/serialize/timecode_persistence.h"
#include "glimvane/timecode/register_timecode.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace glim_fuzz {

// Files and folders in memory. Paths are taken as they come; a trailing "/" names the same
// folder as none.
class MemoryFilesystem : public tessarine::Filesystem {
public:
    bool read(const std::string& path, std::string& data) override {
        const auto file = files_.find(path);
        if (file == files_.end())
            return false;
        data = file->second;
        return true;
    }
    bool write(const std::string& path, const std::string& data) override {
        if (folders_.contains(folderName(path)))
            return false;
        files_[path] = data;
        return true;
    }
    bool rename(const std::string& from, const std::string& to) override {
        const auto file = files_.find(from);
        if (file == files_.end())
            return false;
        std::string data = std::move(file->second);
        files_.erase(file);
        files_[to] = std::move(data);
        return true;
    }
    bool remove(const std::string& path) override {
        files_.erase(path);
        folders_.erase(folderName(path));
        return true;
    }
    bool exists(const std::string& path) override {
        return files_.contains(path) || folders_.contains(folderName(path));
    }
    bool makeDirectory(const std::string& path) override {
        folders_.insert(folderName(path));
        return true;
    }
    bool makeDirectories(const std::string& path) override {
        const std::string folder = folderName(path);
        for (size_t slash = folder.find('/', 1); slash != std::string::npos;
             slash = folder.find('/', slash + 1))
            folders_.insert(folder.substr(0, slash));
        folders_.insert(folder);
        return true;
    }
    bool copy(const std::string& from, const std::string& to) override {
        const auto file = files_.find(from);
        if (file == files_.end())
            return false;
        files_[to] = file->second;
        return true;
    }
    bool listDirectory(const std::string& path, std::vector<tessarine::FileInfo>& entries) override {
        const std::string prefix = folderName(path) + "/";
        for (const auto& [name, data] : files_)
            if (name.rfind(prefix, 0) == 0 && name.find('/', prefix.size()) == std::string::npos)
                entries.push_back(infoOf(name));
        return folders_.contains(folderName(path));
    }
    bool chown(const std::string&, const std::string&, bool) override { return true; }
    tessarine::FileInfo getFileInfo(const std::string& path) override { return infoOf(path); }

private:
    static std::string folderName(std::string path) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return path;
    }
    tessarine::FileInfo infoOf(const std::string& path) const {
        tessarine::FileInfo info;
        info.path = path;
        if (const auto file = files_.find(path); file != files_.end()) {
            info.type = tessarine::FileType::file;
            info.size = file->second.size();
        } else if (folders_.contains(folderName(path))) {
            info.type = tessarine::FileType::directory;
        }
        return info;
    }

    std::map<std::string, std::string> files_;
    std::set<std::string> folders_;
};

// A feed of the first player: keeps what the persistence files write to it, through its
// properties or its two methods.
class StandInFeed : public tessarine::Object {
public:
    std::string media;
    double volume = 1.0;
    bool muted = false;
    std::string audioDevice = "embedded";
    std::string state = "stop";

    void playMedia(const std::string& mediaUrl) { media = mediaUrl; }
    void selectAudioDevice(const std::string& device) { audioDevice = device; }

    static void registerType() {
        using tessarine::AccessorImpl;
        tessarine::TypeInfo* type = tessarine::TypeInfo::add(
            "StandInFeed", typeid(StandInFeed), tessarine::TypeInfo::get(typeid(tessarine::Object)));
        type->addString("media", "", new AccessorImpl<StandInFeed, std::string, &StandInFeed::media>,
                        "Media");
        type->addDouble("volume", 1.0, new AccessorImpl<StandInFeed, double, &StandInFeed::volume>,
                        "Volume");
        type->addBool("muted", false, new AccessorImpl<StandInFeed, bool, &StandInFeed::muted>,
                      "Muted");
        type->addString("audioDevice", "embedded",
                        new AccessorImpl<StandInFeed, std::string, &StandInFeed::audioDevice>,
                        "Audio device");
        type->addString("state", "stop",
                        new AccessorImpl<StandInFeed, std::string, &StandInFeed::state>, "State");
        type->addMethod("playMedia", new tessarine::MethodImpl(&StandInFeed::playMedia));
        type->findMethod("playMedia")->parameters[0].name = "mediaUrl";
        type->addMethod("selectAudioDevice",
                        new tessarine::MethodImpl(&StandInFeed::selectAudioDevice));
        type->findMethod("selectAudioDevice")->parameters[0].name = "device";
    }
};

// The server's first player: two stand-in feeds, the take settings and two mappings.
class StandInPlayer : public tessarine::Object {
public:
    StandInPlayer() {
        addChild("program", program = new StandInFeed);
        addChild("preview", preview = new StandInFeed);
        addChild("take", new tessarine::Take);
        auto* array = new tessarine::TypedObjectArray<tessarine::GpuMapping>;
        addChild("mappings", array);
        for (tessarine::GpuMapping*& mapping : mappings) {
            mapping = new tessarine::GpuMapping;
            array->appendObject(mapping);
            mapping->setParent(array);
        }
    }
    static void registerType() {
        tessarine::TypeInfo::add("StandInPlayer", typeid(StandInPlayer),
                                 tessarine::TypeInfo::get(typeid(tessarine::Object)));
    }

    StandInFeed* program = nullptr;
    StandInFeed* preview = nullptr;
    tessarine::GpuMapping* mappings[2] = {};
};

// A server scene as the files expect it: the stand-in player with its mappings aimed at the
// first GPU's two outputs, and the two standard timecode sources.
inline tessarine::Ref<tessarine::Scene> persistenceScene() {
    using namespace tessarine;
    static std::once_flag registered;
    std::call_once(registered, [] {
        Object::registerType();
        registerObjects();
        registerTimecode();
        StandInFeed::registerType();
        StandInPlayer::registerType();
    });
    Ref<Scene> scene(new Scene);
    auto* players = Scene::asObjectArray(scene->findObject("/device/players"));
    auto* player = new StandInPlayer;
    players->appendObject(player);
    player->setParent(players);
    GLIM_FUZZ_CHECK(scene->addObject("/device/timecodes/sources/analog0"));
    GLIM_FUZZ_CHECK(scene->addObject("/device/timecodes/sources/internal0"));
    GLIM_FUZZ_CHECK(scene->addObject("/device/system/gpus/0"));
    GLIM_FUZZ_CHECK(scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
    GLIM_FUZZ_CHECK(scene->addObject("/device/system/gpus/0/outputs/1", {{"name", Variant("DP-1")}}));
    player->mappings[0]->setTarget("HDMI-1");
    player->mappings[1]->setTarget("DP-1");
    return scene;
}

// The persistence files in the order of the input's first byte; the media library file
// follows them.
inline std::unique_ptr<tessarine::ScenePersistence> persistenceFile(size_t kind) {
    using namespace tessarine;
    switch (kind) {
    case 0: return std::make_unique<ConfigurationPersistence>();
    case 1: return std::make_unique<DiscoveryPersistence>();
    case 2: return std::make_unique<TimecodePersistence>();
    case 3: return std::make_unique<PlayerPersistence>();
    case 4: return std::make_unique<OutputPersistence>();
    default: return std::make_unique<AudioPersistence>();
    }
}
inline constexpr size_t kPersistenceFileKinds = 7;

// What a fresh scene (or library) saved after loading a file, and whether the load took it.
struct Reloaded {
    bool loaded = false;
    std::string saved;
};

// Loads the text (none: no file) as the file of that kind into a fresh scene or library, and
// saves it again.
inline Reloaded loadAndSave(size_t kind, const std::optional<std::string>& text) {
    using namespace tessarine;
    const std::string path = "/data/file.json";
    Ref<MemoryFilesystem> filesystem(new MemoryFilesystem);
    if (text)
        GLIM_FUZZ_CHECK(filesystem->write(path, *text));
    Reloaded reloaded;
    if (kind + 1 == kPersistenceFileKinds) {
        Ref<MediaLibrary> library(new MediaLibrary);
        MediaLibraryPersistence keeper;
        keeper.setFilesystem(filesystem.get());
        keeper.setMediaLibrary(library.get());
        keeper.setFilePath(path);
        reloaded.loaded = text && keeper.loadFile();
        keeper.saveFile();
        keeper.wait();
    } else {
        const Ref<Scene> scene = persistenceScene();
        std::lock_guard lock(*scene->getMutex());
        const std::unique_ptr<ScenePersistence> file = persistenceFile(kind);
        file->setFilesystem(filesystem.get());
        file->setScene(scene.get());
        file->setFilePath(path);
        reloaded.loaded = text && file->loadFile();
        GLIM_FUZZ_CHECK(file->saveFile());
    }
    GLIM_FUZZ_CHECK(filesystem->read(path, reloaded.saved));
    return reloaded;
}

// What a fresh scene or library saves for each kind of file.
inline const std::string& freshSave(size_t kind) {
    static std::array<std::string, kPersistenceFileKinds> saves = [] {
        std::array<std::string, kPersistenceFileKinds> made;
        for (size_t i = 0; i < kPersistenceFileKinds; ++i) {
            made[i] = loadAndSave(i, std::nullopt).saved;
            GLIM_FUZZ_CHECK(loadAndSave(i, made[i]).saved == made[i]);
        }
        return made;
    }();
    return saves[kind];
}

inline constexpr size_t kOutputFile = 4;

// An output file whose mappings aim at one output: its load leaves every target as it was, by
// design, whereas a file naming one mapping may aim it where another, not named, points
// already. Such a file, as a fresh scene reads and saves it, carries the targets the scene
// starts with: true when the file was one and now says so.
inline bool withTargetsRefused(tessarine::Json& file) {
    using tessarine::Json;
    static const char* const kMappings[] = {"/device/players/0/mappings/0",
                                            "/device/players/0/mappings/1"};
    if (file.type() != tessarine::JSON_OBJECT || !file.hasKey(kMappings[0]) ||
        !file.hasKey(kMappings[1]) || file[kMappings[0]]["target"] != file[kMappings[1]]["target"])
        return false;
    file[kMappings[0]]["target"] = Json("HDMI-1");
    file[kMappings[1]]["target"] = Json("DP-1");
    return true;
}

// The first byte picks the file; the rest is its text. A file that does not load leaves the
// scene (or library) as it was. Whatever the file held (of any version, or nothing readable),
// the file saved after loading it loads into a fresh scene that saves the same text again.
inline void checkPersistenceFile(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const size_t kind = data[0] % kPersistenceFileKinds;
    const Reloaded first = loadAndSave(kind, std::string(textOf(data + 1, size - 1)));
    if (!first.loaded) {
        // The fresh save's own reload is checked once, with the fresh saves.
        GLIM_FUZZ_CHECK(first.saved == freshSave(kind));
        return;
    }
    const std::string again = loadAndSave(kind, first.saved).saved;
    tessarine::Json refused;
    if (kind != kOutputFile || !tessarine::Json::parseString(first.saved, refused) ||
        !withTargetsRefused(refused)) {
        GLIM_FUZZ_CHECK(again == first.saved);
        return;
    }
    tessarine::Json reread;
    GLIM_FUZZ_CHECK(tessarine::Json::parseString(again, reread) && reread == refused);
}

} // namespace glim_fuzz
