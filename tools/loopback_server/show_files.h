#pragma once
// The loopback server's shows, kept by the SDK's persistence files in the data folder:
//   config/configuration.json      the show configuration (auto-save, auto-start, timecode)
//   shows/<name>/                  one folder per show; "default" is the working show:
//     show.json                    the show descriptor (format and firmware version, time)
//     output.json audio.json player.json timecode.json discovery.json medialibrary.json
// The working show's files follow the scene and the library as they change (the output and
// player files only while auto-save is on); saving, reverting and clearing a show by name, and
// exporting and importing the working show as one file, go through here.
#include "glimvane/core/refcounted.h"

#include <memory>
#include <string>
#include <vector>

namespace tessarine {

class ConfigurationPersistence;
class Filesystem;
class LibraryEditor;
class MediaLibraryPersistence;
class Scene;
class ScenePersistence;
class ShowPersistence;
class WriteBehindFilesystem;

class ShowFiles {
public:
    // The section keys of a show file, in the order a client lists them.
    static const std::vector<std::string>& sectionKeys();

    // The files' saves on change are written behind; the operations below return once what
    // they wrote is in the files.
    ShowFiles(WriteBehindFilesystem& filesystem, Scene& scene, LibraryEditor& library,
              const std::string& dataFolder);
    ~ShowFiles();

    // The working library file's path, for its keeper.
    std::string libraryPath() const;
    // Loads each file of the settings and the working show that exists into the seeded scene
    // (the working show first takes the files of the saved show the configuration names to
    // start with), then follows the scene's changes. False when a folder cannot be made.
    bool start();
    // Plays again what the working show's feeds played. At start() the feeds refuse it: the
    // library is not read and the players do not run yet. Call once they do.
    void replaySavedMedia();
    // Every file of the settings and the working show; the output and player files only while
    // auto-save is on, so that a stop does not save what the operator chose not to.
    bool saveAll();

    // The show hooks. A name that is not one file name is refused (false).
    // Saves the working show, and for another name copies it into that show's folder.
    bool saveShow(const std::string& name);
    // The working show takes that show's saved files (its own for "default") again.
    bool revertShow(const std::string& name);
    // Playback, video and timecode settings back to their defaults and an empty media library;
    // the discovery settings and the audio devices (chosen only through the feeds) stay.
    bool clearShow(const std::string& name);

    // The working show as it is now, as the bytes of one show file.
    std::string exportShow();
    enum class ImportResult { imported, notAShow, unknownSection, tooNew, failed };
    // Takes the listed sections (all of them when none is listed) of a show file into the
    // working show. A show written in a newer format is refused unless forced.
    ImportResult importShow(const std::string& bytes, const std::vector<std::string>& sections, bool force);

private:
    struct Section;

    // A name that stays one file name; refusals are logged.
    static bool acceptable(const std::string& name);
    std::string showFolder(const std::string& name) const;
    // asked: an operator's save, which saves the output and player files whatever auto-save says.
    bool saveWorkingShow(bool asked);
    // The section file's text as its persistence would write it now; a file that obeys
    // auto-save is left as it is.
    std::string snapshot(Section& section);
    std::string librarySnapshot();
    // Loads a library file's text into the working library; false when it does not read.
    bool loadLibraryText(const std::string& text);
    bool writeDescriptor(const std::string& folder);
    bool copyShow(const std::string& from, const std::string& to, bool withLibrary = true);
    // The library is read from the show `libraryFrom` names: the working show's copy of it may
    // be rewritten meanwhile by the library's own automatic save.
    bool loadWorkingShow(const std::string& libraryFrom);

    WriteBehindFilesystem& filesystem_;
    Scene& scene_;
    LibraryEditor& library_;
    std::string dataFolder_;
    std::unique_ptr<ConfigurationPersistence> configuration_;
    std::vector<Section> sections_;
};

} // namespace tessarine
