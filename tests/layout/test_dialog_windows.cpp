// The dialogs as windows of the display: each has a title for task bars and window lists, and
// where no compositing manager blends windows (Xvfb, a window manager on its own), none lies on
// the black band that a transparent shadow margin shows there.
#include "main_window/main_window_fixture.h"
#include "support/patience.h"

#include "common/shell/mainmenu.h"
#include "common/shell/statusbar.h"
#include "common/widgets/windowtranslucency.h"
#include "common/widgets/zvdialog.h"
#include "common/widgets/zvlabel.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QScreen>
#include <QtGui/qguiapplication_platform.h>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>

namespace tessarine::test {
namespace {

bool onX11() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && x11->connection();
}

// A stand-in compositing manager: a connection of its own that owns the screen's compositing
// selection while it lives, as a real compositor does.
class CompositorStandIn {
public:
    CompositorStandIn() {
        int screen = 0;
        connection_ = xcb_connect(nullptr, &screen);
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        for (int i = 0; i < screen; ++i)
            xcb_screen_next(&it);
        const xcb_window_t window = xcb_generate_id(connection_);
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(name.size()), name.c_str()),
            nullptr);
        xcb_set_selection_owner(connection_, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        // Owned once the server has handled the request.
        std::free(
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr));
    }
    ~CompositorStandIn() { xcb_disconnect(connection_); }

private:
    xcb_connection_t* connection_;
};

TEST(WindowTranslucency, FollowsTheCompositingManager) {
    if (!onX11()) {
        // Other platforms blend windows (or, offscreen, keep their alpha in pictures).
        EXPECT_TRUE(translucentWindowsShow());
        return;
    }
    // The test display runs no compositor, with or without a window manager.
    EXPECT_FALSE(translucentWindowsShow());
    {
        CompositorStandIn compositor;
        EXPECT_TRUE(translucentWindowsShow());
    }
    // The server gives the selection up once it has closed the stand-in's connection.
    EXPECT_TRUE(
        QTest::qWaitFor([] { return !translucentWindowsShow(); }, testing::patienceMs(10000)));
}

class DialogWindows : public MainWindowTest {
protected:
    void TearDown() override {
        hideWidgetDialogs();
        MainWindowTest::TearDown();
    }

    ZvDialog* shownWidgetDialog() const {
        ZvDialog* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                for (QWidget* widget : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<ZvDialog*>(widget);
                        dialog && dialog->isVisible())
                        found = dialog;
                return found != nullptr;
            },
            testing::patienceMs(10000)));
        return found;
    }

    // The share of the window's outer band, as the screen shows it, that is pure black: the
    // transparent margin of a translucent window without a compositor.
    static double blackBandShare(QWindow* shown) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(shown));
        // What is on the screen, not what the window drew: the X server's black shows there.
        const QRect area = shown->frameGeometry();
        const QImage picture = shown->screen()
                                   ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                                   .toImage();
        if (picture.isNull())
            return 0;
        const int band = 8;
        int black = 0;
        int all = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                if (x >= band && x < picture.width() - band && y >= band &&
                    y < picture.height() - band)
                    continue;
                ++all;
                if ((picture.pixel(x, y) & 0xFFFFFF) == 0)
                    ++black;
            }
        return all ? double(black) / all : 0;
    }

    void checkNoBlackBand(QWindow* shown, const char* name) {
        if (!onX11() || translucentWindowsShow())
            return;
        // Drawn once the window has shown its first frame.
        double share = 1;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (share = blackBandShare(shown)) < 0.02; },
                                    testing::patienceMs(10000)))
            << name << ": " << int(share * 100) << " % of its outer band is black";
    }
};

TEST_F(DialogWindows, HaveTitlesAndLieOnNoBlackBandWithoutACompositor) {
    ASSERT_NO_FATAL_FAILURE(makeWindow({QSize(1500, 800), QPoint(0, 0), false}));

    // Widget dialogs: the configuration and the about dialog.
    for (const char* entry : {"Configuration", "About"}) {
        SCOPED_TRACE(entry);
        QAction* action = menuEntry(QString::fromLatin1(entry));
        ASSERT_NE(action, nullptr);
        action->trigger();
        ZvDialog* dialog = shownWidgetDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromLatin1(entry));
        EXPECT_EQ(dialog->windowTitle(), dialog->titleLabel()->text());
        checkNoBlackBand(dialog->windowHandle(), entry);
        dialog->hide();
    }

    // A QML dialog: the connect dialog.
    const std::set<QQuickWindow*> before = shownQmlWindows();
    window->serverStatusBar()->connectClicked();
    QQuickWindow* connect = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QQuickWindow* shown : shownQmlWindows())
                if (!before.count(shown))
                    connect = shown;
            return connect != nullptr;
        },
        testing::patienceMs(10000)));
    EXPECT_EQ(connect->title(), QStringLiteral("Connect to Server"));
    checkNoBlackBand(connect, "connect");
    connect->close();
}

} // namespace
} // namespace tessarine::test
