// What the first QML view costs, and a long list's: a QML engine set up as the application's manager does it
// (types, root-context objects, image providers), then the first QQuickWidget with a scene of
// the ZvCommon controls, created, laid out and drawn once. The module compiled ahead of time
// by qmlcachegen is measured beside the same files compiled when they load, in the same run.
#include "fonts.h"

#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <benchmark/benchmark.h>

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

using namespace tessarine;

void ensureQmlApplication() {
    static QApplication* app = nullptr;
    if (app)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Each engine compiles anew: no cache on disk between iterations.
    qputenv("QML_DISABLE_DISK_CACHE", "1");
    static QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    static int argc = 1;
    static char name[] = "bench_qml_engine";
    static char* argv[] = {name, nullptr};
    QCoreApplication::setOrganizationName(QStringLiteral("VantorixBench"));
    QCoreApplication::setApplicationName(QStringLiteral("qml_engine"));
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    app = new QApplication(argc, argv);
    loadFonts();
    Session::initialize();
}

// A manager of the benchmark's own for every iteration, beside none that lives on.
class BenchQmlManager : public QMLManager {};

const QByteArray kFirstView = R"(
import QtQuick
import QtQuick.Controls
import ZvCommon
import Vey.Utils

ZvQMLWidget {
    width: 640; height: 360
    Column {
        x: 10; y: 10; spacing: 10
        Row {
            spacing: 8
            ZvButton { text: "Take" }
            ZvButton { text: "Cue"; colorGroup: Styles.colors.buttonGroups.getColorGroup(Tessarine.GreenColorGroup) }
            ZvFlatButton { currentIcon: "qrc:/icons/close.svg" }
            ZvSwitch { checked: true }
            ZvRadioButton { text: "One"; checked: true }
        }
        ZvTabBar {
            ZvTabButton { text: "Media" }
            ZvTabButton { text: "Files" }
        }
        Row {
            spacing: 8
            ZvFrame { width: 80; height: 50 }
            ZvRoundedFrame { width: 80; height: 50; roundTopLeft: true }
            ZvIcon { source: "qrc:/icons/media.svg"; color: Colors.zv_blue }
            StatusIcon { status: StatusIcon.Status.Warning; baseWidth: 18; baseHeight: 18 }
            ZvLabel { text: "Library"; style: Styles.zv_h2 }
        }
        ShrinkableFrame { width: 300; height: 120; name: "Collections" }
    }
}
)";

void firstView(benchmark::State& state, const char* extraImportPath) {
    ensureQmlApplication();
    for (auto _ : state) {
        BenchQmlManager manager;
        manager.initialize();
        QQmlEngine* engine = manager.engine();
        if (extraImportPath)
            engine->addImportPath(QLatin1String(extraImportPath));
        {
            QQuickWidget view(engine, nullptr);
            QQmlComponent component(engine);
            component.setData(kFirstView, QUrl(QStringLiteral("qrc:/bench/first_view.qml")));
            QObject* root = component.create();
            if (!root) {
                state.SkipWithError(component.errorString().toUtf8().constData());
                break;
            }
            view.setContent(QUrl(), &component, root);
            view.resize(640, 360);
            view.show();
            benchmark::DoNotOptimize(view.grabFramebuffer().constBits());
        }
        manager.deinitialize();
    }
}

void BM_FirstViewCompiledAhead(benchmark::State& state) { firstView(state, nullptr); }
BENCHMARK(BM_FirstViewCompiledAhead)->Unit(benchmark::kMillisecond);

// The same files found first under the uncompiled copy.
void BM_FirstViewCompiledAtLoad(benchmark::State& state) {
    firstView(state, "qrc:/QmlModulesSource");
}
BENCHMARK(BM_FirstViewCompiledAtLoad)->Unit(benchmark::kMillisecond);

// The engine and its set-up alone, without a view.
void BM_EngineSetUp(benchmark::State& state) {
    ensureQmlApplication();
    for (auto _ : state) {
        BenchQmlManager manager;
        manager.initialize();
        benchmark::DoNotOptimize(manager.engine());
        manager.deinitialize();
    }
}
BENCHMARK(BM_EngineSetUp)->Unit(benchmark::kMillisecond);

// Resident memory of the process in KiB.
long residentKib() {
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// A list of 10,000 rows in a 400 px high view, created and drawn once: the ZvListView with its
// 10,000 px cache buffer (delegates made well ahead) beside a plain ListView with the default
// buffer. The counter is the growth of resident memory while the list lives.
void listView(benchmark::State& state, const char* type) {
    ensureQmlApplication();
    BenchQmlManager manager;
    manager.initialize();
    QQmlEngine* engine = manager.engine();
    const QByteArray qml = "import QtQuick\nimport ZvCommon\n" + QByteArray(type) +
                           " { width: 300; height: 400; model: 10000\n"
                           "  delegate: Rectangle { width: 280; height: 24\n"
                           "    Text { text: index } } }\n";
    long grown = 0;
    for (auto _ : state) {
        QQuickWidget view(engine, nullptr);
        QQmlComponent component(engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/list.qml")));
        const long before = residentKib();
        QObject* root = component.create();
        if (!root) {
            state.SkipWithError(component.errorString().toUtf8().constData());
            break;
        }
        view.setContent(QUrl(), &component, root);
        view.resize(300, 400);
        view.show();
        benchmark::DoNotOptimize(view.grabFramebuffer().constBits());
        grown = std::max(grown, residentKib() - before);
    }
    state.counters["rss_growth_kib"] = double(grown);
    manager.deinitialize();
}

void BM_ZvListViewTenThousandRows(benchmark::State& state) { listView(state, "ZvListView"); }
BENCHMARK(BM_ZvListViewTenThousandRows)->Unit(benchmark::kMillisecond);

void BM_PlainListViewTenThousandRows(benchmark::State& state) { listView(state, "ListView"); }
BENCHMARK(BM_PlainListViewTenThousandRows)->Unit(benchmark::kMillisecond);

} // namespace
