// A change of the text size on a window of 1,000 toolkit widgets (push buttons, icon buttons,
// check boxes, switches and icon widgets in frames, under the application's style sheet):
// the time one TEXT_SIZE change takes and the style polish calls it makes, beside the least a
// restyle needs, setting "fontsize" on each widget and polishing each exactly once.
#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/iconwidget.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvframe.h"

#include <benchmark/benchmark.h>

#include "offscreen_application.h"

#include <QtCore/QFile>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleFactory>

#include <vector>

namespace {

using namespace tessarine;

// Measures how many widget polishes a text size change causes and how long it takes. A counting
// proxy style is installed as the application's style, and one window of widgets is built on first
// use and shared by both benchmarks. One benchmark changes the size through the session's
// configuration, the other restyles the listed widgets directly. Both take the difference of the
// style's running count around each change, so window() must run before g_style is read.
class PolishCountingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    using QProxyStyle::polish;
    // Only the widget overload is counted; the using-declaration keeps the palette and application
    // overloads visible, which this override would otherwise hide.
    void polish(QWidget* widget) override {
        ++calls;
        QProxyStyle::polish(widget);
    }
    long long calls = 0;
};

PolishCountingStyle* g_style = nullptr;

// The run's application with the program's resources. The window lives until the process ends,
// as the application does.
void ensureApplication() {
    if (!bench::startOffscreenApplication("bench_text_size"))
        return;
    QCoreApplication::setOrganizationName(QStringLiteral("VantorixBench"));
    QCoreApplication::setApplicationName(QStringLiteral("text_size"));
    g_style = new PolishCountingStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // QApplication takes ownership, so g_style is a borrowed pointer. Setting the style before the
    // style sheet makes Qt's style sheet style wrap it and forward widget polishes to it, which
    // keeps the count working.
    QApplication::setStyle(g_style);
    QFile sheet(QStringLiteral(":/style/zvblue.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    Session::initialize();
}

struct Window {
    QWidget root;
    // Borrowed pointers to the 1,000 leaf widgets; the frames and the root are not listed.
    std::vector<QWidget*> widgets;

    Window() {
        auto* outer = new QGridLayout(&root);
        const QMap<FontSize, QSize> iconSizes{
            {Small, {12, 12}}, {Medium, {16, 16}}, {Large, {24, 24}}, {Huge, {32, 32}}};
        for (int f = 0; f < 10; ++f) {
            auto* frame = new ZvFrame;
            auto* grid = new QGridLayout(frame);
            for (int i = 0; i < 100; ++i) {
                QWidget* w = nullptr;
                // 100 is 12 * 8 + 4, so cases 0 to 3 occur 13 times and the others 12 times: 26
                // push buttons, 26 icon buttons, 24 check boxes, 12 switches and 12 icon widgets
                // in each frame.
                switch (i % 8) {
                case 0:
                case 1: {
                    auto* push = new PushButton(QStringLiteral(":/icons/plus.svg"), QStringLiteral("Button"), nullptr);
                    push->setDimensions({{Small, {16, 18}}, {Medium, {24, 24}}, {Large, {36, 36}}, {Huge, {48, 48}}});
                    w = push;
                    break;
                }
                case 2:
                case 3:
                    w = new IconButton(QStringLiteral(":/icons/close.svg"), nullptr);
                    break;
                case 4:
                case 5:
                    w = new ZvCheckBox;
                    break;
                case 6:
                    w = new SwitchButton;
                    break;
                default:
                    w = new IconWidget(QStringLiteral("info-18.svg"), iconSizes);
                    break;
                }
                // The widget is created without a parent; the layout gives it to the frame, as the
                // outer layout later gives the frame to root.
                grid->addWidget(w, i / 10, i % 10);
                widgets.push_back(w);
            }
            outer->addWidget(frame, f / 5, f % 5);
        }
        root.resize(1600, 1000);
        root.show();
        // Handles the events pending after show(), so the work of first display is not left to the
        // first measured change.
        QCoreApplication::processEvents();
    }
};

Window& window() {
    ensureApplication();
    // The application must exist before any QWidget is constructed, hence the call above. The
    // window is built once and never deleted.
    static Window* w = new Window;
    return *w;
}

void BM_TextSizeChange(benchmark::State& state) {
    Window& w = window();
    Configuration* configuration = Session::instance()->configuration();
    bool large = false;
    long long polishes = 0;
    for (auto _ : state) {
        // Alternates Large, Medium, Large and so on, so that each iteration brings a real change
        // instead of setting the same value again.
        large = !large;
        const long long before = g_style->calls;
        configuration->setValue(TEXT_SIZE, QVariant::fromValue(large ? Large : Medium));
        // Counts the polishes made before setValue returns; the loop processes no events, so
        // deferred work would not appear here.
        polishes += g_style->calls - before;
    }
    state.counters["widgets"] = static_cast<double>(w.widgets.size());
    state.counters["polish_calls"] =
        benchmark::Counter(static_cast<double>(polishes), benchmark::Counter::kAvgIterations);
    // An odd number of iterations ends on Large. Going back to Medium lets the next run, which
    // starts with Large, begin with a change.
    configuration->setValue(TEXT_SIZE, QVariant::fromValue(Medium));
}
BENCHMARK(BM_TextSizeChange)->Unit(benchmark::kMillisecond);

// The peer: the property set on each widget and each widget polished exactly once.
void BM_RepolishEachWidgetOnce(benchmark::State& state) {
    Window& w = window();
    bool large = false;
    long long polishes = 0;
    for (auto _ : state) {
        large = !large;
        const QString value = fontSizeName(large ? Large : Medium);
        const long long before = g_style->calls;
        for (QWidget* widget : w.widgets) {
            widget->setProperty("fontsize", value);
            QStyle* style = widget->style();
            // Style sheet rules that select on a property are not evaluated again when it changes,
            // so the widget is unpolished and polished after setProperty.
            style->unpolish(widget);
            style->polish(widget);
            // Only schedules a repaint; painting itself is not part of the measured time.
            widget->update();
        }
        polishes += g_style->calls - before;
    }
    state.counters["widgets"] = static_cast<double>(w.widgets.size());
    // Averaged over the iterations: the loop asks for 1,000 polishes each time, the figure to hold
    // against the configuration change.
    state.counters["polish_calls"] =
        benchmark::Counter(static_cast<double>(polishes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RepolishEachWidgetOnce)->Unit(benchmark::kMillisecond);

} // namespace
