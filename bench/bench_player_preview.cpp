// Four feed pictures at 30 pictures a second: each tick hands every preview widget a new
// 1920×1080 picture through the preview thread's signal and paints the four 640×360 widgets,
// beside widgets that draw a QImage of the same pictures directly. The CPU time of one tick
// times 30 is the CPU a second of four previews costs; "paint_us" is one widget's paint.
#include "common/player/playbackpreview.h"
#include "common/session/previewthread.h"
#include "common/session/session.h"

#include "glimvane/network/preview_client.h"

#include "offscreen_application.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace tessarine;

constexpr int kPreviews = 4;
constexpr int kPictures = 8;
constexpr int kFramesPerSecond = 30;

void ensurePreviewApplication() {
    if (!bench::startOffscreenApplication("bench_player_preview"))
        return;
    QCoreApplication::setOrganizationName(QStringLiteral("VantorixBench"));
    QCoreApplication::setApplicationName(QStringLiteral("player_preview"));
    Session::initialize();
}

// Camera-like pictures in the preview thread's 24-bit format, each a little different.
const std::vector<QImage>& pictures() {
    static const std::vector<QImage> made = [] {
        std::vector<QImage> list;
        for (int n = 0; n < kPictures; ++n) {
            QImage image(1920, 1080, QImage::Format_RGB888);
            for (int y = 0; y < image.height(); ++y) {
                uchar* line = image.scanLine(y);
                for (int x = 0; x < image.width(); ++x) {
                    line[x * 3] = static_cast<uchar>(x * 255 / 1920 + n * 9);
                    line[x * 3 + 1] = static_cast<uchar>(y * 255 / 1080);
                    line[x * 3 + 2] = static_cast<uchar>((x + y + n * 16) / 8);
                }
            }
            list.push_back(std::move(image));
        }
        return list;
    }();
    return made;
}

std::string sourceName(int preview) {
    return "/device/players/" + std::to_string(preview / 2) +
           (preview % 2 ? "/program" : "/preview");
}

void reportPerSecond(benchmark::State& state, double paintNanoseconds) {
    state.counters["paint_us"] = benchmark::Counter(
        paintNanoseconds / 1000.0 / (static_cast<double>(state.iterations()) * kPreviews));
    state.counters["ticks_per_s"] = kFramesPerSecond;
}

// convert: each tick also makes the pixmaps from the pictures, as the preview thread's hand-over
// does on the GUI thread once per received frame.
void fourPreviewWidgetsTick(benchmark::State& state, bool convert) {
    ensurePreviewApplication();
    PreviewThread* thread = Session::instance()->preview();
    std::array<PlaybackPreview*, kPreviews> previews{};
    for (int i = 0; i < kPreviews; ++i) {
        previews[i] = new PlaybackPreview;
        previews[i]->setSource(sourceName(i), 0);
        previews[i]->resize(640, 360);
        previews[i]->show();
    }
    // The preview thread hands the widgets pixmaps it made from the stream's pictures.
    std::vector<QPixmap> pixmaps;
    for (const QImage& image : pictures())
        pixmaps.push_back(QPixmap::fromImage(image));
    std::array<PreviewFrame, kPreviews> frames;
    for (int i = 0; i < kPreviews; ++i)
        frames[i].channelName = sourceName(i);
    QCoreApplication::processEvents();
    double paint = 0;
    int tick = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (int i = 0; i < kPreviews; ++i) {
            const int picture = (tick + i) % kPictures;
            Q_EMIT thread->previewFrame(frames[i], convert ? QPixmap::fromImage(pictures()[picture])
                                                           : pixmaps[picture]);
        }
        timer.start();
        for (PlaybackPreview* preview : previews)
            preview->repaint();
        paint += static_cast<double>(timer.nsecsElapsed());
        ++tick;
    }
    reportPerSecond(state, paint);
    for (PlaybackPreview* preview : previews)
        delete preview;
}
void BM_FourPreviewWidgetsTick(benchmark::State& state) { fourPreviewWidgetsTick(state, false); }
void BM_FourPreviewWidgetsTickWithConversion(benchmark::State& state) {
    fourPreviewWidgetsTick(state, true);
}
// Process CPU: Qt may scale large pictures on threads of its pool.
BENCHMARK(BM_FourPreviewWidgetsTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_FourPreviewWidgetsTickWithConversion)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

// The peer: a widget that keeps the newest QImage and draws it fitted the same way.
class DirectImageWidget : public QWidget {
public:
    void setImage(const QImage& image) {
        image_ = image;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (image_.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.drawImage(PlaybackPreview::fittedRect(QSizeF(image_.size()), QSizeF(size())),
                          image_);
    }

private:
    QImage image_;
};

void BM_FourDirectImageWidgetsTick(benchmark::State& state) {
    ensurePreviewApplication();
    std::array<DirectImageWidget*, kPreviews> widgets{};
    for (auto*& widget : widgets) {
        widget = new DirectImageWidget;
        widget->resize(640, 360);
        widget->show();
    }
    QCoreApplication::processEvents();
    double paint = 0;
    int tick = 0;
    QElapsedTimer timer;
    for (auto _ : state) {
        for (int i = 0; i < kPreviews; ++i)
            widgets[i]->setImage(pictures()[(tick + i) % kPictures]);
        timer.start();
        for (DirectImageWidget* widget : widgets)
            widget->repaint();
        paint += static_cast<double>(timer.nsecsElapsed());
        ++tick;
    }
    reportPerSecond(state, paint);
    for (DirectImageWidget* widget : widgets)
        delete widget;
}
BENCHMARK(BM_FourDirectImageWidgetsTick)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

} // namespace
