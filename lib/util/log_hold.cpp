/*
 * Links a thread's holds through outer_, with t_hold at the one now keeping lines; keep() appends
 * there, or returns false when there is none.
 */
#include "util/log_hold.h"

#include <utility>

namespace tessarine {

namespace {

thread_local LogHold* t_hold = nullptr;

} // namespace

LogHold::LogHold() : outer_(t_hold) { t_hold = this; }

LogHold::~LogHold() { end(); }

void LogHold::end() {
    if (!holding_)
        return;
    holding_ = false;
    // A paused hold is not in t_hold, so ending it leaves the current one in place.
    if (t_hold == this)
        t_hold = outer_;
}

void LogHold::pause() {
    if (holding_ && t_hold == this)
        t_hold = outer_;
}

void LogHold::resume() {
    if (holding_ && t_hold != this) {
        // Another hold may have become current during the pause, so outer_ is taken afresh.
        outer_ = t_hold;
        t_hold = this;
    }
}

void LogHold::release() {
    // Ending first means t_hold no longer points here while the lines are written.
    end();
    std::vector<Line> lines = std::move(lines_);
    for (Line& line : lines)
        Log::write_line(line.level, line.location, line.object, std::move(line.message));
}

void LogHold::discard() {
    end();
    lines_.clear();
}

bool LogHold::keep(LogLevel level, const LogLoc& location, std::string_view object,
                   std::string& message) {
    LogHold* hold = t_hold;
    if (hold == nullptr)
        return false;
    hold->lines_.push_back({level, location, std::string(object), std::move(message)});
    return true;
}

} // namespace tessarine
