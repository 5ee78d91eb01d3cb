/*
 * Keeps a show as a folder of JSON files, one for each part of the scene, and moves shows between
 * the working folder, named folders and a single JSON text. start fills the section list that the
 * other operations loop over, so it has to run before them. Work on the scene is done under its
 * lock, and the operations with a Settled flush their writes after letting it go. The media
 * library is the exception in the loops: its section has no persistence, so it goes through
 * library_ and short-lived keepers instead.
 */
#include "show_files.h"

#include "library_editor.h"
#include "write_behind_filesystem.h"

#include "glimvane/core/json.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_persistence.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/serialize/audio_persistence.h"
#include "glimvane/serialize/configuration_persistence.h"
#include "glimvane/serialize/discovery_persistence.h"
#include "glimvane/serialize/output_persistence.h"
#include "glimvane/serialize/player_persistence.h"
#include "glimvane/serialize/show_persistence.h"
#include "glimvane/serialize/timecode_persistence.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <functional>
#include <mutex>

namespace tessarine {

namespace {

const char* const kWorkingShow = "default";
const char* const kDescriptor = "show.json";
const char* const kLibraryKey = "medialibrary";
const char* const kLibraryFile = "medialibrary.json";
// The show file's member that holds the descriptor.
const char* const kDescriptorKey = "show";
// Declared first in an operation, so that its writes are in the files, after the scene's lock
// is let go, when it returns.
struct Settled {
    WriteBehindFilesystem& files;
    ~Settled() { files.flush(); }
};

// A file written and read back within one operation under the scene's lock (what a
// persistence file would write, a show's part on its way in); a kill may leave one behind.
const char* const kTransferFile = ".transfer.json";

} // namespace

// One part of a show: key names it in an exported show and file in a show folder. Code that loops
// over the sections has to test persistence before using it.
struct ShowFiles::Section {
    std::string key;
    std::string file;
    // Null for the media library, which its own keeper saves.
    std::unique_ptr<ScenePersistence> persistence;
    std::function<void()> listen;
    // Whether the file saves only while auto-save is on.
    bool followsAutoSave = false;
    // Whether clearing a show sets it back.
    bool cleared = true;
};

// The names importShow accepts. A section added in start needs its key here too, or a client
// cannot ask for it by name.
const std::vector<std::string>& ShowFiles::sectionKeys() {
    static const std::vector<std::string> keys{"output", "audio", "playback", kLibraryKey, "timecode", "discovery"};
    return keys;
}

ShowFiles::ShowFiles(WriteBehindFilesystem& filesystem, Scene& scene, LibraryEditor& library,
                     const std::string& dataFolder)
    : filesystem_(filesystem), scene_(scene), library_(library), dataFolder_(dataFolder) {}

// Defined here because destroying the sections needs the complete Section, which only this source
// file has.
ShowFiles::~ShowFiles() = default;

// Ends with a slash, so callers append a file name directly. A name from outside goes through
// acceptable first, since it becomes part of a path.
std::string ShowFiles::showFolder(const std::string& name) const { return dataFolder_ + "/shows/" + name + "/"; }

std::string ShowFiles::libraryPath() const { return showFolder(kWorkingShow) + kLibraryFile; }

bool ShowFiles::start() {
    const std::string working = showFolder(kWorkingShow);
    if (!filesystem_.makeDirectories(dataFolder_ + "/config") || !filesystem_.makeDirectories(working)) {
        TLOG_ERROR("Cannot make the show folders in {}", dataFolder_);
        return false;
    }
    std::lock_guard lock(*scene_.getMutex());
    configuration_ = std::make_unique<ConfigurationPersistence>();
    configuration_->setFilesystem(&filesystem_);
    configuration_->setScene(&scene_);
    configuration_->setFilePath(dataFolder_ + "/config/configuration.json");
    // Loaded ahead of the sections because the show to start with, asked for below, comes from
    // this file.
    configuration_->loadFile();
    configuration_->listenToChanges();

    const auto add = [&](auto* persistence, const char* key, const char* file, bool followsAutoSave, bool cleared) {
        Section section{key, file, std::unique_ptr<ScenePersistence>(persistence), {}, followsAutoSave, cleared};
        // The lambda keeps the concrete type for the call. Its plain pointer stays good when the
        // section is moved into the list, because the move hands over ownership without moving the
        // object itself.
        section.listen = [persistence] { persistence->listenToChanges(); };
        sections_.push_back(std::move(section));
    };
    // In the order of sectionKeys().
    add(new OutputPersistence, "output", "output.json", true, true);
    // Not cleared: clearing writes the registered default through the feeds' read-only audio
    // device property, which takes nothing, while the scene tells clients it did.
    add(new AudioPersistence, "audio", "audio.json", false, false);
    add(new PlayerPersistence, "playback", "player.json", true, true);
    // Has neither persistence nor listener, but stands in the list so that copying, exporting and
    // importing reach the library in its turn.
    sections_.push_back({kLibraryKey, kLibraryFile, nullptr, {}, false, true});
    add(new TimecodePersistence, "timecode", "timecode.json", false, true);
    add(new DiscoveryPersistence, "discovery", "discovery.json", false, false);
    for (Section& section : sections_) {
        if (!section.persistence)
            continue;
        section.persistence->setFilesystem(&filesystem_);
        section.persistence->setScene(&scene_);
        section.persistence->setFilePath(working + section.file);
    }
    if (filesystem_.exists(working + kTransferFile))
        filesystem_.remove(working + kTransferFile);
    ShowPersistence().processOldFiles(working);
    // A saved show named to start with becomes the working show, as the machine starts.
    const std::string startShow = configuration_->autoStartShow();
    // The descriptor is what marks a folder as a show. The copy has to come before the loading
    // below, which reads only the working folder; if it fails, the start goes on with what that
    // folder holds.
    if (!startShow.empty() && startShow != kWorkingShow && acceptable(startShow) &&
        filesystem_.exists(showFolder(startShow) + kDescriptor))
        copyShow(showFolder(startShow), working);
    // A part without a file keeps the state the scene already has. The library is passed over
    // here, as it has no persistence.
    for (Section& section : sections_)
        if (section.persistence && filesystem_.exists(section.persistence->filePath()))
            section.persistence->loadFile();
    // Listening starts once every file is in, so that loading one does not save another.
    for (Section& section : sections_)
        if (section.listen)
            section.listen();
    return true;
}

// Loads the player file a second time after start; the other sections are left alone. Before start
// the list is empty and this does nothing.
void ShowFiles::replaySavedMedia() {
    std::lock_guard lock(*scene_.getMutex());
    for (Section& section : sections_)
        if (section.key == "playback" && filesystem_.exists(section.persistence->filePath()))
            section.persistence->loadFile();
}

// Passes false, so with auto-save off the output and playback files keep what they held. Needs
// start to have run, since the configuration is made there.
bool ShowFiles::saveAll() {
    const Settled settled{filesystem_};
    return saveWorkingShow(false);
}

// asked means that someone saves on purpose, which overrules the auto-save setting. With auto-save
// off and asked false, audio, timecode and discovery are written while output and playback are
// not. Each save stands before "&& saved", so one failure is remembered without keeping the later
// files from being written.
bool ShowFiles::saveWorkingShow(bool asked) {
    std::lock_guard lock(*scene_.getMutex());
    bool saved = configuration_->saveFile();
    const bool autoSave = asked || configuration_->isAutoSave();
    for (Section& section : sections_)
        if (section.persistence && (autoSave || !section.followsAutoSave))
            saved = section.persistence->saveFile() && saved;
    return writeDescriptor(showFolder(kWorkingShow)) && saved;
}

// start and revertShow look for this file to tell whether a folder holds a show.
bool ShowFiles::writeDescriptor(const std::string& folder) {
    ShowPersistence descriptor;
    descriptor.setFilesystem(&filesystem_);
    descriptor.setFilePath(folder + kDescriptor);
    return descriptor.saveFile();
}

bool ShowFiles::acceptable(const std::string& name) {
    if (!name.empty() && ShowConfiguration::isAcceptableShowName(name))
        return true;
    TLOG_WARNING("Refused the show name '{}'", name);
    return false;
}

// The section's present state as JSON text, or an empty text on failure. Only for a section with a
// persistence, which is used without a check.
std::string ShowFiles::snapshot(Section& section) {
    ScenePersistence& persistence = *section.persistence;
    const std::string path = persistence.filePath();
    if (!section.followsAutoSave) {
        // Saved on every change anyway (and the audio file skips a save of what it wrote
        // last), so the working file is the state.
        std::string text;
        if (!persistence.saveFile() || !filesystem_.read(path, text))
            text.clear();
        return text;
    }
    const std::string transfer = showFolder(kWorkingShow) + kTransferFile;
    // The persistence is pointed at the transfer file for one save, so an export does not
    // overwrite the working file while auto-save is off. The old path has to be put back on
    // success and failure alike, or later saves would land in the transfer file.
    persistence.setFilePath(transfer);
    std::string text;
    if (!persistence.saveFile() || !filesystem_.read(transfer, text))
        text.clear();
    filesystem_.remove(transfer);
    persistence.setFilePath(path);
    return text;
}

std::string ShowFiles::librarySnapshot() {
    const std::string transfer = showFolder(kWorkingShow) + kTransferFile;
    MediaLibraryPersistence keeper;
    keeper.setFilesystem(&filesystem_);
    keeper.setMediaLibrary(&library_.library());
    keeper.setFilePath(transfer);
    keeper.saveFile();
    std::string text;
    // The save may still be under way when saveFile returns, so the file is read only after wait
    // reports that it went well.
    if (!keeper.wait() || !filesystem_.read(transfer, text))
        text.clear();
    filesystem_.remove(transfer);
    return text;
}

// Replaces the library with the one in text, or returns false and leaves the present one as it
// was.
bool ShowFiles::loadLibraryText(const std::string& text) {
    Json json;
    if (!Json::parseString(text, json) || json.type() != JSON_OBJECT)
        return false;
    // Read by a keeper of its own, so that files of older versions are taken too.
    const std::string transfer = showFolder(kWorkingShow) + kTransferFile;
    // Loaded into a fresh library first and handed over only after a good read, so a text that
    // fails halfway does not disturb the library in use.
    Ref<MediaLibrary> loaded(new MediaLibrary);
    MediaLibraryPersistence keeper;
    keeper.setFilesystem(&filesystem_);
    keeper.setMediaLibrary(loaded.get());
    keeper.setFilePath(transfer);
    const bool read = filesystem_.writeAtomically(transfer, text) && keeper.loadFile();
    filesystem_.remove(transfer);
    if (read)
        library_.reset(*loaded);
    return read;
}

// Copies the section files and then the descriptor. A file missing in the source is no failure,
// and the target keeps its own file of that name. After a failed copy the loop still tries the
// rest, and the result is false.
bool ShowFiles::copyShow(const std::string& from, const std::string& to, bool withLibrary) {
    if (!filesystem_.makeDirectories(to))
        return false;
    bool copied = true;
    for (const Section& section : sections_) {
        if (!withLibrary && !section.persistence)
            continue;
        std::string text;
        if (filesystem_.exists(from + section.file))
            copied = filesystem_.read(from + section.file, text) && filesystem_.writeAtomically(to + section.file, text) &&
                     copied;
    }
    std::string descriptor;
    // Comes after the sections, so a new folder does not count as a show before their files have
    // been tried.
    if (filesystem_.exists(from + kDescriptor))
        copied = filesystem_.read(from + kDescriptor, descriptor) &&
                 filesystem_.writeAtomically(to + kDescriptor, descriptor) && copied;
    return copied;
}

bool ShowFiles::loadWorkingShow(const std::string& libraryFrom) {
    const std::string working = showFolder(kWorkingShow);
    bool loaded = true;
    for (Section& section : sections_) {
        // For libraryFrom "a" the output is read from shows/default/output.json but the library
        // from shows/a/medialibrary.json. The other parts have been copied to the working folder
        // by then.
        const std::string path =
            (section.persistence ? working : showFolder(libraryFrom)) + section.file;
        if (!filesystem_.exists(path))
            continue;
        if (section.persistence) {
            loaded = section.persistence->loadFile() && loaded;
        } else {
            std::string text;
            loaded = filesystem_.read(path, text) && loadLibraryText(text) && loaded;
        }
    }
    return loaded;
}

bool ShowFiles::saveShow(const std::string& name) {
    const Settled settled{filesystem_};
    if (!acceptable(name))
        return false;
    std::lock_guard lock(*scene_.getMutex());
    // Saved with asked true, so that the files copied below are current even with auto-save off.
    // This takes the scene's lock again on the same thread, so that mutex has to be recursive.
    if (!saveWorkingShow(true))
        return false;
    if (name == kWorkingShow)
        return true;
    const std::string folder = showFolder(name);
    // The library as it is now: the working file follows it a tick later.
    const std::string library = librarySnapshot();
    // The library text is written last, so it is what the folder ends up with whatever the copy
    // put there. An empty text means the snapshot failed: the result is false, though the other
    // files are copied by then.
    return copyShow(showFolder(kWorkingShow), folder) && !library.empty() &&
           filesystem_.writeAtomically(folder + kLibraryFile, library);
}

bool ShowFiles::revertShow(const std::string& name) {
    const Settled settled{filesystem_};
    if (!acceptable(name))
        return false;
    std::lock_guard lock(*scene_.getMutex());
    // For the working show there is nothing to copy: its files are loaded again, which drops
    // changes that were not saved.
    if (name != kWorkingShow) {
        if (!filesystem_.exists(showFolder(name) + kDescriptor)) {
            TLOG_WARNING("There is no show '{}'", name);
            return false;
        }
        // The working library file is the library keeper's: it writes it from its own thread
        // as the library changes, and two writers of one file at once can fail or mix their
        // bytes. The library is loaded from the show itself, and the keeper saves it.
        if (!copyShow(showFolder(name), showFolder(kWorkingShow), false))
            return false;
    }
    return loadWorkingShow(name);
}

bool ShowFiles::clearShow(const std::string& name) {
    const Settled settled{filesystem_};
    if (!acceptable(name))
        return false;
    if (name != kWorkingShow) {
        TLOG_WARNING("Only the working show can be cleared, not '{}'", name);
        return false;
    }
    std::lock_guard lock(*scene_.getMutex());
    bool cleared = true;
    // Audio and discovery are marked as not cleared and keep their settings. The library has no
    // persistence to clear and is replaced by an empty one below.
    for (Section& section : sections_)
        if (section.cleared && section.persistence)
            cleared = section.persistence->clearFile() && cleared;
    library_.reset(MediaLibrary());
    return cleared;
}

std::string ShowFiles::exportShow() {
    std::lock_guard lock(*scene_.getMutex());
    JsonObject show;
    const std::string transfer = showFolder(kWorkingShow) + kTransferFile;
    ShowPersistence descriptor;
    descriptor.setFilesystem(&filesystem_);
    descriptor.setFilePath(transfer);
    std::string text;
    Json part;
    // The descriptor can only write itself to a file, so it goes through the transfer file to
    // become a part of the JSON.
    if (descriptor.saveFile() && filesystem_.read(transfer, text) && Json::parseString(text, part))
        show.emplace(kDescriptorKey, std::move(part));
    filesystem_.remove(transfer);
    for (Section& section : sections_) {
        text = section.persistence ? snapshot(section) : librarySnapshot();
        // A part whose text does not parse is left out, and the export goes on with the others.
        if (Json::parseString(text, part))
            show.emplace(section.key, std::move(part));
    }
    return Json(std::move(show)).toString(true);
}

// Everything that can refuse the show comes before the first section is touched, so notAShow,
// unknownSection and tooNew leave the scene as it was. failed is different: sections that loaded
// stay in place beside the one that did not.
ShowFiles::ImportResult ShowFiles::importShow(const std::string& bytes, const std::vector<std::string>& sections,
                                              bool force) {
    const Settled settled{filesystem_};
    Json show;
    if (!Json::parseString(bytes, show) || show.type() != JSON_OBJECT || !show.hasKey(kDescriptorKey) ||
        show[kDescriptorKey].type() != JSON_OBJECT)
        return ImportResult::notAShow;
    for (const std::string& key : sections)
        if (std::find(sectionKeys().begin(), sectionKeys().end(), key) == sectionKeys().end())
            return ImportResult::unknownSection;

    std::lock_guard lock(*scene_.getMutex());
    const std::string working = showFolder(kWorkingShow);
    ShowPersistence descriptor;
    descriptor.setFilesystem(&filesystem_);
    descriptor.setFilePath(working + kTransferFile);
    // The descriptor is read through the transfer file to learn its version without replacing the
    // working show's own one.
    const bool described = filesystem_.writeAtomically(working + kTransferFile, show[kDescriptorKey].toString(true)) &&
                           descriptor.loadFile();
    filesystem_.remove(working + kTransferFile);
    if (!described)
        return ImportResult::notAShow;
    if (descriptor.isShowTooNew() && !force)
        return ImportResult::tooNew;

    bool imported = true;
    for (Section& section : sections_) {
        // An empty list selects every section. With only "audio" in it the others are skipped,
        // even when the show holds them.
        if (!sections.empty() && std::find(sections.begin(), sections.end(), section.key) == sections.end())
            continue;
        // A section that was asked for but is not in the show is passed over and does not make the
        // import fail.
        if (!show.hasKey(section.key))
            continue;
        const std::string text = show[section.key].toString(true);
        // The library goes straight into memory and its working file is not written here. The
        // other sections are written to their working files first, because a persistence loads
        // from its file.
        if (!section.persistence)
            imported = loadLibraryText(text) && imported;
        else
            imported = filesystem_.writeAtomically(working + section.file, text) &&
                       section.persistence->loadFile() && imported;
    }
    return imported ? ImportResult::imported : ImportResult::failed;
}

} // namespace tessarine
