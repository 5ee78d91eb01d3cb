#pragma once
// Feeds a Filewatch with the changes that the Linux kernel reports (inotify) for watched
// folders: entries created, written, moved in or out, and deleted. A file being written is
// reported once it is closed, so that a consumer never reads it half written.
#include "glimvane/util/export.h"

#include <memory>
#include <string>

namespace tessarine {

class Filewatch;

class GLIM_EXPORT FilewatchInotifySource {
public:
    // Starts a thread that reads the kernel's events; the watch must outlive the source.
    explicit FilewatchInotifySource(Filewatch& target);
    // Stops and joins the thread.
    ~FilewatchInotifySource();

    FilewatchInotifySource(const FilewatchInotifySource&) = delete;
    FilewatchInotifySource& operator=(const FilewatchInotifySource&) = delete;

    // Watches the direct entries of a folder (or a single file). Event paths are the
    // folder's path joined with the entry's name, as a directory listing gives them. False,
    // logged, when the kernel refuses the watch.
    bool addPath(const std::string& path);
    bool removePath(const std::string& path);

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace tessarine
