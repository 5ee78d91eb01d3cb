#pragma once
// The one top-level window: the navigation bar over a row of the "Units" drawer and the four
// pages (OUTPUTS, FILES, MEDIA, PLAYER), the status bar beneath, the dimming overlay shown while
// the server link is being made, and the notification popups centred above the status bar. It
// funnels the operator's connection requests to the connection provider, keeps its size and
// position in the configuration, and on a narrow window never keeps the drawer and the PLAYER
// page's first pane open together. Only the PLAYER page, shown first, is built with the window;
// the other pages are built once the window has shown its first frame (or when first asked
// for, or 3 s after construction at the latest), before its deferred start-up work runs.
#include "common/vey_export.h"

#include <QtWidgets/QMainWindow>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QTimer;

Q_MOC_INCLUDE("common/session/connectionprovider.h")

namespace tessarine {

class ConnectDialog;
class ConnectionProvider;
class DeveloperMenu;
class DiscoveryPanel;
class MainMenu;
class MainNavigationBar;
class NotificationPresenter;
class OverlayWidget;
class PushButton;
class ShowManager;
class StackedTabWidget;
class StatusBar;
class ZvSplitter;

class VEY_EXPORT MainWindow : public QMainWindow {
    Q_OBJECT
    Q_PROPERTY(tessarine::ConnectionProvider* connectionProvider READ connectionProvider WRITE
                   setConnectionProvider NOTIFY connectionProviderChanged)
    Q_PROPERTY(bool isOverlayVisible READ isOverlayVisible WRITE setIsOverlayVisible NOTIFY
                   isOverlayVisibleChanged)
public:
    // Navigation-bar tab ids, equal to the index of the page in the page stack.
    enum Tab { OutputsTab = 0, FilesTab = 1, MediaTab = 2, PlayerTab = 3 };
    Q_ENUM(Tab)

    // The session must exist. startTestAgent asks for the UI test agent.
    explicit MainWindow(QWidget* parent = nullptr, bool startTestAgent = false);
    ~MainWindow() override;

    // The live window; null before construction and after destruction.
    static MainWindow* get();

    ConnectionProvider* connectionProvider() const;
    // Not owned.
    void setConnectionProvider(ConnectionProvider* provider);
    bool isOverlayVisible() const;
    void setIsOverlayVisible(bool visible);
    bool developerMode() const;
    void setDeveloperMode(bool enabled);
    // The hidden developer window (F12 in developer mode); a top-level window of its own.
    DeveloperMenu* developerMenu() const;

    // The connect dialog 200 ms from now, and not before the window's first frame and the pages
    // built after it.
    void showConnectDialog() const;
    void showConnectDialogImmediate();
    // Connects to host 200 ms from now, and not before the window's first frame and the pages
    // built after it. A failure is told as the connect dialog tells that of a typed address
    // (the dialog opens with the host in its address field) and on the terminal.
    void autoConnect(const QString& host) const;

    // The page of a tab, built first if it was not yet. The OUTPUTS page is a two-pane splitter
    // (back panel, output settings); the PLAYER page is expected to be a ZvSplitter whose first
    // pane is the library panel.
    QWidget* page(Tab tab) const;
    // Whether the start is over: the first frame shown, every page built (one a turn of the
    // event loop after it), and the work that waited for them done.
    bool hasStarted() const { return started_; }
    // Puts page (taken over) in place of the tab's page, which is deleted. A PLAYER page that
    // is a ZvSplitter is held to the narrow-window rule; a signal
    // collectionEditRequested(int) of the PLAYER page opens that collection on the MEDIA page,
    // which does so through a slot selectCollection(int).
    void setPage(Tab tab, QWidget* page);

    MainNavigationBar* navigationBar() const;
    StackedTabWidget* tabs() const;
    DiscoveryPanel* discoveryPanel() const;
    // Named apart from QMainWindow::statusBar(), which would make a QStatusBar.
    StatusBar* serverStatusBar() const;
    MainMenu* mainMenu() const;
    ShowManager* showManager() const;
    NotificationPresenter* notificationPresenter() const;
    // Null before the first connect request.
    ConnectDialog* connectDialog() const;

    // Undo, redo and history buttons on the navigation bar, following the session's undo stack.
    void initUndoButtons();
    void repositionNotifications();

    void saveSize() const;
    void savePosition() const;
    void restoreSize();
    void restorePosition();
    // Once the window manager's frame around the window is known: shrinks and moves the window
    // so that the frame, title bar included, lies in the screen's available area (the screen
    // less the panels), as far as the window's least size allows.
    void fitFrameToScreen();
    // Once started, the PLAYER page folds its library (and, where that is not enough, its last
    // player panes) wherever they would push a feed out, at any width.
    void letLibraryMakeWay() const;

Q_SIGNALS:
    void connectionProviderChanged();
    void isOverlayVisibleChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void adjustPlayerTab(bool closeDiscoveryPanel) const;
    void updateUndoActions();
    void handleConnectRequest();
    void handleDisconnectRequest() const;
    void handleCollectionEditRequested(int collectionNumber);
    void onServerConnected(const QString& host) const;
    void onServerDisconnected(const QString& host, bool manual);
    void onSceneAboutToBeLoaded();
    void onSceneLoaded();

private:
    // Repainting back on after a scene load, and the window repainted once.
    void repaintAfterLoad();
    void initMainMenu();
    void initOutputView();
    void initFileView();
    void initMediaView();
    void initPlayerView();
    void addPage(Tab tab, QWidget* page);
    // A tab button and a placeholder now; make, whose page takes the placeholder's place
    // (placePage) and is then handed to placed, once the first frame is shown or the page is
    // wanted.
    void addPendingPage(Tab tab, std::function<QWidget*()> make,
                        std::function<void(QWidget*)> placed = {});
    void placePage(Tab tab, QWidget* page);
    bool isPending(Tab tab) const;
    // Made but not placed yet.
    void makePage(Tab tab);
    void buildPage(Tab tab);
    // Runs work once the first frame is shown and the pending pages are built.
    void whenStarted(std::function<void()> work);
    void finishStart();
    void buildNextPage();
    // The tab's page current, built first if it was not yet (during the start, in the start's
    // next steps).
    void showTab(Tab tab);
    void followPlayerPage(QWidget* page);
    void sizeNavButton(PushButton* button) const;
    ZvSplitter* playerSplitter() const;
    // Tells the failure of the connection to host that the command line asked for, if it fails.
    void watchAutoConnection(const QString& host);
    void updateNotificationRoom();

    QWidget* rootWidget_ = nullptr;
    OverlayWidget* overlay_ = nullptr;
    bool developerMode_ = false;
    DeveloperMenu* developerMenu_ = nullptr;
    MainMenu* mainMenu_ = nullptr;
    MainNavigationBar* navigationBar_ = nullptr;
    StackedTabWidget* tabs_ = nullptr;
    DiscoveryPanel* discoveryPanel_ = nullptr;
    QAction* undoAction_ = nullptr;
    QAction* redoAction_ = nullptr;
    PushButton* undoButton_ = nullptr;
    PushButton* redoButton_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    ConnectDialog* connectDialog_ = nullptr;
    NotificationPresenter* notificationPresenter_ = nullptr;
    // Room above the status bar that the pages give up while a popup is pending, so that the
    // popup does not lie over what they show.
    QWidget* notificationRoom_ = nullptr;
    ConnectionProvider* connectionProvider_ = nullptr;
    std::unique_ptr<ShowManager> showManager_;
    // The pages not built yet, by tab.
    struct PendingPage {
        std::function<QWidget*()> make;
        std::function<void(QWidget*)> placed;
        QWidget* made = nullptr;
    };
    PendingPage pendingPages_[PlayerTab + 1];
    bool firstFrameShown_ = false;
    bool fitPlayersToWidth_ = false;
    QTimer* startSteps_ = nullptr;
    bool buildingPages_ = false;
    bool menuDialogsMade_ = false;
    bool showDialogsMade_ = false;
    // The tab chosen during the start whose page is still to come; -1 for none.
    int wantedTab_ = -1;
    bool started_ = false;
    std::vector<std::function<void()>> afterStart_;
};

} // namespace tessarine
