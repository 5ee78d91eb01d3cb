// What building the main window shows before the program shows it, and which windows the FILES
// scene makes before anyone asks for them: an extra top-level window (with the GL context and
// native window behind it) flashes on the desktop and costs start-up time.
#include "main_window/main_window_fixture.h"

#include "common/files/filesview.h"

#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>

namespace tessarine::test {
namespace {

// Records every widget that is shown as a window of its own while it is installed.
class ShownWindows : public QObject {
public:
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    QStringList names;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->isWindow())
                names << QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
                             widget->objectName();
        }
        return false;
    }
};

using WindowConstruction = MainWindowTest;

TEST_F(WindowConstruction, NothingIsShownAsAWindowOfItsOwnWhileTheWindowIsBuilt) {
    for (const bool drawerOpen : {false, true}) {
        SCOPED_TRACE(drawerOpen ? "drawer stored open" : "drawer stored closed");
        configuration()->setValue(DISCOVERY_DRAWER_EXPANDED, drawerOpen);
        std::unique_ptr<MainWindow> built;
        {
            ShownWindows shown;
            built = std::make_unique<MainWindow>();
            EXPECT_TRUE(shown.names.isEmpty())
                << "shown before the window: " << shown.names.join(", ").toStdString();
        }
        // The drawer still shows itself, inside the window, with its scene.
        ASSERT_TRUE(built->discoveryPanel()->rootObject());
        EXPECT_FALSE(built->discoveryPanel()->isWindow());
        EXPECT_FALSE(built->discoveryPanel()->isHidden());
        built->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(built.get()));
        EXPECT_TRUE(built->discoveryPanel()->isVisible());
        EXPECT_EQ(built->discoveryPanel()->window(), built.get());
    }
}

// The FILES scene, loaded with the window, makes its import dialogs and tool-tip windows when
// they are first wanted, not with the scene.
TEST_F(WindowConstruction, TheFilesSceneMakesNoWindowUntilOneIsWanted) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    auto* files = qobject_cast<FilesView*>(window->page(MainWindow::FilesTab));
    ASSERT_TRUE(files);
    QQuickItem* scene = files->quickWidget()->rootObject();
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->findChildren<QQuickWindow*>().size(), 0);
}

} // namespace
} // namespace tessarine::test
