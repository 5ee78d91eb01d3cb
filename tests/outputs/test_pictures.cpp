// Pictures of the outputs page linked to the loopback server, saved for people to look at (under
// Xvfb as the display server draws them): the page as it opens, and with the first output's
// status rows and the Dante reminder shown. Only what does not depend on glyphs is checked.
#include "outputs_fixture.h"

#include "common/outputs/audiooutputitem.h"
#include "common/outputs/chassisview.h"
#include "common/outputs/outputitem.h"
#include "common/outputs/outputspage.h"
#include "common/outputs/outputview.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/widgets/collapse.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/zvsplitter.h"
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

namespace tessarine::test {
namespace {

QImage pictureOf(QWidget& widget) {
    QCoreApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QImage shown = widget.screen()->grabWindow(widget.winId()).toImage();
        if (!shown.isNull())
            return shown;
    }
    return widget.grab().toImage();
}

void save(const QImage& image, const QString& name) {
    const QDir dir(QStringLiteral(OUTPUTS_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

// How many distinct colours the picture holds: a page that drew nothing has one or two.
int colourCount(const QImage& image) {
    QSet<QRgb> colours;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2)
            colours.insert(rgb.pixel(x, y));
    return colours.size();
}

using OutputsPictures = OutputsServerTest;

TEST_F(OutputsPictures, PageLinkedToTheServer) {
    std::unique_ptr<ZvSplitter> page(createOutputsPage());
    page->restoreConfiguration();
    page->resize(1600, 1000);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    auto* view = page->findChild<OutputView*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->outputItem(0)->connectionIcon()->isHidden(); },
                                tessarine::testing::patienceMs(10000)));
    const QImage opened = pictureOf(*page);
    save(opened, QStringLiteral("outputs-page"));
    EXPECT_GT(colourCount(opened), 50);

    view->outputItem(0)->configuration()->statusSection()->setExpanded(true);
    view->audioOutputItem()->danteEnabledMessage()->show();
    const QImage status = pictureOf(*page);
    save(status, QStringLiteral("outputs-page-status"));
    EXPECT_NE(status, opened);
}

} // namespace
} // namespace tessarine::test
