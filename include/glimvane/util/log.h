#pragma once
// The SDK's process-wide logger. Every entry goes to a history ring, to the log files whose
// level admits it and to every registered callback. Entries take one order, the same in the
// history and the files; callbacks get them one at a time, in that order.
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <string_view>

#include <fmt/core.h>

namespace tessarine {

enum class LogLevel : int32_t { TRACE = 0, DEBUG = 1, INFO = 2, WARNING = 3, ERROR = 4, FATAL = 5 };

// "TRACE" ... "FATAL"; any other value gives "unknown".
GLIM_EXPORT const char* toStr(LogLevel level);

// Where a log call stands. The pointers are kept for the life of the process: pass literals.
struct GLIM_EXPORT LogLoc {
    const char* file;
    int32_t line;
    const char* function;
};

struct GLIM_EXPORT LogEntry {
    int64_t time;  // SDK clock, nanoseconds
    int64_t delta; // time minus the time of the entry written before it
    LogLevel level;
    LogLoc location;
    std::string message;
    std::string object;
};

using LogCallback = void (*)(const LogEntry&, void*);

class GLIM_EXPORT Log {
public:
    // Read by the terminal printer only.
    static LogLevel _logLevel;

    static void write_line(LogLevel level, const LogLoc& location, std::string_view object,
                           const char* message);
    static void write_line(LogLevel level, const LogLoc& location, std::string_view object,
                           std::string message);

    // A format string only known at run time goes in as fmt::runtime(text).
    template <typename... Args>
    static void writeFormatted(LogLevel level, const LogLoc& location, std::string_view object,
                               fmt::format_string<Args...> format, Args&&... args) {
        write_line(level, location, object,
                   fmt::vformat(format, fmt::make_format_args(args...)));
    }
    static std::string format_msg(const LogEntry& entry);
    static std::string format_msg_csv(const LogEntry& entry);

    static bool add_file(const std::string& path, LogLevel minimum, bool truncate);
    static void add_callback(LogCallback callback, void* user);
    static void remove_callbacks();
    static void flush();
    static void close_files();

    // Both throw std::ios_base::failure when the file cannot be written.
    static void dump_plaintext(const std::string& path);
    static void dump_csv(const std::string& path);
    static void clear();

    // user is a FILE* (stderr in the desktop program).
    static void terminal_logger(const LogEntry& entry, void* user);
    static void set_log_level(std::string_view name);
};

} // namespace tessarine

// Builds the call site's location: file base name, line, function.
#define TLOG_LOC (::tessarine::LogLoc{__FILE_NAME__, __LINE__, __func__})

#define TLOG(level, ...) ::tessarine::Log::writeFormatted(level, TLOG_LOC, std::string_view{}, __VA_ARGS__)
#define TLOG_OBJ(level, object, ...) ::tessarine::Log::writeFormatted(level, TLOG_LOC, object, __VA_ARGS__)
#define TLOG_TRACE(...) TLOG(::tessarine::LogLevel::TRACE, __VA_ARGS__)
#define TLOG_DEBUG(...) TLOG(::tessarine::LogLevel::DEBUG, __VA_ARGS__)
#define TLOG_INFO(...) TLOG(::tessarine::LogLevel::INFO, __VA_ARGS__)
#define TLOG_WARNING(...) TLOG(::tessarine::LogLevel::WARNING, __VA_ARGS__)
#define TLOG_ERROR(...) TLOG(::tessarine::LogLevel::ERROR, __VA_ARGS__)
#define TLOG_FATAL(...) TLOG(::tessarine::LogLevel::FATAL, __VA_ARGS__)
