#pragma once
// Holds back what the calling thread logs while a piece of work may still be thrown away: a
// reader that goes ahead on its own and, when it meets something it cannot settle, leaves the
// work to another way that logs again. Kept lines are written at release() with their own
// levels, places and texts; a hold dropped unreleased forgets them.
#include "glimvane/util/log.h"

#include <string>
#include <vector>

namespace tessarine {

class LogHold {
public:
    // From now on, this thread's lines are kept by this hold. Holds do not nest: an inner hold
    // keeps the lines until it goes, then the outer one keeps them again.
    LogHold();
    ~LogHold();
    LogHold(const LogHold&) = delete;
    LogHold& operator=(const LogHold&) = delete;

    // Lines logged while a hold is paused are not kept by it; the outer hold, if any, keeps
    // them. A paused hold resumes keeping lines at resume().
    void pause();
    void resume();

    // Ends the hold and writes the kept lines in the order they came.
    void release();
    // Ends the hold and forgets the kept lines.
    void discard();

    // Called by the logger: true when the line was kept.
    static bool keep(LogLevel level, const LogLoc& location, std::string_view object,
                     std::string& message);

private:
    struct Line {
        LogLevel level;
        LogLoc location;
        std::string object;
        std::string message;
    };
    void end();

    std::vector<Line> lines_;
    LogHold* outer_;
    bool holding_ = true;
};

} // namespace tessarine
