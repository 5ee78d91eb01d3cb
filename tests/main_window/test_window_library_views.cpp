// The library as the whole window shows it, against the loopback server, while the operator
// adds a collection on the MEDIA page, takes it back and gives it again with the undo keys, and
// imports a show exported before: after each step the server's library is read first, then
// what the PLAYER page's collection drop-down and preview playlist drop-downs and the MEDIA
// page's collection selector list.
#include "main_window_fixture.h"

#include "loopback/loopback_clients.h"
#include "support/ftp_server_process.h"
#include "support/patience.h"
#include "support/quick_widget_driver.h"
#include "support/temp_dir.h"

#include "common/hotkeys/hotkeys.h"
#include "common/mediaview/mediaview.h"
#include "common/shell/importshowdialog.h"
#include "common/shell/mainmenu.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"

#include <nlohmann/json.hpp>

#include <QtCore/QFile>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>

#include <map>

namespace tessarine::test {
namespace {

const std::string kLibrary = "/api/core/v1/medialibrary";
const std::string kShow = "/api/core/v1/show/current";
const char* const kCollectionDropDown = "mediaPanelWidget-collection-dropdown";
const char* const kPlaylistDropDown = "preview-PlaylistEditor-dropdown";

class WindowLibraryViews : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(makeWindow());
        // Made before the link is up, as the program makes its pages.
        media = qobject_cast<MediaView*>(window->page(MainWindow::MediaTab));
        ASSERT_TRUE(media);
        ASSERT_NO_FATAL_FAILURE(startServer());
        // The MEDIA page's collections are there to edit once the server's storage is.
        ftp = std::make_unique<testing::FtpServerProcess>(folder.file("server") + "/media",
                                                          folder.file("ftp"));
        ASSERT_TRUE(ftp->ready()) << "no FTP server";
        ASSERT_NO_FATAL_FAILURE(connectServer());
        ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("after connecting"));
    }

    void TearDown() override {
        MainWindowTest::TearDown();
        ftp.reset();
    }

    nlohmann::json served() const {
        const HttpAnswer answer = rawRequest(server->httpPort(), "GET", kLibrary);
        return answer.status == 200 ? nlohmann::json::parse(answer.body, nullptr, false)
                                    : nlohmann::json();
    }
    // "1: name|2: name" of a library section, in ascending number.
    static std::string numbered(const nlohmann::json& library, const char* section) {
        if (!library.is_object() || !library.contains(section))
            return "no library";
        std::map<int, std::string> items;
        for (auto item = library[section].begin(); item != library[section].end(); ++item)
            items.emplace(std::stoi(item.key()), item.key() + ": " + item->value("name", ""));
        std::string text;
        for (const auto& [number, line] : items)
            text += (text.empty() ? "" : "|") + line;
        return text;
    }
    static std::string items(const QComboBox* box) {
        std::string text;
        for (int row = 0; row < box->count(); ++row)
            text += (row ? "|" : "") + box->itemText(row).toStdString();
        return text;
    }
    // Every drop-down of that name on the PLAYER page, one line each.
    std::string playerDropDowns(const char* name) const {
        std::string text;
        const QList<QComboBox*> boxes = window->page(MainWindow::PlayerTab)
                                            ->findChildren<QComboBox*>(QString::fromLatin1(name));
        for (const QComboBox* box : boxes)
            text += (text.empty() ? "" : "\n") + items(box);
        return boxes.isEmpty() ? "no drop-down" : text;
    }
    // Every collection drop-down of the PLAYER page.
    std::string playerCollections() const { return playerDropDowns(kCollectionDropDown); }
    // Every player's preview playlist drop-down.
    std::string previewPlaylists() const { return playerDropDowns(kPlaylistDropDown); }
    // The visible item of that name (list rows and headers are visual children only).
    QQuickItem* mediaItem(const QString& name) const {
        QQuickItem* root = media->quickWidget()->rootObject();
        return root ? testing::QuickWidgetDriver::visualSearch(root, name) : nullptr;
    }
    std::string mediaCollections() const {
        QQuickItem* selector = mediaItem(
            QStringLiteral("collections-panel-collectionsBrowserHeader-collectionSelector"));
        if (!selector)
            return "no selector";
        std::string text;
        const int count = selector->property("count").toInt();
        for (int row = 0; row < count; ++row) {
            QString shown;
            QMetaObject::invokeMethod(selector, "textAt", Q_RETURN_ARG(QString, shown),
                                      Q_ARG(int, row));
            text += (row ? "|" : "") + shown.toStdString();
        }
        return text;
    }
    // Waits until each view lists what the server holds.
    void expectViewsShowTheServer(const char* step) {
        SCOPED_TRACE(step);
        std::string collections;
        std::string playlists;
        const bool shown = QTest::qWaitFor(
            [&] {
                const nlohmann::json library = served();
                collections = numbered(library, "collections");
                playlists = numbered(library, "playlists");
                return playerCollections() == repeated(collections, kCollectionDropDown) &&
                       mediaCollections() == collections &&
                       previewPlaylists() == repeated(playlists, kPlaylistDropDown);
            },
            tessarine::testing::patienceMs(30000));
        EXPECT_TRUE(shown) << "server: " << collections << "\nPLAYER: " << playerCollections()
                           << "\nMEDIA: " << mediaCollections()
                           << "\nserver playlists: " << playlists << "\npreview drop-downs:\n"
                           << previewPlaylists();
    }
    // The line once for each drop-down of that name on the PLAYER page.
    std::string repeated(const std::string& line, const char* name) const {
        const qsizetype count = window->page(MainWindow::PlayerTab)
                                    ->findChildren<QComboBox*>(QString::fromLatin1(name))
                                    .size();
        std::string text;
        for (qsizetype box = 0; box < count; ++box)
            text += (box ? "\n" : "") + line;
        return count ? text : "no drop-down";
    }
    std::vector<std::string> serverCollectionNumbers() const {
        std::vector<std::string> numbers;
        const nlohmann::json library = served();
        if (library.is_object())
            for (auto item = library["collections"].begin(); item != library["collections"].end();
                 ++item)
                numbers.push_back(item.key());
        std::sort(numbers.begin(), numbers.end());
        return numbers;
    }
    void showPage(MainWindow::Tab tab, const char* button) {
        auto* found = window->findChild<PushButton*>(QString::fromLatin1(button));
        ASSERT_TRUE(found) << button;
        QTest::mouseClick(found, Qt::LeftButton);
        ASSERT_EQ(window->tabs()->currentWidget(), window->page(tab));
    }
    void clickNewOnMedia() {
        QQuickItem* button = mediaItem(QStringLiteral("newCollectionButton"));
        ASSERT_TRUE(button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); },
                                    tessarine::testing::patienceMs(20000)))
            << "the MEDIA page's New stays off";
        const QPoint centre =
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
        QTest::mouseClick(media->quickWidget(), Qt::LeftButton, Qt::NoModifier, centre);
    }
    // The keys the window's hotkeys give the action ("undo", "redo"), pressed in the window.
    void press(const char* action) {
        const QKeySequence keys = session()->hotkeys()->mapping(QString::fromLatin1(action));
        ASSERT_FALSE(keys.isEmpty()) << action;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QTest::keySequence(target, keys);
    }
    void waitForServerCollections(const std::vector<std::string>& expected) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return serverCollectionNumbers() == expected; },
                                    tessarine::testing::patienceMs(20000)))
            << serverCollectionNumbers().size() << " collections on the server";
    }

    std::unique_ptr<testing::FtpServerProcess> ftp;
    MediaView* media = nullptr;
};

// A collection that New adds, the undo keys (Ctrl+Z) remove and the redo keys (Ctrl+Shift+Z)
// add again under its number stays listed in every view, as do the others.
TEST_F(WindowLibraryViews, NewUndoAndRedoOnTheMediaPageShowInEveryView) {
    const std::vector<std::string> before = serverCollectionNumbers();
    ASSERT_FALSE(before.empty());
    std::vector<std::string> after = before;
    after.push_back(std::to_string(std::stoi(before.back()) + 1));
    std::sort(after.begin(), after.end());

    ASSERT_NO_FATAL_FAILURE(showPage(MainWindow::MediaTab, "mainNavigationBar-media-button"));
    ASSERT_NO_FATAL_FAILURE(clickNewOnMedia());
    ASSERT_NO_FATAL_FAILURE(waitForServerCollections(after));
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("New"));

    ASSERT_NO_FATAL_FAILURE(press("undo"));
    ASSERT_NO_FATAL_FAILURE(waitForServerCollections(before));
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("undo"));

    ASSERT_NO_FATAL_FAILURE(press("redo"));
    ASSERT_NO_FATAL_FAILURE(waitForServerCollections(after));
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("redo"));

    ASSERT_NO_FATAL_FAILURE(showPage(MainWindow::PlayerTab, "mainNavigationBar-player-button"));
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("back on the PLAYER page"));
}

// The show exported, a collection added, the show imported: the server holds the exported
// library again (its import sends every item removed and added again in one change) and every
// view lists it.
TEST_F(WindowLibraryViews, AnImportedShowIsListedInEveryView) {
    const HttpAnswer show = rawRequest(server->httpPort(), "GET", kShow);
    ASSERT_EQ(show.status, 200);
    const std::string exportedPath = folder.file("evening.show");
    {
        QFile file(QString::fromStdString(exportedPath));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(show.body));
    }
    const nlohmann::json exported = served();

    ASSERT_NO_FATAL_FAILURE(showPage(MainWindow::MediaTab, "mainNavigationBar-media-button"));
    const std::vector<std::string> before = serverCollectionNumbers();
    ASSERT_NO_FATAL_FAILURE(clickNewOnMedia());
    ASSERT_TRUE(QTest::qWaitFor([&] { return serverCollectionNumbers().size() > before.size(); },
                                tessarine::testing::patienceMs(20000)));
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("a collection added"));

    QAction* import = nullptr;
    for (QAction* action : window->mainMenu()->actions())
        if (action->text() == QStringLiteral("Import show"))
            import = action;
    ASSERT_TRUE(import && import->isEnabled());
    import->trigger();
    ImportShowDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QStringLiteral("importShowDialog") &&
                    widget->isVisible())
                    dialog = qobject_cast<ImportShowDialog*>(widget);
            return dialog != nullptr;
        },
        tessarine::testing::patienceMs(10000)));
    QTest::keyClicks(dialog->findChild<StringEdit*>(), QString::fromStdString(exportedPath));
    ASSERT_TRUE(dialog->acceptButton()->isEnabled());
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);

    ASSERT_TRUE(QTest::qWaitFor([&] { return served() == exported; },
                                tessarine::testing::patienceMs(30000)))
        << served().dump();
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("IMPORT"));
    ASSERT_NO_FATAL_FAILURE(showPage(MainWindow::PlayerTab, "mainNavigationBar-player-button"));
    ASSERT_NO_FATAL_FAILURE(expectViewsShowTheServer("back on the PLAYER page"));
}

} // namespace
} // namespace tessarine::test
