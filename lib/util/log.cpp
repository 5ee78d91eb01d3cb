#include "glimvane/util/log.h"
#include "util/log_hold.h"

#include "glimvane/time/ustclock.h"

#include <fmt/format.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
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

void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Spins, then yields: for waits that normally last a few hundred nanoseconds but may last a
// time slice when the thread waited for was preempted.
class Backoff {
public:
    void operator()() {
        if (++m_rounds < 64)
            pause();
        else
            sched_yield();
    }

private:
    int m_rounds = 0;
};

// Entries take their place in the order (their ticket, delta, history slot and file bytes)
// in one short critical section; each writer then copies its own line and entry into the
// places it was given, in parallel with the others. A thread announces in its own slot the
// ticket it is filling in, so that whoever needs every place up to a ticket filled (a full
// block on its way to the stream, an operation on the whole logger) can wait for exactly the
// writers concerned.
struct alignas(64) WriterSlot {
    std::atomic<uint64_t> filling{0}; // ticket + 1 while filling in places; 0 otherwise
    std::atomic<bool> taken{false};
};

// Slot 0 belongs to whichever thread holds the logger's lock; the others are handed to
// threads on their first entry and given back when they end. A thread that finds none free
// goes through the lock. Static storage with trivial destruction: valid through exit.
constexpr size_t kWriterSlots = 256;
WriterSlot g_writerSlots[kWriterSlots];
std::atomic<size_t> g_writerSlotsUsed{1}; // slots below this were ever handed out

WriterSlot& lockHolderSlot() { return g_writerSlots[0]; }

struct WriterSlotLease {
    WriterSlot* slot = nullptr;
    bool tried = false;
    ~WriterSlotLease() {
        if (slot)
            slot->taken.store(false, std::memory_order_release);
    }
};
thread_local WriterSlotLease t_lease;

WriterSlot* mySlot() {
    if (!t_lease.tried) {
        t_lease.tried = true;
        for (size_t i = 1; i < kWriterSlots; ++i) {
            bool expected = false;
            if (g_writerSlots[i].taken.compare_exchange_strong(expected, true)) {
                t_lease.slot = &g_writerSlots[i];
                size_t used = g_writerSlotsUsed.load();
                while (used < i + 1 && !g_writerSlotsUsed.compare_exchange_weak(used, i + 1)) {
                }
                break;
            }
        }
    }
    return t_lease.slot;
}

// Waits until no thread other than `self` fills in a place of a ticket below `below`.
void waitForWritersBelow(uint64_t below, const WriterSlot* self) {
    const size_t used = g_writerSlotsUsed.load(std::memory_order_acquire);
    for (size_t i = 0; i < used; ++i) {
        const WriterSlot& slot = g_writerSlots[i];
        if (&slot == self)
            continue;
        Backoff backoff;
        for (;;) {
            const uint64_t filling = slot.filling.load(std::memory_order_acquire);
            if (filling == 0 || filling - 1 >= below)
                break;
            backoff();
        }
    }
}

// A run of a file's lines. Full blocks are numbered in the order they were given places;
// a block reaches the stream once every writer with a place in it has filled it in, and
// after the blocks before it.
struct FileBlock {
    std::unique_ptr<char[]> data;
    size_t capacity = 0;
    size_t used = 0;
    uint64_t number = 0;
    uint64_t endTicket = 0; // tickets below this may have places in the block

    explicit FileBlock(size_t size) : data(new char[size]), capacity(size) {}
};

// Where the next line of a file goes. Under the order lock.
struct FileCursor {
    FileBlock* block = nullptr;
    size_t used = 0;
    size_t capacity = 0;
    LogLevel minimum = LogLevel::TRACE;
};

struct LogFile {
    std::string path;
    std::ofstream stream;
    LogLevel minimum;
    // The block taking places, and its cursor when it is not kept beside the order. Under the
    // order lock.
    std::unique_ptr<FileBlock> current = std::make_unique<FileBlock>(kFileBlock);
    FileCursor farCursor;
    uint64_t nextNumber = 1;
    // Full blocks waiting for the ones before them.
    std::mutex writing;
    std::map<uint64_t, std::unique_ptr<FileBlock>> waiting;
    uint64_t nextToWrite = 0;

    // Every line placed so far into the stream. Only while no writer fills in places.
    void drain(FileCursor& cursor) {
        std::lock_guard guard(writing);
        for (auto& [number, block] : waiting)
            stream.write(block->data.get(), std::streamsize(block->used));
        waiting.clear();
        stream.write(current->data.get(), std::streamsize(cursor.used));
        cursor.used = 0;
        nextToWrite = current->number;
    }

    // A full block whose places are all filled in: written with the ones before it.
    void finish(std::unique_ptr<FileBlock> block) {
        std::lock_guard guard(writing);
        waiting.emplace(block->number, std::move(block));
        while (!waiting.empty() && waiting.begin()->first == nextToWrite) {
            FileBlock& next = *waiting.begin()->second;
            stream.write(next.data.get(), std::streamsize(next.used));
            waiting.erase(waiting.begin());
            ++nextToWrite;
        }
    }
};

struct CallbackRecord {
    LogCallback function;
    void* user;
};

// The newest entries, one slot per ticket modulo the capacity. A slot's `ticket` says whose
// entry it holds; the writer of a ticket waits for the writer one round before it, which
// only matters when that one was preempted for a whole round. The strings of an entry keep
// their buffers when the next round's entry is copied in: once the ring has gone round,
// recording allocates and frees nothing.
// A line of its own each: neighbouring tickets are filled in by different threads.
struct alignas(64) HistorySlot {
    std::atomic<int64_t> ticket;
    LogEntry entry;
};

class History {
public:
    History() : m_slots(new HistorySlot[kHistoryCapacity]) {
        for (size_t i = 0; i < kHistoryCapacity; ++i)
            m_slots[i].ticket.store(int64_t(i) - int64_t(kHistoryCapacity), std::memory_order_relaxed);
    }

    // The entry of a ticket into its slot.
    const LogEntry& fill(uint64_t ticket, const LogEntry& entry) {
        HistorySlot& slot = m_slots[ticket % kHistoryCapacity];
        const int64_t previous = int64_t(ticket) - int64_t(kHistoryCapacity);
        Backoff backoff;
        while (slot.ticket.load(std::memory_order_acquire) != previous)
            backoff();
        slot.entry = entry;
        slot.ticket.store(int64_t(ticket), std::memory_order_release);
        return slot.entry;
    }

    // Oldest first: the entries of tickets from `first` up to `end`, at most the newest
    // capacity of them. Only while no writer fills in places.
    template <typename Visit>
    void forEach(uint64_t first, uint64_t end, Visit visit) const {
        if (end - first > kHistoryCapacity)
            first = end - kHistoryCapacity;
        for (uint64_t ticket = first; ticket < end; ++ticket)
            visit(m_slots[ticket % kHistoryCapacity].entry);
    }

private:
    std::unique_ptr<HistorySlot[]> m_slots;
};

// A lock for a few dozen instructions.
class SpinLock {
public:
    void lock() {
        Backoff backoff;
        while (m_taken.exchange(true, std::memory_order_acquire))
            while (m_taken.load(std::memory_order_relaxed))
                backoff();
    }
    void unlock() { m_taken.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_taken{false};
};

// The cursors of the first files are kept beside the order itself, so that a place costs
// the lines of the order lock only.
constexpr size_t kNearCursors = 3;

// What the order lock guards.
struct alignas(64) OrderState {
    SpinLock lock;
    // Set while an operation on the whole logger runs, and for good once files and callbacks
    // have been let go at exit: writers then go through the logger's lock.
    bool exclusive = false;
    bool callbacksPresent = false;
    uint64_t nextTicket = 0;
    int64_t lastTime = 0;
    FileCursor near[kNearCursors];
    // Tickets below this were cleared from the history.
    uint64_t historyStart = 0;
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
    // records all of them, in the order they came, so that writers that must go through the
    // lock do not hand it to each other once per entry.
    std::atomic<PendingEntry*> pending{nullptr};
    OrderState order;
    History history;
    // Changed only while no writer fills in places (see ExclusiveLock).
    std::vector<std::unique_ptr<LogFile>> files;
    // How many files are open, read without the lock to decide whether to format the line
    // beforehand.
    std::atomic<size_t> fileCount{0};
    // Under the lock.
    std::vector<CallbackRecord> callbacks;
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

FileCursor& cursorOf(LogState& state, size_t index) {
    return index < kNearCursors ? state.order.near[index] : state.files[index]->farCursor;
}

// Only while no writer fills in places.
void openFile(LogState& state, std::unique_ptr<LogFile> file) {
    state.files.push_back(std::move(file));
    LogFile& added = *state.files.back();
    cursorOf(state, state.files.size() - 1) =
        FileCursor{added.current.get(), 0, added.current->capacity, added.minimum};
    state.fileCount = state.files.size();
}

// Only while no writer fills in places.
void closeFiles(LogState& state) {
    state.fileCount = 0;
    while (!state.files.empty()) {
        FileCursor& cursor = cursorOf(state, state.files.size() - 1);
        state.files.back()->drain(cursor);
        cursor = FileCursor{};
        state.files.pop_back();
    }
}

// Turns writers away from placing entries by themselves and waits until those placing one
// are done, so that the lock holder may touch the files, the history and the callbacks.
// Under the lock.
void excludeWriters(LogState& state) {
    state.order.lock.lock();
    state.order.exclusive = true;
    state.order.lock.unlock();
    waitForWritersBelow(UINT64_MAX, &lockHolderSlot());
}

void admitWriters(LogState& state) {
    state.order.lock.lock();
    state.order.exclusive = state.closed.load(std::memory_order_relaxed);
    state.order.callbacksPresent = !state.callbacks.empty();
    state.order.lock.unlock();
}

// Process exit: flush and close the files, drop the callbacks (their user data may be gone
// with the statics). Under the lock; writers stay turned away for good.
void closeAtShutDown(LogState& state) {
    if (state.closed.load(std::memory_order_relaxed))
        return;
    excludeWriters(state);
    state.callbacks.clear();
    closeFiles(state);
    state.closed = true;
}

void recordPending(LogState& state);
void recordQueued(LogState& state);

// Every holder of the lock lets go through here. Whoever lets go looks again for entries
// queued meanwhile (their writers may sleep, counting on that) and for process exit, which
// does not wait for a thread that holds the lock (it may sit in a slow callback): when exit
// finds the lock taken, the holder closes the files on its way out.
void unlockState(LogState& state) {
    for (;;) {
        state.lock.unlock();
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

// The lock, with no writer placing entries by itself meanwhile: for operations on the files,
// the history or the callbacks.
class ExclusiveLock {
public:
    explicit ExclusiveLock(LogState& state) : m_state(state) {
        m_state.lock.lock();
        excludeWriters(m_state);
    }
    ~ExclusiveLock() {
        admitWriters(m_state);
        unlockState(m_state);
    }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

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
// The length appendSeconds3 gives, or 0 where it goes through fmt.
size_t seconds3Length(int64_t nanos, bool sign) {
    constexpr int64_t kExactBelow = int64_t(1) << 52;
    const bool negative = nanos < 0;
    const uint64_t magnitude = negative ? 0 - uint64_t(nanos) : uint64_t(nanos);
    const uint64_t below = magnitude % 1'000'000;
    if (magnitude >= uint64_t(kExactBelow) || below == 500'000)
        return 0;
    uint64_t seconds = (magnitude / 1'000'000 + (below > 500'000 ? 1 : 0)) / 1000;
    size_t digits = 1;
    while (seconds >= 10) {
        seconds /= 10;
        ++digits;
    }
    return (negative || sign ? 1 : 0) + digits + 4;
}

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

// An entry's bytes in one file, and the block it filled up, if it did.
struct FilePlace {
    LogFile* file = nullptr;
    char* at = nullptr;
    std::unique_ptr<FileBlock> full;
};

// Gives the entry its place in the order: its delta, its ticket, and room for its line in
// each file that admits it; then copies the line and the entry in and sends on any block it
// filled up. `tail`: the line's tail when the writer formatted it beforehand. `byHolder`: the
// caller holds the logger's lock; otherwise null is returned, with nothing done, while the
// writers are turned away or callbacks are present (they take entries one at a time, in
// order, under the lock). The work under the order lock is kept to counting: the head of the
// line is formatted after it, at the length counted.
const LogEntry* place(LogState& state, LogEntry& entry, const fmt::memory_buffer* tail,
                      WriterSlot& slot, bool byHolder) {
    constexpr size_t kLocalPlaces = 4;
    FilePlace local[kLocalPlaces];
    thread_local std::vector<FilePlace> many;
    FilePlace* places = local;
    size_t placeCount = 0;
    fmt::memory_buffer head;
    fmt::memory_buffer late;
    bool headDone = false;

    OrderState& order = state.order;
    order.lock.lock();
    if (!byHolder && (order.exclusive || order.callbacksPresent)) {
        order.lock.unlock();
        return nullptr;
    }
    entry.delta = entry.time - order.lastTime;
    order.lastTime = entry.time;
    const uint64_t ticket = order.nextTicket++;
    slot.filling.store(ticket + 1, std::memory_order_relaxed);
    const size_t fileCount = state.files.size();
    if (fileCount != 0) {
        if (!tail) {
            // Only when a file was opened since the caller looked: rare enough to format here.
            appendLineTail(late, entry);
            tail = &late;
        }
        const size_t timeLength = seconds3Length(entry.time, false);
        const size_t deltaLength = seconds3Length(entry.delta, true);
        size_t headLength = timeLength + deltaLength + 4;
        if (timeLength == 0 || deltaLength == 0) {
            appendLineHead(head, entry);
            headLength = head.size();
            headDone = true;
        }
        const size_t size = headLength + tail->size();
        if (fileCount > kLocalPlaces) {
            many.resize(fileCount);
            places = many.data();
        }
        for (size_t i = 0; i < fileCount; ++i) {
            FileCursor& cursor = cursorOf(state, i);
            if (int32_t(entry.level) < int32_t(cursor.minimum))
                continue;
            FilePlace& place = places[placeCount++];
            place.file = state.files[i].get();
            place.full.reset();
            if (cursor.used + size > cursor.capacity) {
                LogFile& file = *place.file;
                auto next = std::make_unique<FileBlock>(std::max(kFileBlock, size));
                if (cursor.used == 0) {
                    next->number = file.current->number; // a line longer than a block
                } else {
                    next->number = file.nextNumber++;
                    place.full = std::move(file.current);
                    place.full->used = cursor.used;
                    place.full->endTicket = ticket;
                }
                file.current = std::move(next);
                cursor = FileCursor{file.current.get(), 0, file.current->capacity, cursor.minimum};
            }
            place.at = cursor.block->data.get() + cursor.used;
            cursor.used += size;
        }
    }
    order.lock.unlock();

    if (placeCount != 0 && !headDone)
        appendLineHead(head, entry);
    for (size_t i = 0; i < placeCount; ++i) {
        std::memcpy(places[i].at, head.data(), head.size());
        std::memcpy(places[i].at + head.size(), tail->data(), tail->size());
    }
    const LogEntry& stored = state.history.fill(ticket, entry);
    for (size_t i = 0; i < placeCount; ++i) {
        if (places[i].full) {
            waitForWritersBelow(places[i].full->endTicket, &slot);
            places[i].file->finish(std::move(places[i].full));
        }
    }
    slot.filling.store(0, std::memory_order_release);
    return &stored;
}

// Records one entry by the lock holder, then hands it to the callbacks.
void record(LogState& state, LogEntry& entry, const fmt::memory_buffer* tail, bool toCallbacks) {
    const LogEntry& stored = *place(state, entry, tail, lockHolderSlot(), true);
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
    ExclusiveLock guard(logState());
    std::ofstream out;
    out.exceptions(std::ios::failbit | std::ios::badbit);
    out.open(path, std::ios::out | std::ios::trunc);
    if (header)
        out << header;
    LogState& state = logState();
    state.history.forEach(state.order.historyStart, state.order.nextTicket,
                          [&](const LogEntry& entry) { out << lineOf(entry); });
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
    if (shutDown() || LogHold::keep(level, location, object, message))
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
    if (WriterSlot* slot = mySlot()) {
        if (place(state, mine.entry, mine.hasTail ? &mine.tail : nullptr, *slot, false))
            return;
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
        ExclusiveLock guard(state);
        openFile(state, std::move(file));
    }
    TLOG_INFO("Opened log file {} for writing", path);
    return true;
}

void Log::add_callback(LogCallback callback, void* user) {
    if (shutDown())
        return;
    ExclusiveLock guard(logState());
    logState().callbacks.push_back({callback, user});
}

void Log::remove_callbacks() {
    if (shutDown())
        return;
    ExclusiveLock guard(logState());
    logState().callbacks.clear();
}

void Log::flush() {
    if (shutDown())
        return;
    LogState& state = logState();
    ExclusiveLock guard(state);
    for (size_t i = 0; i < state.files.size(); ++i) {
        state.files[i]->drain(cursorOf(state, i));
        state.files[i]->stream.flush();
    }
}

void Log::close_files() {
    if (shutDown())
        return;
    LogState& state = logState();
    ExclusiveLock guard(state);
    closeFiles(state);
}

void Log::dump_plaintext(const std::string& path) { dump(path, nullptr, format_msg); }

void Log::dump_csv(const std::string& path) {
    dump(path, "time,level,location,object,message\n", csvLine);
}

void Log::clear() {
    if (shutDown())
        return;
    LogState& state = logState();
    ExclusiveLock guard(state);
    state.order.historyStart = state.order.nextTicket;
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
