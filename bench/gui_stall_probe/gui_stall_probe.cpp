// Loaded into a program started by a benchmark (LD_PRELOAD) to see its GUI thread from inside:
// once the application object exists, a precise 5 ms timer runs on that thread, and every tick
// that comes more than kReportedGapMs after the one before appends a line to the file named by
// GUI_STALL_PROBE_FILE:
//   <monotonic ns of the late tick> <gap ms> <the thread's CPU ms within the gap>
// The first line is "start <monotonic ns>". A gap with little CPU in it is a thread that waited
// (for a lock, for the disk, for a processor on a loaded machine); one full of CPU is a thread
// busy with work of its own. Without the variable the probe does nothing.
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kTickMs = 5;
constexpr qint64 kReportedGapMs = 20;

qint64 nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void writeLine(int fd, const char* text, int length) {
    // One write a line: the benchmark reads the file while the program runs.
    if (length > 0)
        (void)::write(fd, text, size_t(length));
}

void startProbe() {
    const char* path = std::getenv("GUI_STALL_PROBE_FILE");
    if (!path || !*path)
        return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(kTickMs);
    struct Last {
        qint64 wall = nanoseconds(CLOCK_MONOTONIC);
        qint64 cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
    };
    auto* last = new Last;
    char line[96];
    writeLine(fd, line, std::snprintf(line, sizeof line, "start %lld\n", (long long)last->wall));
    QObject::connect(timer, &QTimer::timeout, timer, [fd, last] {
        const qint64 wall = nanoseconds(CLOCK_MONOTONIC);
        const qint64 cpu = nanoseconds(CLOCK_THREAD_CPUTIME_ID);
        const qint64 gap = wall - last->wall;
        if (gap > kReportedGapMs * 1000000) {
            char text[96];
            writeLine(fd, text,
                      std::snprintf(text, sizeof text, "%lld %.1f %.1f\n", (long long)wall,
                                    double(gap) / 1e6, double(cpu - last->cpu) / 1e6));
        }
        last->wall = wall;
        last->cpu = cpu;
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
