// Widget toolkit costs that grow with their input: the colour picker's saturation/value square
// rebuilt on every mouse move (pixel by pixel through QImage::setPixelColor) beside the same
// square written by scanlines, the table view's index rectangle of row 10,000 (summed from the
// headers) beside QTableView::visualRect, and the flow layout's height for a width over 1,000
// items beside asking those items their size hints alone.
#include "common/session/session.h"
#include "common/widgets/colorstrips.h"
#include "common/widgets/flowlayout.h"
#include "common/widgets/zvtableview.h"

#include "offscreen_application.h"

#include <benchmark/benchmark.h>

#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QPushButton>

namespace {

using namespace tessarine;

void ensureToolkitApplication() {
    if (!bench::startOffscreenApplication("bench_widget_toolkit"))
        return;
    QCoreApplication::setOrganizationName(QStringLiteral("VantorixBench"));
    QCoreApplication::setApplicationName(QStringLiteral("widget_toolkit"));
    Session::initialize();
}

// What a mouse move over the square costs: the picker's setColor rebuilds the square.
void BM_SvSquarePerMouseMove(benchmark::State& state) {
    ensureToolkitApplication();
    static SVPicker* picker = new SVPicker;
    int hue = 0;
    for (auto _ : state) {
        picker->setColor(QColor::fromHsv(hue, 128, 200));
        hue = (hue + 7) % 360;
        benchmark::DoNotOptimize(picker->image().constBits());
    }
    state.counters["pixels"] = SVPicker::kSide * SVPicker::kSide;
}
BENCHMARK(BM_SvSquarePerMouseMove)->Unit(benchmark::kMicrosecond);

// The same square, the same colour conversion, written a row at a time.
void BM_SvSquareScanlines(benchmark::State& state) {
    QImage image(SVPicker::kSide, SVPicker::kSide, QImage::Format_RGB32);
    int hue = 0;
    for (auto _ : state) {
        for (int y = 0; y < SVPicker::kSide; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < SVPicker::kSide; ++x)
                line[x] = QColor::fromHsv(hue, x, SVPicker::kSide - y).rgb();
        }
        hue = (hue + 7) % 360;
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["pixels"] = SVPicker::kSide * SVPicker::kSide;
}
BENCHMARK(BM_SvSquareScanlines)->Unit(benchmark::kMicrosecond);

struct TableFixture {
    QStandardItemModel model{20000, 3};
    ZvTableView view;
    TableFixture() {
        view.setModel(&model);
        view.resize(400, 300);
    }
};

TableFixture& tableFixture() {
    ensureToolkitApplication();
    static TableFixture* fixture = new TableFixture;
    return *fixture;
}

void BM_TableGetIndexRectRow10000(benchmark::State& state) {
    TableFixture& fixture = tableFixture();
    const QModelIndex index = fixture.model.index(10000, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.view.getIndexRect(index));
}
BENCHMARK(BM_TableGetIndexRectRow10000);

void BM_TableVisualRectRow10000(benchmark::State& state) {
    TableFixture& fixture = tableFixture();
    const QModelIndex index = fixture.model.index(10000, 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.view.visualRect(index));
}
BENCHMARK(BM_TableVisualRectRow10000);

struct FlowFixture {
    QWidget window;
    FlowLayout* layout = new FlowLayout(&window, 0, 6, 6);
    FlowFixture() {
        for (int i = 0; i < 1000; ++i) {
            auto* button = new QPushButton(QStringLiteral("item %1").arg(i));
            layout->addWidget(button);
        }
    }
};

FlowFixture& flowFixture() {
    ensureToolkitApplication();
    static FlowFixture* fixture = new FlowFixture;
    return *fixture;
}

void BM_FlowHeightForWidth1000Items(benchmark::State& state) {
    FlowFixture& fixture = flowFixture();
    int width = 800;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.layout->heightForWidth(width));
        width = width == 800 ? 801 : 800;
    }
}
BENCHMARK(BM_FlowHeightForWidth1000Items)->Unit(benchmark::kMicrosecond);

// The floor under it: the size hints the layout has to ask for anyway.
void BM_FlowItemSizeHints1000Items(benchmark::State& state) {
    FlowFixture& fixture = flowFixture();
    for (auto _ : state) {
        int total = 0;
        for (int i = 0; i < fixture.layout->count(); ++i)
            total += fixture.layout->itemAt(i)->sizeHint().width();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_FlowItemSizeHints1000Items)->Unit(benchmark::kMicrosecond);

} // namespace
