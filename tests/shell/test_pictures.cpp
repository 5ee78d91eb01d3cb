// Pictures of the status bar in its four looks against the loopback server, and of a window
// dimmed by the overlay above its status bar, saved for people to look at (under Xvfb as the
// display server draws them). Only colours that do not depend on glyphs are checked.
#include "support/patience.h"
#include "shell_fixture.h"
#include "window_picture.h"

#include "common/session/systemproxy.h"
#include "common/shell/overlaywidget.h"
#include "common/shell/statusbar.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/pushbutton.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

namespace tessarine::test {
namespace {

void save(const QImage& image, const QString& name) {
    savePicture(image, QStringLiteral(SHELL_SCREENSHOT_DIR), name);
}

int pixelsNear(const QImage& image, QColor colour, int tolerance = 24) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QColor c = rgb.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) <= tolerance &&
                std::abs(c.green() - colour.green()) <= tolerance &&
                std::abs(c.blue() - colour.blue()) <= tolerance)
                ++n;
        }
    return n;
}

using ShellPictures = ShellServerTest;

TEST_F(ShellPictures, StatusBarLooks) {
    QCoreApplication::setApplicationVersion(QStringLiteral("3.1.0"));
    SystemProxy proxy;
    proxy.setSession(session());
    StatusBar bar;
    bar.setSystemProxy(&proxy);
    bar.resize(1400, 32);
    bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));

    QList<QImage> looks;
    const auto take = [&](const QString& name, QColor dot) {
        const QImage picture = pictureOf(bar);
        save(picture, QStringLiteral("statusbar-") + name);
        looks << picture;
        // The dot of 15 x 15 pixels, in the look's colour.
        EXPECT_GT(pixelsNear(picture, dot), 60) << name.toStdString();
    };
    take(QStringLiteral("disconnected"), QColor(0xF6, 0x47, 0x47));

    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    provider()->connectServer({QString::fromLatin1(kSilentHost)});
    ASSERT_TRUE(QTest::qWaitFor(
        [] { return isStatus(sessionConnection::ConnectionStatus::Connecting); },
        tessarine::testing::patienceMs(5000)));
    take(QStringLiteral("connecting"), QColor(0x21, 0x85, 0xD0));
    ASSERT_NO_FATAL_FAILURE(disconnectServer());

    ASSERT_NO_FATAL_FAILURE(
        startServer({"--name", "Stage left", "--firmware", "3.1.0", "--public-release"}));
    ASSERT_NO_FATAL_FAILURE(connectServer());
    auto* version = bar.findChild<ElidedLabel*>(QStringLiteral("statusBar-ServerVersion"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return version->fullText() == QLatin1String("3.1.0"); },
                        tessarine::testing::patienceMs(20000)));
    // The name came after the address: laid out again, it has room to show whole.
    auto* name = bar.findChild<ElidedLabel*>(QStringLiteral("statusBar-ServerName"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return name->text() == name->fullText(); },
                                 tessarine::testing::patienceMs(2000)))
        << name->text().toStdString() << " of " << name->fullText().toStdString();
    take(QStringLiteral("connected"), QColor(0x00, 0xFF, 0x7F));
    bar.onServerResponsivenessChanged(QStringLiteral("127.0.0.1"), true);
    take(QStringLiteral("not-responding"), QColor(0xF2, 0x71, 0x1C));

    QImage sheet(bar.width(), 40 * int(looks.size()), QImage::Format_RGB32);
    sheet.fill(Qt::black);
    QPainter painter(&sheet);
    for (int i = 0; i < looks.size(); ++i)
        painter.drawImage(0, 40 * i, looks.at(i));
    painter.end();
    save(sheet, QStringLiteral("statusbar-looks"));
}

// A window laid out as the main window will be: content above, the status bar below, and the
// overlay over the content only, so the status bar stays readable.
TEST_F(ShellPictures, OverlayDimsTheContentAboveTheStatusBar) {
    QWidget window;
    window.setStyleSheet(QStringLiteral("QWidget#content { background: #3A4A55; }"));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* content = new QWidget();
    content->setObjectName(QStringLiteral("content"));
    content->setAttribute(Qt::WA_StyledBackground);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->addWidget(new PushButton(QString(), QStringLiteral("A button beneath"), nullptr),
                             0, Qt::AlignCenter);
    layout->addWidget(content, 1);
    auto* bar = new StatusBar();
    layout->addWidget(bar);
    window.resize(900, 400);
    auto* overlay = new OverlayWidget(&window);
    overlay->hide();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage clear = pictureOf(window);
    overlay->setGeometry(0, 0, window.width(), window.height() - bar->height());
    overlay->show();
    overlay->raise();
    const QImage dimmed = pictureOf(window);
    save(clear, QStringLiteral("overlay-off"));
    save(dimmed, QStringLiteral("overlay-on"));

    const QPoint inContent(20, 20);
    const QColor ground = clear.pixelColor(inContent);
    const QColor shaded = dimmed.pixelColor(inContent);
    EXPECT_LT(shaded.lightness(), ground.lightness())
        << "the content is darker beneath the overlay";
    const auto mix = [](int top, int below) {
        return (top * 127 + below * 128) / 255;
    };
    EXPECT_NEAR(shaded.red(), mix(8, ground.red()), 3);
    EXPECT_NEAR(shaded.blue(), mix(27, ground.blue()), 3);
    const QPoint inBar(5, window.height() - bar->height() / 2);
    EXPECT_EQ(dimmed.pixelColor(inBar), clear.pixelColor(inBar)) << "the status bar is not dimmed";
    // Inside a window the bar keeps the background the style sheet gives it.
    EXPECT_EQ(clear.pixelColor(inBar).name(), QStringLiteral("#1b272f"));
}

} // namespace
} // namespace tessarine::test
