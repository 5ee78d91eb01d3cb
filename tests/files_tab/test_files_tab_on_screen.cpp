// The FILES tab on a real X display (run under Xvfb on the xcb platform): the operator's drags
// made by xdotool through the X server, and pictures of the tab taken with import.
#include "files_view_driver.h"

#include "support/command_output.h"

#include "common/files/filesmodel.h"
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>

namespace tessarine::test {
namespace {

// True only when the program started, ended in time and returned 0. The wait blocks this thread
// without running the event loop, so input sent by the program is handled in a later wait of the
// test.
bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(tessarine::testing::patienceMs(20000)) &&
           process.exitCode() == 0;
}

class FilesTabOnScreen : public FilesTabServerTest {
protected:
    void SetUp() override {
        // Skipping returns before the base class has set anything up. TearDown still runs after a
        // skip, so it must cope with an empty driver.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (the Xvfb run)";
        FilesTabServerTest::SetUp();
        // A skip or fatal failure in the base class only ends that function, so it has to be
        // checked here before the session is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        writeFile(tempDir_.file("local/on-screen.mov"), std::string(200000, 'o'));
        writeFile(tempDir_.file("local/second.mov"), std::string(2000, 's'));
        session()->localFilesModel()->setDirectoryPath(
            QString::fromStdString(tempDir_.file("local")));
        driver_ = std::make_unique<FilesViewDriver>();
        driver_->window().move(0, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&driver_->window()));
        ASSERT_TRUE(driver_->ready());
        // The items that the test drags between must exist first, because row() and item() may
        // give null until the models are listed.
        ASSERT_TRUE(waitFor([&] {
            return driver_->row("localFilesBrowser", "on-screen.mov") &&
                   driver_->row("serverFilesBrowser", "inbox") &&
                   driver_->item("storageRow-STICK");
        }));
        QDir().mkpath(QStringLiteral(FILES_TAB_SCREENSHOT_DIR));
    }
    void TearDown() override {
        driver_.reset();
        FilesTabServerTest::TearDown();
    }
    // xdotool takes positions on the whole screen, while the item's centre is relative to the
    // view.
    QPoint onScreen(QQuickItem* item) const {
        return driver_->quick()->mapToGlobal(driver_->centreOf(item));
    }
    // Press, moves of 6 pixels each through the X server, release.
    void xdragFromTo(QQuickItem* from, QQuickItem* to) {
        // Both ends are fixed before the button goes down; an item that shifts during the drag is
        // not followed.
        const QPoint start = onScreen(from);
        const QPoint end = onScreen(to);
        ASSERT_TRUE(run("xdotool", {"mousemove", QString::number(start.x()),
                                    QString::number(start.y()), "mousedown", "1"}));
        QTest::qWait(50);
        // One step for every 6 pixels and at least five: 300 pixels take 50 steps, while 12 pixels
        // would give 2 and so take 5.
        const int steps = std::max(5, static_cast<int>(QLineF(start, end).length() / 6));
        for (int step = 1; step <= steps; ++step) {
            // Each point is computed from the start and not from the previous one, so rounding
            // does not add up and the last step lands exactly on the end.
            const QPoint at = start + (end - start) * step / steps;
            ASSERT_TRUE(run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())}));
            // Gives the event loop time to take in the move before the next one is sent.
            QTest::qWait(5);
        }
        ASSERT_TRUE(run("xdotool", {"mouseup", "1"}));
    }
    void screenshot(const QString& name) {
        // Captures the root window, so separate top-level windows such as dialogs are in the
        // picture too.
        EXPECT_TRUE(run("import", {"-window", "root",
                                   QStringLiteral(FILES_TAB_SCREENSHOT_DIR "/") + name + ".png"}));
    }

    std::unique_ptr<FilesViewDriver> driver_;
};

TEST_F(FilesTabOnScreen, DragsThroughTheXServerUploadAndImport) {
    screenshot("files-tab");
    xdragFromTo(driver_->row("localFilesBrowser", "on-screen.mov"),
                driver_->row("serverFilesBrowser", "inbox"));
    // Waits for the full size, since the file can exist before all of it has arrived.
    ASSERT_TRUE(waitFor([&] { return readFile(media("/inbox/on-screen.mov")).size() == 200000; }));
    ASSERT_TRUE(waitForQueue());
    EXPECT_NE(lftpList("/inbox").find("on-screen.mov"), std::string::npos);

    // The storage onto the same folder opens the import dialog.
    xdragFromTo(driver_->item("storageRow-STICK"), driver_->row("serverFilesBrowser", "inbox"));
    QQuickWindow* dialog = nullptr;
    ASSERT_TRUE(waitFor([&] {
        // Several windows may carry this object name, so the one that is actually exposed is
        // taken.
        for (QQuickWindow* window :
             driver_->root()->findChildren<QQuickWindow*>("dropImportStorageDialog"))
            if (window->isExposed())
                dialog = window;
        return dialog != nullptr;
    }));
    QTest::qWait(300);
    screenshot("import-storage-dialog");
    // Centred on the main window.
    const QRect main = driver_->window().frameGeometry();
    // Centres are compared with a tolerance of 20 pixels, as the dialog is measured without its
    // frame and the main window with it.
    EXPECT_NEAR(dialog->x() + dialog->width() / 2, main.center().x(), 20);
    EXPECT_NEAR(dialog->y() + dialog->height() / 2, main.center().y(), 20);
    dialog->close();

    // The same file again: the question before replacing.
    xdragFromTo(driver_->row("localFilesBrowser", "on-screen.mov"),
                driver_->row("serverFilesBrowser", "inbox"));
    // The first upload left on-screen.mov in the inbox, so the same drag now meets an existing
    // file.
    ASSERT_TRUE(FilesViewDriver::waitForDialog("tessarine::ConfirmationDialog"));
    QTest::qWait(300);
    screenshot("replace-question");
    FilesViewDriver::cancel(FilesViewDriver::dialog("tessarine::ConfirmationDialog"));
}

} // namespace
} // namespace tessarine::test
