// Loaded into the program by bench_player_scene (LD_PRELOAD), so that the program is measured
// as it is built: a 5 ms timer on the GUI thread whose lateness is the longest stretch the
// thread was busy, and the number of player panes the PLAYER page shows. Once a second it
// appends "<ms since start> <longest gap ms> <panes>" to the file named by
// PLAYER_SCENE_PROBE; without that variable it does nothing.
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QSplitter>

#include <algorithm>

namespace {

constexpr int kTickMs = 5;
constexpr qint64 kReportMs = 1000;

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

void startProbe() {
    const QString path = qEnvironmentVariable("PLAYER_SCENE_PROBE");
    if (path.isEmpty())
        return;
    auto* file = new QFile(path, QCoreApplication::instance());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return;
    auto* tick = new QTimer(QCoreApplication::instance());
    tick->setTimerType(Qt::PreciseTimer);
    tick->setInterval(kTickMs);
    struct State {
        QElapsedTimer clock;
        qint64 last = 0;
        qint64 longest = 0;
        qint64 reported = 0;
        QPointer<QSplitter> page;
    };
    auto state = std::make_shared<State>();
    state->clock.start();
    QObject::connect(tick, &QTimer::timeout, file, [file, state] {
        const qint64 now = state->clock.elapsed();
        state->longest = std::max(state->longest, now - state->last);
        state->last = now;
        if (now - state->reported < kReportMs)
            return;
        // Looked for until found: the whole tree is walked only while it is small.
        if (!state->page && qobject_cast<QApplication*>(QCoreApplication::instance()))
            state->page = findPlayerPage();
        const int panes = state->page ? std::max(0, int(state->page->count()) - 1) : 0;
        file->write(QByteArray::number(now) + ' ' + QByteArray::number(state->longest) + ' ' +
                    QByteArray::number(panes) + '\n');
        state->longest = 0;
        state->reported = now;
    });
    // Started from the event loop: the application object is whole by then.
    QTimer::singleShot(0, tick, [tick, state] {
        state->last = state->clock.elapsed();
        tick->start();
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startProbe)
