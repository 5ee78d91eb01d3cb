// The window's widgets and the small interfaces around them: the live-window pointer, the pages
// behind the navigation bar and how a view replaces a placeholder, the overlay, the connection
// provider, the connect dialog, the undo buttons and the notification popups.
#include "main_window_fixture.h"

#include "common/notifications/notificationpresenter.h"
#include "common/outputs/chassisview.h"
#include "common/outputs/outputview.h"
#include "common/shell/mainmenu.h"
#include "common/shell/statusbar.h"
#include "common/widgets/connectdialog.h"
#include "common/widgets/mainnavigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/zvedit.h"

#include "session/link_fixture.h"
#include "support/patience.h"

#include "common/session/connectionfactory.h"

#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace tessarine::test {
namespace {

using MainWindowBuild = MainWindowTest;

// The pointer is read before, during and after one window's life. A window left over from an
// earlier test would fail the first check, and a destructor that did not clear the pointer would
// fail the last. Other tests look buttons up by object name, so renaming a widget breaks lookups
// as well as these comparisons.
TEST_F(MainWindowBuild, OneLiveWindowReachableFromAnywhere) {
    EXPECT_EQ(MainWindow::get(), nullptr);
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    EXPECT_EQ(MainWindow::get(), window.get());
    EXPECT_EQ(window->objectName(), "mainWindow");
    EXPECT_EQ(window->minimumSize(), QSize(1264, 600));
    EXPECT_EQ(window->centralWidget()->objectName(), "rootWidget");
    EXPECT_EQ(window->navigationBar()->objectName(), "navbar");
    EXPECT_EQ(window->tabs()->objectName(), "mainTabs");
    EXPECT_EQ(window->mainMenu()->objectName(), "mainNavigationBar-mainmenu");
    EXPECT_TRUE(window->findChild<PushButton*>("mainNavigationBar-mainmenu-button"));
    EXPECT_FALSE(window->isOverlayVisible());
    EXPECT_FALSE(window->developerMode());
    window.reset();
    EXPECT_EQ(MainWindow::get(), nullptr);
}

TEST_F(MainWindowBuild, EachTabButtonShowsItsPageAndPlayerComesFirst) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    EXPECT_EQ(window->navigationBar()->activeTab(), MainWindow::PlayerTab);
    EXPECT_EQ(window->tabs()->currentIndex(), MainWindow::PlayerTab);
    ASSERT_EQ(window->tabs()->count(), 4);
    struct Case {
        MainWindow::Tab tab;
        const char* button;
        const char* caption;
    };
    // PLAYER comes last because it is the tab shown at the start: clicked first, it would pass
    // even if its button did nothing. Here it has to bring the window back from MEDIA.
    for (const Case& c :
         {Case{MainWindow::OutputsTab, "mainNavigationBar-outputs-button", "  OUTPUTS"},
          Case{MainWindow::FilesTab, "mainNavigationBar-files-button", "  FILES"},
          Case{MainWindow::MediaTab, "mainNavigationBar-media-button", "  MEDIA"},
          Case{MainWindow::PlayerTab, "mainNavigationBar-player-button", "  PLAYER"}}) {
        SCOPED_TRACE(c.button);
        auto* button = window->findChild<PushButton*>(QString::fromLatin1(c.button));
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromLatin1(c.caption));
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(window->navigationBar()->activeTab(), c.tab);
        // Comparing the widget itself, not an index, also proves that page() and the tab widget
        // agree on which page belongs to the tab.
        EXPECT_EQ(window->tabs()->currentWidget(), window->page(c.tab));
    }
}

// A view of a later day that replaces a placeholder: a page with the signal the window follows
// on the PLAYER page and the slot it calls on the MEDIA page.
class CollectionPage : public ZvSplitter {
    Q_OBJECT
public:
    CollectionPage() : ZvSplitter(Qt::Horizontal) {
        addCollapsibleWidget(new QWidget, QStringLiteral("Library"));
        addCollapsibleWidget(new QWidget, QStringLiteral("Player"));
    }
    // Holds the last number the slot received; -1 means it was not called, which keeps a request
    // for collection 0 distinguishable.
    int selected = -1;
public Q_SLOTS:
    void selectCollection(int number) { selected = number; }
Q_SIGNALS:
    void collectionEditRequested(int collectionNumber);
};

TEST_F(MainWindowBuild, AnInstalledPageTakesThePlaceholdersPlaceAndItsSignals) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    // A QPointer turns null when its widget is destroyed, where a plain pointer would dangle. The
    // test runs no event loop of its own between setPage and the check, so a deletion merely
    // posted with deleteLater would leave it set and fail.
    QPointer<QWidget> placeholder = window->page(MainWindow::PlayerTab);
    auto* playerPage = new CollectionPage;
    auto* mediaPage = new CollectionPage;
    window->setPage(MainWindow::PlayerTab, playerPage);
    window->setPage(MainWindow::MediaTab, mediaPage);
    EXPECT_TRUE(placeholder.isNull()) << "the placeholder is deleted";
    EXPECT_EQ(window->tabs()->count(), 4);
    EXPECT_EQ(window->page(MainWindow::PlayerTab), playerPage);
    EXPECT_EQ(window->page(MainWindow::MediaTab), mediaPage);
    EXPECT_EQ(window->tabs()->currentWidget(), playerPage) << "the current tab stays current";

    // The 7 travels from the PLAYER page through the window to the slot of the MEDIA page. The
    // checks follow without waiting, so delivery and the change of tab must both happen within the
    // emit.
    Q_EMIT playerPage->collectionEditRequested(7);
    EXPECT_EQ(mediaPage->selected, 7);
    EXPECT_EQ(window->navigationBar()->activeTab(), MainWindow::MediaTab);
    EXPECT_EQ(window->tabs()->currentWidget(), mediaPage);

    // The OUTPUTS splitter holds the back panel and the output settings, both fixed.
    auto* splitter = qobject_cast<ZvSplitter*>(window->page(MainWindow::OutputsTab));
    ASSERT_TRUE(splitter);
    // Asserted rather than expected, as the lines below index panes 0 and 1.
    ASSERT_EQ(splitter->count(), 2);
    EXPECT_TRUE(qobject_cast<ChassisView*>(splitter->widget(0)));
    EXPECT_TRUE(qobject_cast<OutputView*>(splitter->widget(1)));
    EXPECT_FALSE(splitter->isCollapsible(0));
    EXPECT_FALSE(splitter->isCollapsible(1));
}

TEST_F(MainWindowBuild, ACollectionRequestWithoutAMediaViewOnlyWarns) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    // The window's own MEDIA page takes collection requests: a page without the slot stands in.
    window->setPage(MainWindow::MediaTab, new QWidget);
    auto* playerPage = new CollectionPage;
    window->setPage(MainWindow::PlayerTab, playerPage);
    // A Qt message handler is a plain function pointer, so the lambda below cannot capture a local
    // list; a static one can be reached without a capture. It outlives the test, hence the clear
    // before use when the test is repeated in one process.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
    Q_EMIT playerPage->collectionEditRequested(3);
    // The handler is put back before the checks, so it records just what the emit prints. The list
    // is then compared whole: a second warning would fail as surely as none.
    qInstallMessageHandler(previous);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Failed to find media view page")});
    EXPECT_EQ(window->navigationBar()->activeTab(), MainWindow::PlayerTab);
}

TEST_F(MainWindowBuild, AClickOnEmptySpaceEndsEditingButInTheApplicationsLineEdits) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* plain = new QLineEdit;
    auto* ours = new ZvEdit;
    layout->addWidget(plain);
    layout->addWidget(ours);
    // The stretch takes the height left over below the two edits, which gives the click a spot
    // with no child under it.
    layout->addStretch();
    window->setPage(MainWindow::FilesTab, page);
    window->navigationBar()->setActiveTab(MainWindow::FilesTab);
    QApplication::setActiveWindow(window.get());
    // hasFocus() is true only in the active window, so without this wait the focus assertions
    // below could fail for reasons unrelated to the click.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Half-way across and 5 pixels above the bottom edge, inside the stretch. The assertion that
    // follows catches a layout in which an edit reaches down that far.
    const QPoint empty(page->width() / 2, page->height() - 5);
    ASSERT_EQ(page->childAt(empty), nullptr);

    plain->setFocus();
    ASSERT_TRUE(plain->hasFocus());
    QTest::mouseClick(page, Qt::LeftButton, {}, empty);
    EXPECT_FALSE(plain->hasFocus());

    ours->setFocus();
    ASSERT_TRUE(ours->hasFocus());
    QTest::mouseClick(page, Qt::LeftButton, {}, empty);
    EXPECT_TRUE(ours->hasFocus());
}

TEST_F(MainWindowBuild, TheOverlayCoversAllButTheStatusBarAndReportsChangesOnly) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    QSignalSpy changes(window.get(), &MainWindow::isOverlayVisibleChanged);
    // The overlay starts hidden, so the first, third and fifth calls change it and the second and
    // fourth repeat the current value: five calls, three signals.
    for (bool visible : {true, true, false, false, true}) {
        window->setIsOverlayVisible(visible);
        EXPECT_EQ(window->isOverlayVisible(), visible);
    }
    EXPECT_EQ(changes.size(), 3);
    QWidget* overlay = window->childAt(window->width() / 2, window->height() / 2);
    ASSERT_TRUE(overlay);
    // The QByteArray makes this a comparison of text; two plain char pointers would be compared by
    // address.
    EXPECT_EQ(overlay->metaObject()->className(), QByteArray("tessarine::OverlayWidget"));
    const int statusBarHeight = window->serverStatusBar()->height();
    EXPECT_EQ(overlay->geometry(),
              QRect(0, 0, window->width(), window->height() - statusBarHeight));
    window->resize(1500, 700);
    // The height measured before the resize is used again, so this also relies on the status bar
    // keeping its height when the window grows.
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 1500, 700 - statusBarHeight));
    const QPoint onStatusBar =
        window->serverStatusBar()->mapTo(window.get(), window->serverStatusBar()->rect().center());
    EXPECT_NE(window->childAt(onStatusBar), overlay) << "the status bar stays reachable";
    window->setIsOverlayVisible(false);
}

TEST_F(MainWindowBuild, TheSameProviderTwiceIsOneChange) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    QSignalSpy changes(window.get(), &MainWindow::connectionProviderChanged);
    // makeWindow has already given the window this provider, so setting it again must emit
    // nothing.
    window->setConnectionProvider(provider());
    EXPECT_EQ(changes.size(), 0);

    ConnectionFactory factory(nullptr);
    // Declared after the factory it points to, so it is destroyed first. Both are locals while the
    // window belongs to the fixture, so the window has to be moved off this provider before the
    // test ends.
    ConnectionProvider other(session()->getScene(), &factory);
    window->setConnectionProvider(&other);
    window->setConnectionProvider(&other);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(window->connectionProvider(), &other);
    // The provider left behind no longer reaches the window.
    Q_EMIT provider()->sceneLoadingStarted();
    EXPECT_TRUE(window->updatesEnabled());
    Q_EMIT other.sceneLoadingStarted();
    EXPECT_FALSE(window->updatesEnabled());
    Q_EMIT other.sceneLoadingFinished();
    EXPECT_TRUE(window->updatesEnabled());
    // Null is accepted and counts as the second change. It also detaches the window from the local
    // provider before the fixture's own is set again.
    window->setConnectionProvider(nullptr);
    EXPECT_EQ(changes.size(), 2);
    window->setConnectionProvider(provider());
}

TEST_F(MainWindowBuild, EveryConnectRequestShowsTheOneConnectDialog) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    // The dialog does not exist until the first request; later requests must return this same
    // object.
    EXPECT_EQ(window->connectDialog(), nullptr);
    Q_EMIT window->serverStatusBar()->connectClicked();
    ConnectDialog* first = window->connectDialog();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->parent(), window.get());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The cast yields null while there is no active dialog, so the wait goes on instead of
            // dereferencing it.
            auto* dialog = qobject_cast<QWindow*>(first->activeDialog());
            return dialog && dialog->isVisible();
        },
        tessarine::testing::patienceMs(10000)));
    Q_EMIT window->mainMenu()->connectClicked();
    EXPECT_EQ(window->connectDialog(), first);
    // The deferred form too, as the program asks at start-up.
    window->showConnectDialog();
    EXPECT_EQ(window->connectDialog(), first);
    QMetaObject::invokeMethod(first->activeDialog(), "close");
}

TEST_F(MainWindowBuild, UndoButtonsFollowTheSessionsUndoStack) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    QUndoStack* stack = session()->getQUndoStack();
    // The stack belongs to the session, not to the window, so it is emptied first to give both
    // buttons a known, disabled start.
    stack->clear();
    window->initUndoButtons();
    QList<PushButton*> buttons;
    for (PushButton* button : window->navigationBar()->findChildren<PushButton*>())
        if (!button->actions().isEmpty())
            buttons.append(button);
    ASSERT_EQ(buttons.size(), 2) << "undo and redo carry an action, history none";
    // Made in this order: undo, redo, history.
    PushButton* undo = buttons[0];
    PushButton* redo = buttons[1];
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());

    int value = 0;
    // Counts up on redo and down on undo, so the value shows which of the two ran last. It keeps a
    // reference to the test's local, so no step may stay on the stack after the test returns.
    class Step : public QUndoCommand {
    public:
        explicit Step(int& value) : value_(value) {}
        void redo() override { ++value_; }
        void undo() override { --value_; }

    private:
        int& value_;
    };
    // push() takes ownership of the command and calls its redo() at once, which is why the value
    // is already 1. A click on undo then brings it to 0 and a click on redo back to 1.
    stack->push(new Step(value));
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(redo->isEnabled());
    QTest::mouseClick(redo, Qt::LeftButton);
    EXPECT_EQ(value, 1);
    // Clearing deletes the commands without undoing them, which disables both buttons and drops
    // the reference to the local value.
    stack->clear();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
}

TEST_F(MainWindowBuild, NotificationPopupsSitCentredAboveTheStatusBar) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    NotificationPresenter* popups = window->notificationPresenter();
    // Sizes are read at each call, so the same lambda serves after every resize. The division
    // rounds down: a popup 321 wide in a window 1800 wide starts at 1479 / 2 = 739.
    const auto expected = [&] {
        return QPoint((window->width() - popups->width()) / 2,
                      window->height() - popups->height() - window->serverStatusBar()->height());
    };
    for (QSize size : {QSize(1501, 700), QSize(1800, 1000)}) {
        window->resize(size);
        EXPECT_EQ(popups->pos(), expected()) << size.width();
    }
    // The window keeps its last size here, so a new position can come only from the popup's own
    // change of size.
    popups->resize(321, 77);
    EXPECT_EQ(popups->pos(), expected()) << "a popup that changes size is placed again";
}

} // namespace
} // namespace tessarine::test

#include "test_main_window_build.moc"
