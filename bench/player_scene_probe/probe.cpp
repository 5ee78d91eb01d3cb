// Loaded into the program by bench_player_scene (LD_PRELOAD), so that the program is measured
// as it is built: a 5 ms timer on the GUI thread whose lateness is the longest stretch the
// thread was busy, the number of player panes the PLAYER page has made, when the session's
// link came up and when the first player's two feeds were first painted with a picture of the
// server's. A thread of its own appends
//   "<ms since start> <longest gap ms> <panes> <connected at> <painted at>"
// to the file named by PLAYER_SCENE_PROBE once a second, also while the GUI thread is busy (the
// gap then is the stretch so far); the last two are moments of the monotonic clock in ms (as
// QElapsedTimer gives them), -1 until they happened. Without that variable the probe does
// nothing.
#include "common/player/playbackpreview.h"
#include "common/player/playerwidget.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/widgets/widgetmapper.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QPaintEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplitter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kTickMs = 5;
constexpr auto kReportPeriod = std::chrono::seconds(1);

// Shared by the GUI thread's timer and the reporting thread; lives as long as the process.
struct Watch {
    QElapsedTimer clock;
    std::atomic<qint64> lastTick{0};
    std::atomic<qint64> longest{0};
    std::atomic<int> panes{0};
    std::atomic<qint64> connectedMs{-1};
    std::atomic<qint64> paintedMs{-1};
    QPointer<QSplitter> page;
    QPointer<tessarine::ConnectionProvider> provider;
    QPointer<tessarine::PlaybackPreview> feeds[2];
    bool painted[2] = {false, false};
    qint64 lastLook = -1000;
};

// The monotonic clock's ms, comparable with a QElapsedTimer of another process.
qint64 moment(const Watch* watch) {
    return watch->clock.msecsSinceReference() + watch->clock.elapsed();
}

// Notes each of the first player's feeds painted with a picture.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(Watch* watch) : watch_(watch) {}

protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::Paint || watch_->paintedMs >= 0)
            return false;
        for (int i = 0; i < 2; ++i)
            if (object == watch_->feeds[i] && !watch_->feeds[i]->picture().isNull() &&
                !watch_->feeds[i]->isResourceConstrained())
                watch_->painted[i] = true;
        if (watch_->painted[0] && watch_->painted[1])
            watch_->paintedMs = moment(watch_);
        return false;
    }

private:
    Watch* watch_;
};

// The PLAYER page: a splitter whose first pane is the library and every other one a player.
QSplitter* findPlayerPage() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        for (QSplitter* splitter : top->findChildren<QSplitter*>()) {
            if (qstrcmp(splitter->metaObject()->className(), "tessarine::PlayerPlaybackView") == 0)
                return splitter;
        }
    }
    return nullptr;
}

void followConnection(Watch* watch) {
    if (watch->provider)
        return;
    tessarine::Session* session = tessarine::Session::instance();
    watch->provider = session ? session->connectionProvider() : nullptr;
    if (!watch->provider)
        return;
    const auto look = [watch] {
        if (watch->connectedMs < 0 && watch->provider->connectionStatus() ==
                                          tessarine::sessionConnection::ConnectionStatus::Connected)
            watch->connectedMs = moment(watch);
    };
    QObject::connect(watch->provider, &tessarine::ConnectionProvider::connectionStatusChanged,
                     watch->provider, look);
    look();
}

// The first player's pane, once made: its two feeds' pictures are watched. The pane makes its
// parts over several turns: looked for until both feeds are there.
void followFirstPane(Watch* watch) {
    if ((watch->feeds[0] && watch->feeds[1]) || !watch->page || watch->page->count() < 2)
        return;
    auto* player = watch->page->widget(1)->findChild<tessarine::PlayerWidget*>();
    if (!player)
        return;
    static PaintWatch* filter = new PaintWatch(watch);
    const char* names[2] = {"preview-FeedWidget-PreviewWidget", "program-FeedWidget-PreviewWidget"};
    for (int i = 0; i < 2; ++i) {
        if (watch->feeds[i])
            continue;
        watch->feeds[i] = player->findChild<tessarine::PlaybackPreview*>(QLatin1String(names[i]));
        if (watch->feeds[i])
            watch->feeds[i]->installEventFilter(filter);
    }
}

// Counts panes as the page's mapper makes and removes them, on the GUI thread as it happens.
void followPanes(Watch* watch, qint64 now) {
    // Looked for once a second until found: the whole tree is walked only while it is small.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    followConnection(watch);
    followFirstPane(watch);
    if (watch->page || now - watch->lastLook < 1000)
        return;
    watch->lastLook = now;
    watch->page = findPlayerPage();
    if (!watch->page)
        return;
    auto* mapper =
        watch->page->findChild<tessarine::WidgetMapper*>(QStringLiteral("playbacksMapper"));
    watch->panes = std::max(0, int(watch->page->count()) - 1);
    if (!mapper)
        return;
    QObject::connect(mapper, &tessarine::WidgetMapper::widgetAdded, mapper,
                     [watch] { ++watch->panes; });
    QObject::connect(mapper, &tessarine::WidgetMapper::widgetRemoved, mapper,
                     [watch] { --watch->panes; });
}

void report(Watch* watch, int fd) {
    for (;;) {
        std::this_thread::sleep_for(kReportPeriod);
        const qint64 now = watch->clock.elapsed();
        const qint64 gap = std::max(watch->longest.exchange(0), now - watch->lastTick);
        const std::string line = std::to_string(now) + ' ' + std::to_string(gap) + ' ' +
                                 std::to_string(watch->panes.load()) + ' ' +
                                 std::to_string(watch->connectedMs.load()) + ' ' +
                                 std::to_string(watch->paintedMs.load()) + '\n';
        if (::write(fd, line.data(), line.size()) < 0)
            return;
    }
}

void startProbe() {
    const QByteArray path = qgetenv("PLAYER_SCENE_PROBE");
    if (path.isEmpty())
        return;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    auto* watch = new Watch;
    watch->clock.start();
    auto* tick = new QTimer(QCoreApplication::instance());
    tick->setTimerType(Qt::PreciseTimer);
    tick->setInterval(kTickMs);
    QObject::connect(tick, &QTimer::timeout, tick, [watch] {
        const qint64 now = watch->clock.elapsed();
        qint64 longest = watch->longest.load();
        const qint64 gap = now - watch->lastTick.exchange(now);
        while (gap > longest && !watch->longest.compare_exchange_weak(longest, gap)) {
        }
        followPanes(watch, now);
    });
    // Started from the event loop: the application object is whole by then.
    QTimer::singleShot(0, tick, [tick, watch] {
        watch->lastTick = watch->clock.elapsed();
        tick->start();
    });
    watch->lastTick = watch->clock.elapsed();
    std::thread(report, watch, fd).detach();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
