#pragma once
// The common base of the files in which the media server keeps parts of its scene across
// restarts. Each file is bound to a filesystem, the scene and a path, and knows which
// properties of which objects it keeps. Loads write the saved values back through the scene;
// saves replace the file atomically, so that a crash or power loss during a save leaves the
// previous content readable.
#include "glimvane/core/refcounted.h"
#include "glimvane/util/export.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {

class Filesystem;
struct LogLoc;
class Json;
class Scene;
class Variant;
struct SceneChange;

class GLIM_EXPORT ScenePersistence {
public:
    using ObjectProperties = std::map<std::string, std::vector<std::string>, std::less<>>;

    // A file's own messages for the common load and save: formats in which {} stands for the
    // file path (the object path for a missing member).
    struct FileMessages {
        const char* readFailed;
        const char* notParsed;
        const char* missingMember;
        const char* writeFailed;
    };

    ScenePersistence();
    virtual ~ScenePersistence();
    ScenePersistence(const ScenePersistence&) = delete;
    ScenePersistence& operator=(const ScenePersistence&) = delete;

    // False ("Not initialized") without a filesystem or a scene; false (INFO) when the file is
    // missing, the normal first start.
    virtual bool loadFile();
    // False ("Not initialized") without a filesystem or a scene; writes nothing itself.
    virtual bool saveFile();

    void setFilesystem(Filesystem* filesystem);
    void setScene(Scene* scene);
    void setFilePath(std::string_view path);
    Filesystem* fileSystem() const;
    Scene* scene() const;
    std::string filePath() const;

    void setObjectProperties(ObjectProperties properties);
    const ObjectProperties& objectProperties() const;

    // Every kept property back to its registered default, through the scene.
    bool clearFile() const;
    // Replaces objectPath + "/properties/" + propertyName through the scene.
    void setProperty(const std::string& objectPath, std::string_view propertyName,
                     const Variant& value) const;
    // The show configuration's "autoStartShow", or "default".
    std::string autoStartShow() const;
    // The show configuration's "autoSave", read anew on every call; false without one.
    bool isAutoSave() const;
    bool isAutoLoad() const;
    // Whether a batch modifies one of the kept properties of a kept object.
    bool isObjectPropertiesChanged(int count, const SceneChange* changes) const;
    // Numbers become Int or Double by their printed form, booleans Bool, the rest String.
    Variant convertJsonToVariant(Json value) const;
    bool isDouble(const std::string& text) const;
    // A file's "version" text as a number; 1 (ERROR) when it holds none that fits an int.
    int getVersion(const std::string& text) const;

protected:
    using Migration = std::function<std::string(const std::string&)>;
    // May reshape a value before it becomes JSON.
    using ValueConverter = std::function<void(const std::string& name, Variant& value)>;
    // Read, migrate, parse, write each kept property present; false only when the file cannot
    // be read or is no JSON object.
    bool standardLoad(const LogLoc& where, const FileMessages& messages,
                      const Migration& migrate = {});
    // "version" and every kept property of every kept object the scene has, written atomically;
    // where names the calling function, for the log.
    bool standardSave(const LogLoc& where, const FileMessages& messages,
                      const std::string& version, const ValueConverter& convert = {});

    // The pieces of the common load and save, for files that differ from it.
    // The whole file text; false when it cannot be read.
    bool readFileText(std::string& text) const;
    // True when text is a JSON object, placed in root.
    static bool parseObject(const std::string& text, Json& root);
    // Writes each kept property that root's member for a kept path holds, through write (by
    // default setProperty). missing is told of each kept path root lacks.
    using PropertyWriter =
        std::function<void(const std::string& path, const std::string& name, const Variant&)>;
    void loadMembers(const Json& root, const std::function<void(const std::string&)>& missing,
                     const PropertyWriter& write = {}) const;
    // "version" and one member per kept object the scene has.
    Json collectMembers(const std::string& version, const ValueConverter& convert = {}) const;
    // Pretty-printed, replacing the file through a temporary file beside it.
    bool writeFileText(const Json& content) const;
    // The saving on change: saveFile() when the batch touches a kept property (and, for a file
    // that obeys it, auto-save is on).
    void saveIfChanged(int count, const SceneChange* changes, bool obeysAutoSave);
    // The migration step shared by the files that once named players channels: every
    // "device/channels/" becomes "device/players/".
    static std::string renameChannelsToPlayers(const std::string& text);
    // Runs one migration step that parses JSON. On a parse error (ERROR "JSON Parse Error: {}")
    // text stays as it was and the result is false. A document the step cannot handle in
    // another way (a member of an unexpected JSON type) empties text, so that the load refuses
    // the file rather than loading part of it.
    static bool migrateStep(std::string& text, const Migration& step);
    // Registers callback under this object's address; false without a scene.
    bool addChangeCallback(void (*callback)(Scene*, int, const SceneChange*, void*));
    void removeChangeCallbacks();

private:
    // Logs "Not initialized" at where when a binding is missing.
    bool initialized(const LogLoc& where) const;

    Ref<Filesystem> filesystem_;
    Ref<Scene> scene_;
    std::string filePath_;
    ObjectProperties objectProperties_;
};

} // namespace tessarine
