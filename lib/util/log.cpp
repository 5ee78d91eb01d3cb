#include "glimvane/util/log.h"

#include "glimvane/time/ustclock.h"

#include <boost/circular_buffer.hpp>
#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace tessarine {

LogLevel Log::_logLevel = LogLevel::DEBUG;

namespace {

constexpr size_t kHistoryCapacity = 20000;

struct LogFile {
    std::string path;
    std::ofstream stream;
    LogLevel minimum;
};

struct CallbackRecord {
    LogCallback function;
    void* user;
};

struct LogState {
    std::mutex lock;
    boost::circular_buffer<LogEntry> history{kHistoryCapacity};
    std::vector<std::unique_ptr<LogFile>> files;
    std::vector<CallbackRecord> callbacks;
    int64_t lastTime = 0;
};

// The flag outlives the state: it is trivially destructible, so other static destructors
// that log after ours see it set and return without touching the freed state.
std::atomic<bool> g_shutDown{false};

struct LogStateOwner {
    LogState* state = new LogState;
    ~LogStateOwner() {
        g_shutDown.exchange(true);
        state->callbacks.clear();
        while (!state->files.empty())
            state->files.pop_back();
        delete state;
    }
};

// Made on first use rather than by a static initialiser of this file: code that logs from
// static initialisers of other files (whose order against this one is unspecified) finds it
// ready, and static objects made before the first log call are destroyed after it, so they
// may still log from their destructors.
LogState& logState() {
    static LogStateOwner owner;
    return *owner.state;
}

bool shutDown() { return g_shutDown.load(std::memory_order_acquire); }

// "%s:%-4d" or "[%s]" went into 128-byte buffers: at most 127 characters survive.
std::string_view cut127(std::string_view text) { return text.substr(0, std::min<size_t>(text.size(), 127)); }

template <typename Out>
void appendPlainLine(Out& out, const LogEntry& entry) {
    fmt::format_to(std::back_inserter(out), "{:.3f} ({:+.3f}) {:>7} {:>30}() ",
                   double(entry.time) / 1e9, double(entry.delta) / 1e9, toStr(entry.level),
                   entry.location.function ? entry.location.function : "");
    fmt::memory_buffer where;
    fmt::format_to(std::back_inserter(where), "{}:{:<4}",
                   entry.location.file ? entry.location.file : "", entry.location.line);
    fmt::format_to(std::back_inserter(out), "{:>30} ",
                   cut127(std::string_view(where.data(), where.size())));

    std::string object;
    if (!entry.object.empty())
        object = std::string(cut127("[" + entry.object + "]"));
    // Centred in 16 columns; an odd spare column goes before the text.
    size_t spare = object.size() < 16 ? 16 - object.size() : 0;
    size_t before = (spare + 1) / 2;
    size_t after = spare - before;
    out.append(std::string(before, ' '));
    out.append(object);
    out.append(std::string(after, ' '));
    out.append(std::string_view(": "));
    out.append(entry.message);
    out.push_back('\n');
}

std::string csvLine(const LogEntry& entry) {
    std::string quoted;
    quoted.reserve(entry.message.size() + 2);
    quoted.push_back('"');
    for (char c : entry.message) {
        if (c == '"')
            quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return fmt::format("{:.5f},{},{}:{},{},{}\n", double(entry.time) / 1e9, toStr(entry.level),
                       entry.location.file ? entry.location.file : "", entry.location.line,
                       entry.object, quoted);
}

template <typename LineOf>
void dump(const std::string& path, const char* header, LineOf lineOf) {
    if (shutDown())
        return;
    std::lock_guard guard(logState().lock);
    std::ofstream out;
    out.exceptions(std::ios::failbit | std::ios::badbit);
    out.open(path, std::ios::out | std::ios::trunc);
    if (header)
        out << header;
    for (const LogEntry& entry : logState().history)
        out << lineOf(entry);
    out.close();
}

} // namespace

const char* toStr(LogLevel level) {
    switch (level) {
    case LogLevel::TRACE: return "TRACE";
    case LogLevel::DEBUG: return "DEBUG";
    case LogLevel::INFO: return "INFO";
    case LogLevel::WARNING: return "WARNING";
    case LogLevel::ERROR: return "ERROR";
    case LogLevel::FATAL: return "FATAL";
    }
    return "unknown";
}

void Log::write_line(LogLevel level, const LogLoc& location, std::string_view object,
                     const char* message) {
    write_line(level, location, object, std::string(message ? message : ""));
}

void Log::write_line(LogLevel level, const LogLoc& location, std::string_view object,
                     std::string message) {
    if (shutDown())
        return;
    const int64_t t = ustclock_get();
    LogState& state = logState();
    std::lock_guard guard(state.lock);
    state.history.push_back(
        LogEntry{t, t - state.lastTime, level, location, std::move(message), std::string(object)});
    state.lastTime = t;
    const LogEntry& entry = state.history.back();
    if (!state.files.empty()) {
        fmt::memory_buffer line;
        appendPlainLine(line, entry);
        for (auto& file : state.files) {
            if (int32_t(entry.level) >= int32_t(file->minimum))
                file->stream.write(line.data(), std::streamsize(line.size()));
        }
    }
    for (const CallbackRecord& callback : state.callbacks)
        callback.function(entry, callback.user);
}

std::string Log::format_msg(const LogEntry& entry) {
    std::string line;
    line.reserve(128 + entry.message.size());
    appendPlainLine(line, entry);
    return line;
}

std::string Log::format_msg_csv(const LogEntry& entry) { return csvLine(entry); }

bool Log::add_file(const std::string& path, LogLevel minimum, bool truncate) {
    auto file = std::make_unique<LogFile>();
    file->path = path;
    file->minimum = minimum;
    file->stream.open(path, std::ios::out | (truncate ? std::ios::trunc : std::ios::app));
    if (!file->stream) {
        TLOG_ERROR("Failed to open {} for writing", path);
        return false;
    }
    if (!shutDown()) {
        std::lock_guard guard(logState().lock);
        logState().files.push_back(std::move(file));
    }
    TLOG_INFO("Opened log file {} for writing", path);
    return true;
}

void Log::add_callback(LogCallback callback, void* user) {
    if (shutDown())
        return;
    std::lock_guard guard(logState().lock);
    logState().callbacks.push_back({callback, user});
}

void Log::remove_callbacks() {
    if (shutDown())
        return;
    std::lock_guard guard(logState().lock);
    logState().callbacks.clear();
}

void Log::flush() {
    if (shutDown())
        return;
    std::lock_guard guard(logState().lock);
    for (auto& file : logState().files)
        file->stream.flush();
}

void Log::close_files() {
    if (shutDown())
        return;
    std::lock_guard guard(logState().lock);
    while (!logState().files.empty())
        logState().files.pop_back();
}

void Log::dump_plaintext(const std::string& path) { dump(path, nullptr, format_msg); }

void Log::dump_csv(const std::string& path) {
    dump(path, "time,level,location,object,message\n", csvLine);
}

void Log::clear() {
    if (shutDown())
        return;
    std::lock_guard guard(logState().lock);
    logState().history.clear();
}

void Log::terminal_logger(const LogEntry& entry, void* user) {
    auto level = uint32_t(entry.level);
    if (level < uint32_t(LogLevel::INFO) || level < uint32_t(_logLevel))
        return;
    const char* colour = "\033[0m";
    if (entry.level == LogLevel::WARNING)
        colour = "\033[93m";
    else if (entry.level == LogLevel::ERROR || entry.level == LogLevel::FATAL)
        colour = "\033[91m";
    std::fprintf(static_cast<FILE*>(user), "%8.3f %s%8s %s%20s:%-4d %s%12s %s%s%s\n",
                 double(entry.time) / 1e9, colour, toStr(entry.level), "\033[96m",
                 entry.location.file ? entry.location.file : "", entry.location.line,
                 "\033[94m", "", colour, entry.message.c_str(), "\033[0m");
}

void Log::set_log_level(std::string_view name) {
    static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
        {"TRACE", LogLevel::TRACE},     {"DEBUG", LogLevel::DEBUG}, {"INFO", LogLevel::INFO},
        {"WARNING", LogLevel::WARNING}, {"ERROR", LogLevel::ERROR}, {"FATAL", LogLevel::FATAL}};
    LogLevel level = LogLevel::DEBUG;
    for (const auto& [text, value] : kNames)
        if (text == name)
            level = value;
    _logLevel = level;
}

} // namespace tessarine
