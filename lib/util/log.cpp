#include "glimvane/util/log.h"

#include "glimvane/time/ustclock.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <vector>

namespace tessarine {

LogLevel Log::_logLevel = LogLevel::DEBUG;

namespace {

constexpr size_t kHistoryCapacity = 20000;

// Lines collect in blocks of about this size before they reach a file's stream.
constexpr size_t kFileBlock = 64 * 1024;

// Lines collect in `block` under the logger's lock; a full block goes to the stream after the
// lock is let go, so that no writer waits for the system call. `writing` keeps the blocks in
// order: it is taken, under the logger's lock, when a block is taken out.
struct LogFile {
    std::string path;
    std::ofstream stream;
    LogLevel minimum;
    std::string block;
    std::mutex writing;

    LogFile() { block.reserve(2 * kFileBlock); }
    ~LogFile() { drain(); }
    // Everything collected so far into the stream. Under the logger's lock.
    void drain() {
        std::lock_guard guard(writing);
        stream.write(block.data(), std::streamsize(block.size()));
        block.clear();
    }
};

struct OutgoingBlock {
    LogFile* file; // `writing` held
    std::string text;
};

struct CallbackRecord {
    LogCallback function;
    void* user;
};

// The newest entries. Storage for all of them is reserved at once; when full, a new entry is
// copied into the oldest one's slot, whose strings keep their buffers: once the ring has
// gone round, recording allocates and frees nothing (freeing another thread's strings would
// also contend for that thread's allocator arena).
class History {
public:
    History() { m_entries.reserve(kHistoryCapacity); }

    const LogEntry& push(const LogEntry& entry) {
        if (m_entries.size() < kHistoryCapacity) {
            m_entries.push_back(entry);
            return m_entries.back();
        }
        LogEntry& slot = m_entries[m_oldest];
        slot = entry;
        m_oldest = (m_oldest + 1) % kHistoryCapacity;
        return slot;
    }

    void clear() {
        m_entries.clear();
        m_oldest = 0;
    }

    // Oldest first.
    template <typename Visit>
    void forEach(Visit visit) const {
        for (size_t i = 0; i < m_entries.size(); ++i)
            visit(m_entries[(m_oldest + i) % m_entries.size()]);
    }

private:
    std::vector<LogEntry> m_entries;
    size_t m_oldest = 0; // slot of the oldest entry once full
};

// An entry written by a callback while it was handed another entry. It is recorded after
// that entry's callbacks return; `toCallbacks` is false for entries that callbacks write
// while handling such an entry, so that a callback that logs whatever it gets cannot feed
// itself for ever.
struct NestedEntry {
    LogEntry entry;
    bool toCallbacks;
};

// A mutex that spins briefly before it sleeps: the logger's lock is held for well under a
// microsecond, less than putting a waiter to sleep and waking it costs.
class SpinningMutex {
public:
    SpinningMutex() {
        pthread_mutexattr_t attributes;
        pthread_mutexattr_init(&attributes);
        pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_ADAPTIVE_NP);
        pthread_mutex_init(&m_mutex, &attributes);
        pthread_mutexattr_destroy(&attributes);
    }
    SpinningMutex(const SpinningMutex&) = delete;
    SpinningMutex& operator=(const SpinningMutex&) = delete;
    void lock() { pthread_mutex_lock(&m_mutex); }
    bool try_lock() { return pthread_mutex_trylock(&m_mutex) == 0; }
    void unlock() { pthread_mutex_unlock(&m_mutex); }

private:
    pthread_mutex_t m_mutex;
};

// An entry on its way in. It lives on the stack of the thread that logs, which waits until
// it is recorded.
struct PendingEntry {
    LogEntry entry;
    fmt::memory_buffer tail; // the line's tail, when the writer formatted it beforehand
    bool hasTail = false;
    PendingEntry* next = nullptr;
    std::atomic<uint32_t>* signal = nullptr; // the writer's t_signal
};

// Per thread, for the entry it waits for: kWaiting, then kRecorded; kAsleep while it sleeps.
// A thread's own word rather than one in the entry: the recording thread may still touch it
// just after the writer has returned.
constexpr uint32_t kWaiting = 0, kRecorded = 1, kAsleep = 2;
__attribute__((tls_model("initial-exec"))) thread_local std::atomic<uint32_t> t_signal{kWaiting};

struct LogState {
    SpinningMutex lock;
    // Entries waiting to be recorded, the newest first. Whichever writer holds the lock
    // records all of them, in the order they came, so that eight threads that log at once do
    // not hand the lock to each other once per entry.
    std::atomic<PendingEntry*> pending{nullptr};
    History history;
    std::vector<std::unique_ptr<LogFile>> files;
    // How many files are open, read without the lock to decide whether to format the line
    // before taking it.
    std::atomic<size_t> fileCount{0};
    std::vector<CallbackRecord> callbacks;
    int64_t lastTime = 0;
    std::vector<NestedEntry> nested;
    // Set under the lock once files and callbacks were let go at process exit.
    std::atomic<bool> closed{false};
};

// The flag and the state outlive every static destructor: other code that logs while the
// process exits, from its destructors or from threads still running, finds the flag set, or
// (having read it just before it was set) still finds valid memory.
std::atomic<bool> g_shutDown{false};
LogState* g_state = nullptr;

// 0 outside the logger; 1 while this thread hands an entry to the callbacks (and holds the
// lock); 2 while it hands them an entry that a callback wrote.
__attribute__((tls_model("initial-exec"))) thread_local int t_delivering = 0;

bool shutDown() { return g_shutDown.load(); }

// Process exit: flush and close the files, drop the callbacks (their user data may be gone
// with the statics). Under the lock.
void closeAtShutDown(LogState& state) {
    if (state.closed.load(std::memory_order_relaxed))
        return;
    state.callbacks.clear();
    state.fileCount = 0;
    while (!state.files.empty())
        state.files.pop_back();
    state.closed = true;
}

void recordPending(LogState& state);
void recordQueued(LogState& state);

// Full blocks, taken out under the lock and written after it is let go.
std::vector<OutgoingBlock> takeFullBlocks(LogState& state) {
    std::vector<OutgoingBlock> full;
    for (auto& file : state.files) {
        if (file->block.size() >= kFileBlock) {
            file->writing.lock();
            full.push_back({file.get(), std::move(file->block)});
            file->block = std::string();
            file->block.reserve(2 * kFileBlock);
        }
    }
    return full;
}

void writeBlocks(std::vector<OutgoingBlock>& blocks) {
    for (OutgoingBlock& block : blocks) {
        block.file->stream.write(block.text.data(), std::streamsize(block.text.size()));
        block.file->writing.unlock();
    }
}

// Every holder of the lock lets go through here. Whoever lets go looks again for entries
// queued meanwhile (their writers may sleep, counting on that) and for process exit, which
// does not wait for a thread that holds the lock (it may sit in a slow callback): when exit
// finds the lock taken, the holder closes the files on its way out.
void unlockState(LogState& state) {
    for (;;) {
        std::vector<OutgoingBlock> full = takeFullBlocks(state);
        state.lock.unlock();
        writeBlocks(full);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const bool closing = shutDown() && !state.closed.load();
        if (!closing && state.pending.load(std::memory_order_relaxed) == nullptr)
            return;
        if (!state.lock.try_lock())
            return; // its holder looks again when it lets go
        if (shutDown())
            closeAtShutDown(state);
        recordPending(state);
    }
}

class StateLock {
public:
    explicit StateLock(LogState& state) : m_state(state) { m_state.lock.lock(); }
    ~StateLock() { unlockState(m_state); }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

private:
    LogState& m_state;
};

struct LogStateOwner {
    LogStateOwner() { g_state = new LogState; }
    ~LogStateOwner() {
        g_shutDown.exchange(true);
        // Exit called from a callback: this thread holds the lock and closes on its way out.
        if (t_delivering == 0 && g_state->lock.try_lock()) {
            closeAtShutDown(*g_state);
            unlockState(*g_state); // lets go writers that queued meanwhile
        }
    }
};

// Made on first use rather than by a static initialiser of this file: code that logs from
// static initialisers of other files (whose order against this one is unspecified) finds it
// ready, and static objects made before the first log call are destroyed after it, so they
// may still log from their destructors.
LogState& logState() {
    static LogStateOwner owner;
    return *g_state;
}

// "%s:%-4d" or "[%s]" went into 128-byte buffers: at most 127 characters survive.
std::string_view cut127(std::string_view text) { return text.substr(0, std::min<size_t>(text.size(), 127)); }

// The plain-text line in two parts: the time and delta, known only once the entry has its
// place in the order, and the rest, which a thread formats before it takes the lock.
// Nanoseconds as seconds with three decimals, as printf's "%.3f" (with `sign`: "%+.3f")
// prints the double nanoseconds / 1e9. The double is rounded from the exact value by far
// less than the 1e-9 that separates the exact value from a half-way point between two
// printed values, except at exact half-way points and beyond 2^52 ns (52 days): so rounding
// the integer gives the same text, several times faster. The rest goes through fmt.
void appendSeconds3(fmt::memory_buffer& out, int64_t nanos, bool sign) {
    constexpr int64_t kExactBelow = int64_t(1) << 52;
    const bool negative = nanos < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(nanos) : uint64_t(nanos);
    const uint64_t below = magnitude % 1'000'000;
    if (magnitude >= uint64_t(kExactBelow) || below == 500'000) {
        if (sign)
            fmt::format_to(fmt::appender(out), "{:+.3f}", double(nanos) / 1e9);
        else
            fmt::format_to(fmt::appender(out), "{:.3f}", double(nanos) / 1e9);
        return;
    }
    const uint64_t millis = magnitude / 1'000'000 + (below > 500'000 ? 1 : 0);
    if (negative)
        out.push_back('-');
    else if (sign)
        out.push_back('+');
    const fmt::format_int seconds(millis / 1000);
    out.append(seconds.data(), seconds.data() + seconds.size());
    const unsigned fraction = unsigned(millis % 1000);
    out.push_back('.');
    out.push_back(char('0' + fraction / 100));
    out.push_back(char('0' + fraction / 10 % 10));
    out.push_back(char('0' + fraction % 10));
}

void appendLineHead(fmt::memory_buffer& out, const LogEntry& entry) {
    appendSeconds3(out, entry.time, false);
    out.push_back(' ');
    out.push_back('(');
    appendSeconds3(out, entry.delta, true);
    out.push_back(')');
    out.push_back(' ');
}

void appendText(fmt::memory_buffer& out, std::string_view text) {
    out.append(text.data(), text.data() + text.size());
}

void appendBlanks(fmt::memory_buffer& out, size_t count) {
    for (size_t i = 0; i < count; ++i)
        out.push_back(' ');
}

// printf's "%Ns": widths count bytes, and only pad.
void appendRight(fmt::memory_buffer& out, std::string_view text, size_t width) {
    appendBlanks(out, text.size() < width ? width - text.size() : 0);
    appendText(out, text);
}

void appendLineTail(fmt::memory_buffer& out, const LogEntry& entry) {
    appendRight(out, toStr(entry.level), 7);
    out.push_back(' ');
    appendRight(out, entry.location.function ? entry.location.function : "", 30);
    appendText(out, "() ");

    fmt::memory_buffer where;
    appendText(where, entry.location.file ? entry.location.file : "");
    where.push_back(':');
    const fmt::format_int line(entry.location.line);
    appendText(where, std::string_view(line.data(), line.size()));
    appendBlanks(where, line.size() < 4 ? 4 - line.size() : 0);
    appendRight(out, cut127(std::string_view(where.data(), where.size())), 30);
    out.push_back(' ');

    // Centred in 16 columns; an odd spare column goes before the text.
    size_t objectSize = entry.object.empty() ? 0 : std::min<size_t>(entry.object.size() + 2, 127);
    size_t spare = objectSize < 16 ? 16 - objectSize : 0;
    appendBlanks(out, (spare + 1) / 2);
    if (objectSize != 0) {
        out.push_back('[');
        appendText(out, std::string_view(entry.object).substr(0, objectSize - 1));
        if (objectSize == entry.object.size() + 2)
            out.push_back(']');
    }
    appendBlanks(out, spare / 2);
    appendText(out, ": ");
    appendText(out, entry.message);
    out.push_back('\n');
}

// Records one entry: its delta, its place in the history, its line in every file that admits
// it, then the callbacks. `tail`: the line's tail when the writer formatted it beforehand.
// Under the lock.
void record(LogState& state, LogEntry& entry, const fmt::memory_buffer* tail, bool toCallbacks) {
    entry.delta = entry.time - state.lastTime;
    state.lastTime = entry.time;
    const LogEntry& stored = state.history.push(entry);
    if (!state.files.empty()) {
        fmt::memory_buffer head;
        appendLineHead(head, stored);
        fmt::memory_buffer late;
        if (!tail) {
            appendLineTail(late, stored);
            tail = &late;
        }
        for (auto& file : state.files) {
            if (int32_t(stored.level) >= int32_t(file->minimum)) {
                file->block.append(head.data(), head.size());
                file->block.append(tail->data(), tail->size());
            }
        }
    }
    if (!toCallbacks)
        return;
    // The flag is read before each callback: once exit has begun, their user data may be gone.
    for (size_t i = 0; i < state.callbacks.size() && !shutDown(); ++i) {
        const CallbackRecord callback = state.callbacks[i];
        try {
            callback.function(stored, callback.user);
        } catch (...) {
            // A failing callback must not stop the entry reaching the others, nor throw out
            // of the log call of code that never expects that.
        }
    }
}

// Entries that callbacks wrote, in the order they wrote them, until none are left.
void recordNested(LogState& state) {
    while (!state.nested.empty() && !shutDown()) {
        std::vector<NestedEntry> batch;
        batch.swap(state.nested);
        for (NestedEntry& nested : batch) {
            if (shutDown())
                break;
            record(state, nested.entry, nullptr, nested.toCallbacks);
        }
    }
    state.nested.clear();
}

// Records every waiting entry, oldest first, with what their callbacks write, and lets their
// writers go. Under the lock. At process exit, only lets them go.
void recordPending(LogState& state) {
    // Entries that arrive meanwhile are taken too, up to a bound: the shared lines then stay
    // with one processor for a run of entries.
    for (int batch = 0; batch < 8 && state.pending.load(std::memory_order_relaxed); ++batch)
        recordQueued(state);
}

void recordQueued(LogState& state) {
    PendingEntry* newestFirst = state.pending.exchange(nullptr, std::memory_order_acquire);
    PendingEntry* next = nullptr;
    for (PendingEntry* p = newestFirst; p;) {
        PendingEntry* older = p->next;
        p->next = next;
        next = p;
        p = older;
    }
    for (PendingEntry* p = next; p;) {
        // Read first: once its writer is let go, the entry is gone.
        PendingEntry* after = p->next;
        std::atomic<uint32_t>* signal = p->signal;
        if (!shutDown()) {
            t_delivering = 1;
            try {
                record(state, p->entry, p->hasTail ? &p->tail : nullptr, true);
                t_delivering = 2;
                recordNested(state);
            } catch (...) {
                // Out of memory while recording: the entry is lost, its writer goes on.
                state.nested.clear();
            }
            t_delivering = 0;
        }
        if (signal->exchange(kRecorded, std::memory_order_release) == kAsleep)
            signal->notify_one();
        p = after;
    }
}

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Queues the entry, then waits until it is recorded: by this thread when the lock is free,
// else by the thread that holds it. Waking a sleeping writer would cost the recording thread
// a system call per entry, so a writer first spins briefly (the holder records queued
// entries within a microsecond or so), then yields its processor a while (to the holder, on
// a busy machine), and sleeps only when the wait grows long, as behind a slow callback.
void recordOrWait(LogState& state, PendingEntry& mine) {
    t_signal.store(kWaiting, std::memory_order_relaxed);
    mine.signal = &t_signal;
    PendingEntry* head = state.pending.load(std::memory_order_relaxed);
    do {
        mine.next = head;
    } while (!state.pending.compare_exchange_weak(head, &mine, std::memory_order_seq_cst,
                                                  std::memory_order_relaxed));
    constexpr int kSpins = 64;
    constexpr int kYields = 2000;
    for (int round = 0;; ++round) {
        if (t_signal.load(std::memory_order_acquire) == kRecorded)
            return;
        if (round % 16 == 0 || round >= kSpins) {
            if (state.lock.try_lock()) {
                recordPending(state);
                unlockState(state);
                continue;
            }
            if (round >= kSpins + kYields) {
                // The holder looks for queued entries after it lets go, so this one is
                // recorded without this thread.
                uint32_t expected = kWaiting;
                if (t_signal.compare_exchange_strong(expected, kAsleep, std::memory_order_acquire)) {
                    while (t_signal.load(std::memory_order_acquire) == kAsleep)
                        t_signal.wait(kAsleep, std::memory_order_acquire);
                }
                return;
            }
        }
        if (round < kSpins)
            pause();
        else
            sched_yield();
    }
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
    StateLock guard(logState());
    std::ofstream out;
    out.exceptions(std::ios::failbit | std::ios::badbit);
    out.open(path, std::ios::out | std::ios::trunc);
    if (header)
        out << header;
    logState().history.forEach([&](const LogEntry& entry) { out << lineOf(entry); });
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
    if (t_delivering != 0) {
        // A callback logs: this thread holds the lock already.
        state.nested.push_back(
            {LogEntry{t, 0, level, location, std::move(message), std::string(object)},
             t_delivering == 1});
        return;
    }
    PendingEntry mine;
    mine.entry = LogEntry{t, 0, level, location, std::move(message), std::string(object)};
    // The bulk of the line is formatted before the entry is queued, so that the thread that
    // records it only settles its place in the order and copies the line.
    if (state.fileCount.load(std::memory_order_relaxed) != 0) {
        appendLineTail(mine.tail, mine.entry);
        mine.hasTail = true;
    }
    recordOrWait(state, mine);
}

std::string Log::format_msg(const LogEntry& entry) {
    fmt::memory_buffer line;
    appendLineHead(line, entry);
    appendLineTail(line, entry);
    return fmt::to_string(line);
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
        LogState& state = logState();
        StateLock guard(state);
        state.files.push_back(std::move(file));
        state.fileCount = state.files.size();
    }
    TLOG_INFO("Opened log file {} for writing", path);
    return true;
}

void Log::add_callback(LogCallback callback, void* user) {
    if (shutDown())
        return;
    StateLock guard(logState());
    logState().callbacks.push_back({callback, user});
}

void Log::remove_callbacks() {
    if (shutDown())
        return;
    StateLock guard(logState());
    logState().callbacks.clear();
}

void Log::flush() {
    if (shutDown())
        return;
    StateLock guard(logState());
    for (auto& file : logState().files) {
        file->drain();
        file->stream.flush();
    }
}

void Log::close_files() {
    if (shutDown())
        return;
    LogState& state = logState();
    StateLock guard(state);
    while (!state.files.empty())
        state.files.pop_back();
    state.fileCount = 0;
}

void Log::dump_plaintext(const std::string& path) { dump(path, nullptr, format_msg); }

void Log::dump_csv(const std::string& path) {
    dump(path, "time,level,location,object,message\n", csvLine);
}

void Log::clear() {
    if (shutDown())
        return;
    StateLock guard(logState());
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
