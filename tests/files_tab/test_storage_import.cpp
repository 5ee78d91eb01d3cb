// The server storages pane: a storage row, the import dialog with its destination and overwrite
// choices, the import the server runs for it, and a storage dragged onto a server folder.
#include "files_view_driver.h"

#include "common/files/filesmodel.h"

#include <QtCore/QTimer>

namespace tessarine::test {
namespace {

class StorageImportTest : public FilesTabServerTest {
protected:
    // Slow enough that an import is seen running.
    std::string readRate() const override { return "4000"; }
    void SetUp() override {
        FilesTabServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        driver_ = std::make_unique<FilesViewDriver>();
        ASSERT_TRUE(driver_->ready());
        ASSERT_TRUE(waitFor([&] {
            return driver_->item("storageRow-STICK") && driver_->row("serverFilesBrowser", "inbox");
        }));
    }
    void TearDown() override {
        driver_.reset();
        FilesTabServerTest::TearDown();
    }
    QQuickItem* storageRow() const { return driver_->item("storageRow-STICK"); }
    QString statusText() const {
        QQuickItem* text = driver_->item("statusText", storageRow());
        return text ? text->property("text").toString() : QString();
    }
    // The QML dialog window of that object name, once shown.
    QQuickWindow* shownDialog(const char* name) const {
        QQuickWindow* found = nullptr;
        waitFor([&] {
            for (QQuickWindow* window : driver_->root()->findChildren<QQuickWindow*>(name))
                if (window->isVisible())
                    found = window;
            return found != nullptr;
        });
        return found;
    }
    static QQuickItem* in(QQuickWindow* window, const char* name) {
        return FilesViewDriver::any(window->contentItem(), name);
    }
    static void click(QQuickWindow* window, QQuickItem* item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Follows the row's status text until the import has ended.
    QStringList followImport() const {
        QStringList seen;
        waitFor([&] {
            const QString text = statusText();
            if (seen.isEmpty() || seen.last() != text)
                seen << text;
            return text == "Import successful" || text == "Import failed." ||
                   text == "Import cancelled by user";
        });
        return seen;
    }

    std::unique_ptr<FilesViewDriver> driver_;
};

// The name check switches "Start Import" on and off while the same button stays pressable.
TEST_F(StorageImportTest, ImportIntoANewFolderThroughTheImportButton) {
    EXPECT_EQ(statusText(), "Ready for import");
    QQuickItem* importButton = driver_->item("importButton");
    ASSERT_TRUE(importButton);
    EXPECT_FALSE(importButton->isEnabled());
    driver_->click(storageRow());
    ASSERT_TRUE(waitFor([&] { return importButton->isEnabled(); }));
    driver_->click(importButton);

    QQuickWindow* dialog = shownDialog("importStorageDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->title(), "Import storage");
    QQuickItem* start = FilesViewDriver::any(dialog->contentItem(), "acceptButton");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->property("text").toString(), "Start Import");
    EXPECT_TRUE(start->isEnabled());

    // A new folder without a name cannot be imported into; a slash cannot be typed.
    click(dialog, in(dialog, "createFolderChoice"));
    ASSERT_TRUE(waitFor([&] { return !start->isEnabled(); }));
    QQuickItem* name = in(dialog, "newFolderName");
    ASSERT_TRUE(name);
    ASSERT_NO_FATAL_FAILURE(click(dialog, name));
    for (const char key : std::string("from/stick"))
        QTest::keyClick(dialog, key);
    ASSERT_TRUE(waitFor([&] { return start->isEnabled(); }));
    EXPECT_EQ(name->property("text").toString(), "fromstick");
    click(dialog, in(dialog, "selectFolderChoice"));
    EXPECT_TRUE(start->isEnabled());
    click(dialog, in(dialog, "createFolderChoice"));
    click(dialog, in(dialog, "overwrite-skip"));
    EXPECT_EQ(dialog->property("overwrite").toString(), "skip");
    EXPECT_EQ(dialog->property("destinationDirectory").toString(), "/fromstick");
    click(dialog, start);

    const QStringList seen = followImport();
    EXPECT_EQ(seen.last(), "Import successful") << seen.join(" / ").toStdString();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const QString& text) {
        return text.startsWith("Importing files...");
    })) << seen.join(" / ").toStdString();
    EXPECT_EQ(readFile(media("/fromstick/stick-a.mov")), std::string(4000, 'a'));
    EXPECT_NE(lftpList("/fromstick").find("stick-b.mov"), std::string::npos);
}

TEST_F(StorageImportTest, StorageDroppedOnAServerFolderImportsWithTheChosenOverwriteRule) {
    writeMedia("/inbox/stick-a.mov", "kept");
    // Dropped on the local browser: nothing opens.
    driver_->drag(storageRow(), driver_->item("localFilesBrowser"));
    QTest::qWait(0);
    QQuickWindow* refused = nullptr;
    for (QQuickWindow* window : driver_->root()->findChildren<QQuickWindow*>("dropImportStorageDialog"))
        if (window->isVisible())
            refused = window;
    EXPECT_FALSE(refused);

    driver_->drag(storageRow(), driver_->row("serverFilesBrowser", "inbox"));
    QQuickWindow* dialog = shownDialog("dropImportStorageDialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->property("showDestination").toBool());
    EXPECT_EQ(dialog->property("destinationDirectory").toString(), "/inbox/");
    click(dialog, in(dialog, "overwrite-skip"));
    QQuickItem* start = FilesViewDriver::any(dialog->contentItem(), "acceptButton");
    ASSERT_TRUE(start);
    click(dialog, start);
    EXPECT_EQ(followImport().last(), "Import successful");
    // Skipped: the file that was there stays; the other one came.
    EXPECT_EQ(readFile(media("/inbox/stick-a.mov")), "kept");
    EXPECT_EQ(readFile(media("/inbox/stick-b.mov")), std::string(4000, 'b'));
}

TEST_F(StorageImportTest, CancellingAnImportShowsItAtOnce) {
    // Enough to read for a long while at 4000 bytes a second.
    writeFile(servers_->dataFolder() + "/usb/STICK/big.mov", std::string(400000, 'x'));
    driver_->drag(storageRow(), driver_->row("serverFilesBrowser", "inbox"));
    QQuickWindow* dialog = shownDialog("dropImportStorageDialog");
    ASSERT_TRUE(dialog);
    QQuickItem* start = FilesViewDriver::any(dialog->contentItem(), "acceptButton");
    ASSERT_TRUE(start);
    click(dialog, start);
    ASSERT_TRUE(waitFor([&] { return statusText().startsWith("Importing files..."); }));
    // The button of the status cell, shown while the import runs.
    QQuickItem* cancel = nullptr;
    ASSERT_TRUE(waitFor([&] {
        cancel = driver_->item("cancelImportButton", storageRow());
        return cancel != nullptr;
    }));
    driver_->click(cancel);
    EXPECT_EQ(statusText(), "Cancelling import...");
    EXPECT_EQ(followImport().last(), "Import cancelled by user");
}

} // namespace
} // namespace tessarine::test
