// The FILES tab as the operator uses it: panes, drags of local files onto a server folder with
// the transfer indicator, the question before anything existing is replaced, folder creation
// with its name check, removal, and the pane widths kept in FILES_SPLITTER.
#include "files_view_driver.h"

#include "common/config/configuration.h"
#include "common/files/filesmodel.h"
#include "common/files/filesystemdrophandler.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtWidgets/QLabel>

namespace tessarine::test {
namespace {

// Each test gets its own view on a connected session, with a local folder of two files on one side
// and the server's root on the other.
class FilesViewTest : public FilesTabServerTest {
protected:
    void SetUp() override {
        FilesTabServerTest::SetUp();
        // The base class may have skipped or failed, which does not stop this function by itself.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The size of 300000 bytes is what the upload tests wait for, so changing it here means
        // changing it there.
        writeFile(tempDir_.file("local/up.mov"), std::string(300000, 'u'));
        writeFile(tempDir_.file("local/second.mov"), std::string(1000, 's'));
        session()->localFilesModel()->setDirectoryPath(
            QString::fromStdString(tempDir_.file("local")));
        driver_ = std::make_unique<FilesViewDriver>();
        ASSERT_TRUE(driver_->ready());
        // The tests use the rows straight away, often without a null check, so SetUp ends only
        // when both browsers list them.
        ASSERT_TRUE(waitFor([&] {
            return driver_->row("localFilesBrowser", "up.mov") &&
                   driver_->row("serverFilesBrowser", "inbox");
        })) << "the browsers never showed their folders";
    }
    void TearDown() override {
        // The view is destroyed before the base class tears down what it was showing.
        driver_.reset();
        FilesTabServerTest::TearDown();
    }
    QQuickItem* serverBrowser() const { return driver_->item("serverFilesBrowser"); }

    std::unique_ptr<FilesViewDriver> driver_;
};

TEST_F(FilesViewTest, ShowsTheThreePanesWhileAStorageExists) {
    for (const auto& [name, title] : {std::pair{"localFilesPanel", "Local files"},
                                      std::pair{"serverFilesPanel", "Server files"},
                                      std::pair{"serverStoragePanel", "Server storages"}}) {
        SCOPED_TRACE(name);
        QQuickItem* panel = driver_->item(QString::fromLatin1(name));
        ASSERT_TRUE(panel);
        // The pane's title is in its "name" property; the name used to find the item is a
        // different one.
        EXPECT_EQ(panel->property("name").toString(), title);
    }
    EXPECT_EQ(driver_->quick()->objectName(), "filesView");
    EXPECT_TRUE(waitFor([&] { return driver_->item("storageRow-STICK") != nullptr; }));
    // The view publishes the main window for the dialogs to centre on.
    QQmlContext* context = QMLManager::instance()->engine()->rootContext();
    // Pointers are compared, so the property must hold this very window and not just some window.
    EXPECT_EQ(context->contextProperty("mainWindow").value<QObject*>(), &driver_->window());
    EXPECT_EQ(context->contextProperty("fileSystemDropHandler").value<QObject*>(),
              static_cast<QObject*>(driver_->view()->dropHandler()));
}

TEST_F(FilesViewTest, DraggingLocalFilesOntoAServerFolderUploadsThem) {
    // What the server browser's indicator shows, every change of it.
    QQuickItem* indicator = driver_->item("transferIndicator", serverBrowser());
    // The indicator is needed before the drag starts, when no transfer is running. If item() finds
    // nothing then, any() is tried, so that the first change is not missed.
    if (!indicator)
        indicator = FilesViewDriver::any(serverBrowser(), "transferIndicator");
    ASSERT_TRUE(indicator);
    QQuickItem* progressText = FilesViewDriver::any(indicator, "transferProgressText");
    QQuickItem* abortButton = FilesViewDriver::any(indicator, "transferAbortButton");
    ASSERT_TRUE(progressText && abortButton);
    QStringList seen;
    // Stores the text and the button's label as one string, such as "Transfer: 40% | ABORT", so
    // the pair is judged as it stood at one moment. Nothing is stored while the indicator is
    // hidden.
    auto record = [&] {
        if (indicator->isVisible())
            seen << progressText->property("text").toString() + " | " +
                        abortButton->property("text").toString();
    };
    // Every turn of the event loop, and every change of visibility.
    QObject::connect(indicator, &QQuickItem::visibleChanged, indicator, record);
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, indicator, record);
    // With an interval of 0 the timer fires whenever pending events have been handled, so even a
    // text shown briefly has a chance of being recorded.
    sampler.start(0);

    QQuickItem* from = driver_->row("localFilesBrowser", "up.mov");
    ASSERT_TRUE(from);
    driver_->click(from);
    driver_->drag(from, driver_->row("serverFilesBrowser", "inbox"));
    // The full size marks the end of the upload; the file alone could be a partial one.
    ASSERT_TRUE(waitFor([&] { return readFile(media("/inbox/up.mov")).size() == 300000; }));
    ASSERT_TRUE(waitForQueue());
    sampler.stop();
    EXPECT_NE(lftpList("/inbox").find("up.mov"), std::string::npos);

    // Accepts for example "Transfer: 42% | ABORT" and "Transfer: Pending (1) | REMOVE FROM QUEUE".
    const QRegularExpression shown(
        "^Transfer: (\\d+%|Pending \\(\\d+\\)) \\| (ABORT|REMOVE FROM QUEUE)$");
    // One matching sample is enough, because how many states are seen depends on how fast the
    // transfer runs.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(),
                            [&](const QString& text) { return shown.match(text).hasMatch(); }))
        << seen.join(" / ").toStdString();
    // The server browser lists the new file once it has gone to /inbox.
    FilesModel* server = session()->serverFilesModel();
    // The browser still shows the parent folder, so it has to enter /inbox before the new file can
    // appear as a row.
    server->setDirectoryPath(QStringLiteral("/inbox"));
    EXPECT_TRUE(waitFor([&] { return driver_->row("serverFilesBrowser", "up.mov") != nullptr; }));
    EXPECT_TRUE(waitFor([&] { return !indicator->isVisible(); }));
}

TEST_F(FilesViewTest, ReplacingAServerFileAsksFirst) {
    // The 11 bytes here and the 300000 of the local file differ in size and content, so the checks
    // can tell which one is in place.
    writeMedia("/inbox/up.mov", "old content");
    const qsizetype before = operations()->allOperations().size();
    QQuickItem* from = driver_->row("localFilesBrowser", "up.mov");
    driver_->click(from);
    driver_->drag(from, driver_->row("serverFilesBrowser", "inbox"));
    ASSERT_TRUE(FilesViewDriver::waitForDialog("tessarine::ConfirmationDialog"));
    QWidget* question = FilesViewDriver::dialog("tessarine::ConfirmationDialog");
    auto* title = question->findChild<QLabel*>("titleLabel");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "Replace existing items?");
    // Checked while the question is still open: the operation must not be queued and merely held
    // back.
    EXPECT_EQ(operations()->allOperations().size(), before);
    FilesViewDriver::cancel(question);
    EXPECT_EQ(readFile(media("/inbox/up.mov")), "old content");
    EXPECT_EQ(operations()->allOperations().size(), before);

    // Asked again, and agreed to.
    from = driver_->row("localFilesBrowser", "up.mov");
    driver_->click(from);
    driver_->drag(from, driver_->row("serverFilesBrowser", "inbox"));
    ASSERT_TRUE(waitFor([] {
        return FilesViewDriver::dialog("tessarine::ConfirmationDialog") != nullptr;
    }));
    FilesViewDriver::accept(FilesViewDriver::dialog("tessarine::ConfirmationDialog"));
    ASSERT_TRUE(waitFor([&] { return readFile(media("/inbox/up.mov")).size() == 300000; }));
    EXPECT_TRUE(waitForQueue());
}

TEST_F(FilesViewTest, NewFolderNamesThatWouldLeaveTheFolderAreRefused) {
    QQuickItem* newButton = driver_->item("newButton", serverBrowser());
    ASSERT_TRUE(newButton);
    // Goes once through the input dialog and returns when it has closed, whether or not the name
    // was accepted. The caller checks the outcome. A failed ASSERT inside ends only this lambda,
    // not the test.
    auto create = [&](const QString& name) {
        driver_->click(newButton);
        ASSERT_TRUE(FilesViewDriver::waitForDialog("tessarine::TextInputDialog"));
        QWidget* dialog = FilesViewDriver::dialog("tessarine::TextInputDialog");
        auto* input = dialog->findChild<QLineEdit*>();
        ASSERT_TRUE(input);
        input->setText(name);
        FilesViewDriver::accept(dialog);
        // The input dialog must be gone before the next round, or the next lookup could find the
        // old one.
        ASSERT_TRUE(waitFor([] { return !FilesViewDriver::dialog("tessarine::TextInputDialog"); }));
    };
    const qsizetype before = operations()->allOperations().size();
    // The names cover a separator, the two relative folder names, control characters, and a path
    // that climbs out of the folder.
    for (const QString& name : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("."),
                                QStringLiteral("tab\there"), QStringLiteral("line\nbreak"),
                                QStringLiteral("../escape")}) {
        SCOPED_TRACE(name.toStdString());
        create(name);
        ASSERT_TRUE(FilesViewDriver::waitForDialog("tessarine::ErrorDialog"));
        // Closed in each round so that the error found for the next name is not this one.
        FilesViewDriver::dialog("tessarine::ErrorDialog")->close();
        // The refusal comes before the queue: no operation is created that would then fail on the
        // server.
        EXPECT_EQ(operations()->allOperations().size(), before);
    }
    // A space within the name is allowed, so the check does not refuse more than it has to.
    create(QStringLiteral("fresh folder"));
    ASSERT_TRUE(waitFor([&] { return std::filesystem::is_directory(media("/fresh folder")); }));
    EXPECT_NE(lftpList("/").find("fresh folder"), std::string::npos);
    // Had "a/b" been taken as a path, a folder "a" could have been left behind in the root.
    EXPECT_FALSE(exists(media("/a")));
}

TEST_F(FilesViewTest, RemovingAsksWithTheCountAndRemovesFoldersAndFiles) {
    writeMedia("/inbox/one.mov", "1");
    writeMedia("/inbox/two.mov", "2");
    // Writing this file also gives the inbox a folder that is not empty, so removal has to deal
    // with its content.
    writeMedia("/inbox/old/three.mov", "3");
    session()->serverFilesModel()->setDirectoryPath(QStringLiteral("/inbox"));
    ASSERT_TRUE(waitFor([&] {
        return driver_->row("serverFilesBrowser", "one.mov") &&
               driver_->row("serverFilesBrowser", "two.mov") &&
               driver_->row("serverFilesBrowser", "old");
    }));
    driver_->click(driver_->row("serverFilesBrowser", "one.mov"));
    // Control adds to the selection; a plain click would replace it and leave one item selected.
    QTest::mouseClick(driver_->quick(), Qt::LeftButton, Qt::ControlModifier,
                      driver_->centreOf(driver_->row("serverFilesBrowser", "two.mov")));
    QTest::mouseClick(driver_->quick(), Qt::LeftButton, Qt::ControlModifier,
                      driver_->centreOf(driver_->row("serverFilesBrowser", "old")));
    // Called by name through the meta-object, so renaming the QML function shows up here as a
    // failure and not at compile time.
    ASSERT_TRUE(QMetaObject::invokeMethod(serverBrowser(), "removeSelected"));
    ASSERT_TRUE(FilesViewDriver::waitForDialog("tessarine::ConfirmationDialog"));
    QWidget* question = FilesViewDriver::dialog("tessarine::ConfirmationDialog");
    auto* text = question->findChild<QLabel*>("contentLabel");
    ASSERT_TRUE(text);
    // The folder counts as one item, whatever it holds: two files and "old" make 3, although
    // three.mov goes as well.
    EXPECT_EQ(text->text(), "Are you sure you want to remove 3 items?");
    FilesViewDriver::accept(question);
    ASSERT_TRUE(waitFor([&] {
        return !exists(media("/inbox/one.mov")) && !exists(media("/inbox/two.mov")) &&
               !exists(media("/inbox/old"));
    }));
    EXPECT_EQ(lftpList("/inbox").find("one.mov"), std::string::npos);
}

// A folder typed into a browser's path box and confirmed with Return is shown, and the box takes
// the next one the same way: it stays a text field, it is not an edit in place that the first
// Return ends.
TEST_F(FilesViewTest, AFolderTypedIntoThePathBoxIsShown) {
    writeFile(tempDir_.file("elsewhere/there.mov"), "t");
    const QString elsewhere = QString::fromStdString(tempDir_.file("elsewhere"));
    const QString local = QString::fromStdString(tempDir_.file("local"));
    struct Case {
        const char* browser;
        FilesModel* model;
        // Typed one after the other, each with the row it shows then.
        std::vector<std::pair<QString, QString>> paths;
    };
    // Each browser gets at least two folders in turn, so a box that stops accepting input after
    // the first Return fails on the second. The server's list also has "/inbox/" with its slash
    // already typed.
    const Case cases[] = {
        {"localFilesBrowser",
         session()->localFilesModel(),
         {{elsewhere, "there.mov"}, {local, "up.mov"}}},
        {"serverFilesBrowser",
         session()->serverFilesModel(),
         {{"/inbox", "keep.mov"}, {"/", "inbox"}, {"/inbox/", "keep.mov"}}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.browser);
        // Both browsers contain a path box of this name, so the search is limited to the browser
        // under test.
        QQuickItem* box = driver_->item("fileBrowserHeader-pathSelector",
                                        driver_->item(QString::fromLatin1(each.browser)));
        ASSERT_TRUE(box);
        QQuickItem* text = driver_->item("comboText", box);
        ASSERT_TRUE(text);
        for (const auto& [path, row] : each.paths) {
            SCOPED_TRACE(path.toStdString());
            driver_->click(text);
            // Keys go to the item with the focus, so typing earlier could lose the first
            // characters.
            ASSERT_TRUE(waitFor([&] { return text->hasActiveFocus(); }));
            // Selects the present path, so the typed one replaces it instead of being added to it.
            QTest::keyClick(driver_->quick(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(driver_->quick(), path);
            QTest::keyClick(driver_->quick(), Qt::Key_Return);
            // The model reports folders with a trailing slash: "/inbox" becomes "/inbox/", while
            // "/" and "/inbox/" stay as they are.
            const QString shown = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
            // Both are needed: the path can change before the folder's rows have arrived.
            ASSERT_TRUE(waitFor([&] {
                return each.model->directoryPath() == shown &&
                       driver_->row(QString::fromLatin1(each.browser), row);
            })) << each.model->directoryPath().toStdString();
        }
    }
}

TEST_F(FilesViewTest, PaneWidthsAreKeptWhenTheSplitHandleIsDragged) {
    QQuickItem* local = driver_->item("localFilesPanel");
    QQuickItem* server = driver_->item("serverFilesPanel");
    ASSERT_TRUE(local && server);
    // The middle between the left pane's right edge and the right pane's left edge, in scene
    // coordinates: edges at 300 and 306 would give 303. It is worked out before the press, as the
    // edges move with the drag.
    const double before = local->width();
    // The handle sits between the two panes.
    const QPoint handle((local->mapToScene(QPointF(local->width(), 0)).x() +
                         server->mapToScene(QPointF(0, 0)).x()) / 2,
                        local->mapToScene(QPointF(0, local->height() / 2)).y());
    QTest::mousePress(driver_->quick(), Qt::LeftButton, Qt::NoModifier, handle);
    // Ten moves of 8 pixels lead up to the release point at 80, so the handle sees a drag and not
    // one jump.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(driver_->quick(), handle + QPoint(8 * step, 0));
    QTest::mouseRelease(driver_->quick(), Qt::LeftButton, Qt::NoModifier, handle + QPoint(80, 0));
    // Half of the 80 pixels is enough, since a drag may take up some distance before the handle
    // follows.
    ASSERT_TRUE(waitFor([&] { return local->width() > before + 40; }));
    QVariantList saved;
    // The widths may be stored some time after the release, so the setting is read again until it
    // agrees with the pane. The size is tested first, which keeps at(0) within the list.
    ASSERT_TRUE(waitFor([&] {
        saved = session()->configuration()->values(QStringLiteral("FILES_SPLITTER"));
        return saved.size() == 3 && std::abs(saved.at(0).toDouble() - local->width()) < 1;
    })) << saved.size();
    // The list follows the order of the panes, so the second value belongs to the server files.
    EXPECT_NEAR(saved.at(1).toDouble(), server->width(), 1);
}

} // namespace
} // namespace tessarine::test
