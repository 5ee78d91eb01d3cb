#pragma once
// For benchmarks that start the program in a window of their X display and time its first
// picture: where the window goes, the patch of it that is watched, medians of the runs, and a
// main() that runs the benchmarks in a network namespace of their own on the display.
#include "support/network_namespace.h"

#include <benchmark/benchmark.h>

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace tessarine::bench {

inline const QString kWindowGeometry = QStringLiteral("1280x720+0+0");
inline const QRect kWatchedPatch(600, 300, 48, 48);

inline QImage watchedPatch() {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, kWatchedPatch.x(), kWatchedPatch.y(), kWatchedPatch.width(),
                     kWatchedPatch.height())
        .toImage();
}

inline double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

inline int runOnXDisplay(int argc, char** argv) {
    const std::string failure = testing::enterNetworkNamespace();
    if (!failure.empty())
        std::fprintf(stderr, "no network namespace of its own: %s\n", failure.c_str());
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "needs an X display (run under xvfb-run)\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tessarine::bench
