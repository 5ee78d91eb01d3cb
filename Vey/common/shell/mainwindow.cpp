#include "common/shell/mainwindow.h"

#include "common/config/configuration.h"
#include "common/devtools/developermenu.h"
#include "common/devtools/inspectorwidget.h"
#include "common/files/filesview.h"
#include "common/hotkeys/hotkeys.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/mediaview/mediaview.h"
#include "common/notifications/notificationpresenter.h"
#include "common/models/objecttreemodel.h"
#include "common/outputs/outputspage.h"
#include "common/player/playerplaybackview.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/session/systemproxy.h"
#include "common/config/serverconfigurationmodel.h"
#include "common/shell/discoverypanel.h"
#include "common/shell/mainmenu.h"
#include "common/shell/networkconfigurationlauncher.h"
#include "common/shell/overlaywidget.h"
#include "common/shell/serverlistmodel.h"
#include "common/shell/showmanager.h"
#include "common/shell/statusbar.h"
#include "common/testagent/catagent.h"
#include "common/widgets/connectdialog.h"
#include "common/widgets/mainnavigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stackedtabwidget.h"
#include "common/widgets/zvedit.h"
#include "common/widgets/zvsplitter.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QResizeEvent>
#include <QtGui/QScreen>
#include <QtGui/QUndoStack>
#include <QtGui/QWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tessarine {

namespace {

MainWindow* liveWindow = nullptr;

constexpr int kDeferredStartMs = 200;
// A window that is never exposed (started minimised, say) still builds its pages and connects.
constexpr int kFirstFrameWaitMs = 3000;
constexpr unsigned short kTestAgentPort = 13370;
// At this width or less the drawer and the PLAYER page's first pane are not open together.
constexpr int kNarrowWindowWidth = 1700;

// Per tab: title, icon, the tab button's object name and its icon sizes at the four text sizes.
struct TabLook {
    const char* title;
    const char* icon;
    const char* buttonName;
    QSize iconSizes[4];
};

const TabLook kTabLooks[] = {
    {QT_TRANSLATE_NOOP("tessarine::MainWindow", "OUTPUTS"),
     ":/icons/output.svg",
     "mainNavigationBar-outputs-button",
     {QSize(13, 11), QSize(17, 15), QSize(25, 23), QSize(34, 30)}},
    {QT_TRANSLATE_NOOP("tessarine::MainWindow", "FILES"),
     ":/icons/file.svg",
     "mainNavigationBar-files-button",
     {QSize(9, 9), QSize(12, 12), QSize(18, 18), QSize(24, 24)}},
    {QT_TRANSLATE_NOOP("tessarine::MainWindow", "MEDIA"),
     ":/icons/media.svg",
     "mainNavigationBar-media-button",
     {QSize(12, 11), QSize(16, 15), QSize(24, 23), QSize(32, 30)}},
    {QT_TRANSLATE_NOOP("tessarine::MainWindow", "PLAYER"),
     ":/icons/mc_play.svg",
     "mainNavigationBar-player-button",
     {QSize(10, 11), QSize(13, 15), QSize(19, 23), QSize(26, 30)}},
};

QMap<FontSize, QSize> perTextSize(const QSize& small, const QSize& medium, const QSize& large,
                                  const QSize& huge) {
    return {{Small, small}, {Medium, medium}, {Large, large}, {Huge, huge}};
}

QMap<FontSize, QSize> square(int small, int medium, int large, int huge) {
    return perTextSize(QSize(small, small), QSize(medium, medium), QSize(large, large),
                       QSize(huge, huge));
}

// The status bar's view of the servers heard on the network.
StatusBar::ServerLookup serverListLookup(ServerListModel* servers) {
    return [servers](const QString& host) -> std::optional<StatusBar::DiscoveredServer> {
        const int row = servers->indexOfAddressOrHostname(host);
        const ServerListModel::ServerInfo* info = servers->getServerInfoByIndex(row);
        if (!info)
            return std::nullopt;
        return StatusBar::DiscoveredServer{info->name, info->firmwareVersion};
    };
}

// Where the window may lie: the primary screen less its panels and docks.
QRect availableArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// The position that keeps a rectangle of the size given wholly in the area where it fits, and
// its top left corner there where it does not.
QPoint keptInside(const QPoint& wanted, const QSize& size, const QRect& area) {
    const int right = std::max(area.left(), area.right() + 1 - size.width());
    const int bottom = std::max(area.top(), area.bottom() + 1 - size.height());
    return {std::clamp(wanted.x(), area.left(), right), std::clamp(wanted.y(), area.top(), bottom)};
}

} // namespace

MainWindow::MainWindow(QWidget* parent, bool startTestAgent) : QMainWindow(parent) {
    liveWindow = this;
    setObjectName(QStringLiteral("mainWindow"));
    // The smallest displays the operators use, 1280 x 720, hold the whole window, with the
    // borders a window manager draws around it.
    setMinimumSize(1264, 600);
    Session* session = Session::instance();

    auto* hotkeys = new Hotkeys(this);
    hotkeys->loadKeymapFromConfiguration();
    if (session)
        session->setHotkeys(hotkeys);

    rootWidget_ = new QWidget(this);
    rootWidget_->setObjectName(QStringLiteral("rootWidget"));
    auto* rootLayout = new QVBoxLayout(rootWidget_);
    rootLayout->setContentsMargins(6, 0, 6, 0);
    rootLayout->setSpacing(0);

    overlay_ = new OverlayWidget(this);
    overlay_->hide();

    navigationBar_ = new MainNavigationBar;
    navigationBar_->setObjectName(QStringLiteral("navbar"));
    // The content row and the widgets in it are made where they end up: moving a built page
    // tree to another parent restyles all of it, and the discovery panel shows itself once its
    // scene is loaded, which without a parent opened a window of its own for a moment.
    auto* row = new QWidget(rootWidget_);
    tabs_ = new StackedTabWidget(row);
    tabs_->setObjectName(QStringLiteral("mainTabs"));

    notificationPresenter_ = new NotificationPresenter(this);
    statusBar_ = new StatusBar;
    if (session && session->serverListModel()) {
        ServerListModel* servers = session->serverListModel();
        statusBar_->setServerLookup(serverListLookup(servers));
        connect(servers, &ServerListModel::discoveryStatusChanged, statusBar_,
                [this](const QString& address, DiscoveryStatus status) {
                    statusBar_->onServerResponsivenessChanged(
                        address, status == DiscoveryStatus::Unresponsive);
                });
    }

    initMainMenu();
    if (session) {
        statusBar_->setSystemProxy(session->systemProxy());
        mainMenu_->setServerConfigurationModel(session->serverConfigurationModel());
        showManager_->setServerConfigurationModel(session->serverConfigurationModel());
    }
    initOutputView();
    initFileView();
    initMediaView();
    initPlayerView();

    connect(statusBar_, &StatusBar::connectClicked, this, &MainWindow::handleConnectRequest);
    connect(statusBar_, &StatusBar::disconnectClicked, this, &MainWindow::handleDisconnectRequest);

    auto* rowLayout = new QHBoxLayout;
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(4);
    discoveryPanel_ = new DiscoveryPanel(row);
    connect(discoveryPanel_, &DiscoveryPanel::discoveryPanelExpanded, this,
            [this] { adjustPlayerTab(false); });
    rowLayout->addWidget(discoveryPanel_);
    rowLayout->addWidget(tabs_);
    row->setLayout(rowLayout);

    notificationRoom_ = new QWidget(rootWidget_);
    notificationRoom_->setObjectName(QStringLiteral("notificationRoom"));
    notificationRoom_->setFixedHeight(0);
    notificationRoom_->hide();

    rootLayout->addWidget(navigationBar_);
    rootLayout->addWidget(row);
    rootLayout->addWidget(notificationRoom_);
    rootLayout->addWidget(statusBar_);
    // The PLAYER page is current from the start but, like the others, built after the first
    // frame: chosen before the choice is followed, its tab builds nothing now.
    navigationBar_->setActiveTab(PlayerTab);
    tabs_->setCurrentIndex(PlayerTab);
    connect(navigationBar_, &MainNavigationBar::tabSelected, this,
            [this](int id) { showTab(Tab(id)); });
    setCentralWidget(rootWidget_);

    if (session)
        connect(session->configuration(), &Configuration::optionChanged, this,
                [this](ConfigurationOption option) {
                    if (option == TEXT_SIZE)
                        repositionNotifications();
                });

    if (NotificationManager* notifications = notificationPresenter_->manager()) {
        connect(notifications, &NotificationManager::notificationsChanged, this,
                &MainWindow::updateNotificationRoom);
        connect(notifications, &NotificationManager::notificationChanged, this,
                &MainWindow::updateNotificationRoom);
    }
    updateNotificationRoom();
    notificationPresenter_->installEventFilter(this);
    notificationPresenter_->setFocus(Qt::MouseFocusReason);
    notificationPresenter_->setFocusPolicy(Qt::StrongFocus);
    notificationPresenter_->raise();

    developerMenu_ = new DeveloperMenu(this, nullptr);

    // The UI test agent exists only on request: it lets local scripts read the whole UI.
    if (startTestAgent) {
        qDebug() << "Listening for ZRV CAT test scripts on port" << kTestAgentPort;
        new CatAgent(this, kTestAgentPort);
    }

    restoreSize();
    restorePosition();
    overlay_->setVisible(false);

    // A timer, not a posted call: the event loop runs its other timers and the input between
    // two steps, where posted calls would follow each other in one go.
    startSteps_ = new QTimer(this);
    startSteps_->setSingleShot(true);
    startSteps_->setInterval(0);
    connect(startSteps_, &QTimer::timeout, this, &MainWindow::buildNextPage);

    QTimer::singleShot(kDeferredStartMs, this, [this] {
        whenStarted([this] {
            adjustPlayerTab(true);
            // The drawer has settled: the PLAYER page may fit its players from now on.
            fitPlayersToWidth_ = true;
            letLibraryMakeWay();
        });
    });
    QTimer::singleShot(kFirstFrameWaitMs, this, [this] { finishStart(); });
}

MainWindow::~MainWindow() {
    // The dialogs of the show manager and of the network configuration go before the window.
    showManager_.reset();
    delete developerMenu_;
    if (liveWindow == this)
        liveWindow = nullptr;
}

MainWindow* MainWindow::get() { return liveWindow; }

void MainWindow::initMainMenu() {
    mainMenu_ = new MainMenu(this);
    mainMenu_->setObjectName(QStringLiteral("mainNavigationBar-mainmenu"));
    auto* button = new PushButton(QStringLiteral(":/icons/hamburger.svg"), this);
    button->setObjectName(QStringLiteral("mainNavigationBar-mainmenu-button"));
    button->setFixedSizes(square(27, 36, 48, 72));
    button->setIconSizes(square(11, 15, 23, 30));
    navigationBar_->addMainMenu(button);
    connect(button, &PushButton::clicked, mainMenu_, [this] { mainMenu_->popup(QCursor::pos()); });
    connect(mainMenu_, &MainMenu::connectClicked, this, &MainWindow::handleConnectRequest);
    connect(mainMenu_, &MainMenu::disconnectClicked, this, &MainWindow::handleDisconnectRequest);

    showManager_ = std::make_unique<ShowManager>();
    connect(mainMenu_, &MainMenu::clearShowClicked, showManager_.get(),
            &ShowManager::handleClearShow);
    connect(mainMenu_, &MainMenu::importShowClicked, showManager_.get(),
            &ShowManager::handleImport);
    connect(mainMenu_, &MainMenu::exportShowClicked, showManager_.get(),
            &ShowManager::handleExport);
    auto* networkConfiguration = new NetworkConfigurationLauncher(this);
    connect(mainMenu_, &MainMenu::networkConfigurationClicked, networkConfiguration,
            &NetworkConfigurationLauncher::open);
}

void MainWindow::addPage(Tab tab, QWidget* page) {
    const TabLook& look = kTabLooks[tab];
    auto* button = new PushButton(QString::fromLatin1(look.icon),
                                  QStringLiteral("  ") + tr(look.title), navigationBar_);
    button->setObjectName(QString::fromLatin1(look.buttonName));
    button->setDimensions(perTextSize(QSize(18, 27), QSize(24, 36), QSize(36, 48), QSize(48, 72)));
    button->setIconSizes(
        perTextSize(look.iconSizes[0], look.iconSizes[1], look.iconSizes[2], look.iconSizes[3]));
    navigationBar_->addTab(tab, button);
    tabs_->addWidget(page);
}

void MainWindow::addPendingPage(Tab tab, std::function<QWidget*()> make,
                                std::function<void(QWidget*)> placed) {
    addPage(tab, new QWidget(tabs_));
    pendingPages_[tab] = {std::move(make), std::move(placed), nullptr};
}

void MainWindow::placePage(Tab tab, QWidget* page) {
    QWidget* placeholder = tabs_->widget(tab);
    const bool wasCurrent = tabs_->currentIndex() == tab;
    tabs_->insertWidget(tab, page);
    tabs_->removeWidget(placeholder);
    delete placeholder;
    if (wasCurrent)
        tabs_->setCurrentIndex(tab);
}

bool MainWindow::isPending(Tab tab) const {
    return pendingPages_[tab].make || pendingPages_[tab].made;
}

void MainWindow::makePage(Tab tab) {
    PendingPage& pending = pendingPages_[tab];
    if (!pending.made && pending.make)
        pending.made = std::exchange(pending.make, nullptr)();
}

void MainWindow::buildPage(Tab tab) {
    if (tab < OutputsTab || tab > PlayerTab || !isPending(tab))
        return;
    makePage(tab);
    PendingPage pending = std::exchange(pendingPages_[tab], {});
    placePage(tab, pending.made);
    if (pending.placed)
        pending.placed(pending.made);
}

// Pages are made in the tab stack that shows them (as the content row is).
void MainWindow::initOutputView() {
    // The back panel and the output settings, side by side; their stored sizes once the page
    // and its tab button are in place.
    addPendingPage(
        OutputsTab, [this] { return createOutputsPage(tabs_); },
        [](QWidget* page) { static_cast<ZvSplitter*>(page)->restoreConfiguration(); });
}

void MainWindow::initFileView() {
    addPendingPage(FilesTab, [this] { return new FilesView(tabs_); });
}

void MainWindow::initMediaView() {
    addPendingPage(MediaTab, [this] { return new MediaView(tabs_); });
}

void MainWindow::showTab(Tab tab) {
    // While the start builds the pages, a page not built yet is its next one, made and placed
    // in turns of their own and shown then: built at once, it fell in one turn with a step of
    // the start.
    if (buildingPages_ && !started_ && isPending(tab)) {
        wantedTab_ = tab;
        return;
    }
    wantedTab_ = -1;
    buildPage(tab);
    tabs_->setCurrentIndex(tab);
    adjustPlayerTab(true);
}

void MainWindow::whenStarted(std::function<void()> work) {
    if (!started_ && firstFrameShown_)
        finishStart();
    if (started_)
        work();
    else
        afterStart_.push_back(std::move(work));
}

void MainWindow::finishStart() {
    if (started_ || buildingPages_)
        return;
    buildingPages_ = true;
    // Not in the turn that painted the first frame.
    startSteps_->start();
}

// One page a turn of the event loop, the shown one first, then the main menu's dialogs and the
// show manager's, each in a turn of its own: built together they held the window for a third of
// a second. What waits for the start runs in a turn of its own after them.
void MainWindow::buildNextPage() {
    // A page is made in one step and shown (placed, polished, laid out) in the next; a page
    // made is placed before any other is made, and the page of a tab chosen meanwhile is made
    // before the others.
    const auto next = [this]() -> int {
        for (const Tab tab : {PlayerTab, OutputsTab, FilesTab, MediaTab})
            if (isPending(tab) && pendingPages_[tab].made)
                return tab;
        if (wantedTab_ >= 0 && isPending(Tab(wantedTab_)))
            return wantedTab_;
        for (const Tab tab : {PlayerTab, OutputsTab, FilesTab, MediaTab})
            if (isPending(tab))
                return tab;
        return -1;
    };
    if (const int tab = next(); tab >= 0) {
        if (pendingPages_[tab].make) {
            makePage(Tab(tab));
        } else {
            buildPage(Tab(tab));
            if (tab == wantedTab_)
                showTab(Tab(tab));
        }
        startSteps_->start();
        return;
    }
    if (!menuDialogsMade_) {
        menuDialogsMade_ = true;
        mainMenu_->makeDialogs();
        startSteps_->start();
        return;
    }
    if (!showDialogsMade_) {
        showDialogsMade_ = true;
        showManager_->makeDialogs();
        startSteps_->start();
        return;
    }
    started_ = true;
    for (const std::function<void()>& work : std::exchange(afterStart_, {}))
        work();
}

void MainWindow::initPlayerView() {
    // The library panel, then one pane per player of the server; made in the tab stack, as the
    // other pages are: moved there built, all of it would be styled again.
    addPendingPage(PlayerTab, [this] {
        auto* page = new PlayerPlaybackView(tabs_);
        if (Session* session = Session::instance(); session && session->objectTreeModel())
            page->setModel(session->objectTreeModel()->index(QStringLiteral("/device/players")));
        followPlayerPage(page);
        return page;
    });
}

void MainWindow::followPlayerPage(QWidget* page) {
    if (auto* splitter = qobject_cast<ZvSplitter*>(page))
        connect(splitter, &ZvSplitter::firstWidgetExpanded, this,
                [this] { adjustPlayerTab(true); });
    if (page->metaObject()->indexOfSignal("collectionEditRequested(int)") >= 0)
        connect(page, SIGNAL(collectionEditRequested(int)), this,
                SLOT(handleCollectionEditRequested(int)));
}

QWidget* MainWindow::page(Tab tab) const {
    const_cast<MainWindow*>(this)->buildPage(tab);
    return tabs_->widget(tab);
}

void MainWindow::setPage(Tab tab, QWidget* page) {
    if (!page || tab < OutputsTab || tab > PlayerTab) {
        qWarning() << "No page for tab" << tab;
        return;
    }
    delete std::exchange(pendingPages_[tab], {}).made;
    QWidget* old = tabs_->widget(tab);
    if (old == page)
        return;
    const bool wasCurrent = tabs_->currentIndex() == tab;
    tabs_->insertWidget(tab, page);
    tabs_->removeWidget(old);
    delete old;
    if (tab == PlayerTab)
        followPlayerPage(page);
    if (wasCurrent)
        tabs_->setCurrentIndex(tab);
}

MainNavigationBar* MainWindow::navigationBar() const { return navigationBar_; }
StackedTabWidget* MainWindow::tabs() const { return tabs_; }
DiscoveryPanel* MainWindow::discoveryPanel() const { return discoveryPanel_; }
StatusBar* MainWindow::serverStatusBar() const { return statusBar_; }
MainMenu* MainWindow::mainMenu() const { return mainMenu_; }
ShowManager* MainWindow::showManager() const { return showManager_.get(); }
NotificationPresenter* MainWindow::notificationPresenter() const { return notificationPresenter_; }
ConnectDialog* MainWindow::connectDialog() const { return connectDialog_; }

ConnectionProvider* MainWindow::connectionProvider() const { return connectionProvider_; }

void MainWindow::setConnectionProvider(ConnectionProvider* provider) {
    if (provider == connectionProvider_)
        return;
    if (connectionProvider_)
        connectionProvider_->disconnect(this);
    connectionProvider_ = provider;
    if (provider) {
        connect(provider, &ConnectionProvider::serverConnected, this,
                &MainWindow::onServerConnected);
        connect(provider, &ConnectionProvider::serverDisconnected, this,
                &MainWindow::onServerDisconnected);
        connect(provider, &ConnectionProvider::sceneLoadingStarted, this,
                &MainWindow::onSceneAboutToBeLoaded);
        connect(provider, &ConnectionProvider::sceneLoadingFinished, this,
                &MainWindow::onSceneLoaded);
    }
    Q_EMIT connectionProviderChanged();
}

bool MainWindow::isOverlayVisible() const { return overlay_->isVisible(); }

void MainWindow::setIsOverlayVisible(bool visible) {
    const bool before = overlay_->isVisible();
    overlay_->setVisible(visible);
    if (visible)
        overlay_->raise();
    if (overlay_->isVisible() != before)
        Q_EMIT isOverlayVisibleChanged();
}

bool MainWindow::developerMode() const { return developerMode_; }

void MainWindow::setDeveloperMode(bool enabled) { developerMode_ = enabled; }

DeveloperMenu* MainWindow::developerMenu() const { return developerMenu_; }

void MainWindow::showConnectDialog() const {
    QTimer::singleShot(kDeferredStartMs, this, [this] {
        auto* window = const_cast<MainWindow*>(this);
        window->whenStarted([window] { window->showConnectDialogImmediate(); });
    });
}

void MainWindow::showConnectDialogImmediate() {
    if (!connectDialog_)
        connectDialog_ = new ConnectDialog(this);
    connectDialog_->show();
}

void MainWindow::handleConnectRequest() { showConnectDialogImmediate(); }

void MainWindow::handleDisconnectRequest() const {
    if (connectionProvider_)
        connectionProvider_->disconnectServer();
}

void MainWindow::autoConnect(const QString& host) const {
    // The pages are built before the link is made: each follows the link from its start.
    QTimer::singleShot(kDeferredStartMs, this, [this, host] {
        auto* window = const_cast<MainWindow*>(this);
        window->whenStarted([window, host] {
            if (!window->connectionProvider_) {
                qWarning() << "No connection provider to connect to" << host;
                return;
            }
            window->watchAutoConnection(host);
            window->connectionProvider_->connectServer({host});
        });
    });
}

void MainWindow::watchAutoConnection(const QString& host) {
    using sessionConnection::ConnectionStatus;
    using sessionDisconnecting::DisconnectReason;
    auto* watch = new QObject(this);
    connect(connectionProvider_, &ConnectionProvider::connectionStatusChanged, watch,
            [this, watch, host] {
                const ConnectionStatus status = connectionProvider_->connectionStatus();
                if (status == ConnectionStatus::Connecting)
                    return;
                watch->deleteLater();
                QObject::disconnect(connectionProvider_, nullptr, watch, nullptr);
                if (status != ConnectionStatus::Disconnected ||
                    connectionProvider_->disconnectReason() != DisconnectReason::ConnectionFailed)
                    return;
                // Nobody typed this address: without a word the operator would only find a
                // window that shows no server.
                qCritical().noquote()
                    << tr("Connection failed: %1. Unable to connect to the server. The server "
                          "may be unreachable or offline.")
                           .arg(host);
                showConnectDialogImmediate();
                connectDialog_->showTypedAddress(host);
            });
}

void MainWindow::handleCollectionEditRequested(int collectionNumber) {
    QWidget* mediaPage = page(MediaTab);
    if (!mediaPage || mediaPage->metaObject()->indexOfMethod("selectCollection(int)") < 0) {
        qWarning() << "Failed to find media view page";
        return;
    }
    QMetaObject::invokeMethod(mediaPage, "selectCollection", Q_ARG(int, collectionNumber));
    navigationBar_->setActiveTab(MediaTab);
}

ZvSplitter* MainWindow::playerSplitter() const {
    return qobject_cast<ZvSplitter*>(tabs_->widget(PlayerTab));
}

void MainWindow::adjustPlayerTab(bool closeDiscoveryPanel) const {
    ZvSplitter* player = playerSplitter();
    if (width() > kNarrowWindowWidth || !player || !discoveryPanel_)
        return;
    if (player->isFirstCollapsed() || !discoveryPanel_->isExpanded())
        return;
    if (closeDiscoveryPanel)
        discoveryPanel_->collapseDiscoveryPanel();
    else
        player->collapseFirstWidget();
}

void MainWindow::onServerConnected(const QString& host) const {
    if (Session* session = Session::instance())
        session->subscribePreview(host);
}

void MainWindow::onServerDisconnected(const QString& host, bool manual) {
    Q_UNUSED(host)
    Q_UNUSED(manual)
    if (Session* session = Session::instance())
        session->unsubscribePreview();
    // A scene load cut off by the disconnection never reports its end: the window must not
    // stay frozen.
    repaintAfterLoad();
}

void MainWindow::onSceneAboutToBeLoaded() { setUpdatesEnabled(false); }

void MainWindow::onSceneLoaded() { repaintAfterLoad(); }

void MainWindow::repaintAfterLoad() {
    if (updatesEnabled())
        return;
    setUpdatesEnabled(true);
    // The load goes in slices, the event loop running between them: a repaint asked for before
    // it was handled during it and painted nothing, yet what it was to paint stays marked, and
    // Qt, taking that for a repaint on its way, asks for none when updates come back. Asked for
    // here, the window repaints once now instead of never.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

void MainWindow::initUndoButtons() {
    if (undoButton_)
        return;
    struct ButtonLook {
        const char* icon;
        const char* disabledIcon;
    };
    const ButtonLook looks[] = {{":/icons/undo.svg", ":/icons/undo_disabled.svg"},
                                {":/icons/redo.svg", ":/icons/redo_disabled.svg"},
                                {":/icons/undo_history.svg", ":/icons/undo_history_disabled.svg"}};
    PushButton* buttons[3] = {};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new PushButton(QString::fromLatin1(looks[i].icon), navigationBar_);
        const QString disabledIcon = QString::fromLatin1(looks[i].disabledIcon);
        buttons[i]->setDisabledIcon(disabledIcon, disabledIcon);
        buttons[i]->setEnabled(false);
        sizeNavButton(buttons[i]);
        navigationBar_->addButton(buttons[i]);
    }
    undoButton_ = buttons[0];
    redoButton_ = buttons[1];
    Session* session = Session::instance();
    QUndoStack* stack = session ? session->getQUndoStack() : nullptr;
    if (!stack)
        return;
    undoAction_ = stack->createUndoAction(undoButton_, QString());
    redoAction_ = stack->createRedoAction(redoButton_, QString());
    for (auto [button, action] :
         {std::pair{undoButton_, undoAction_}, {redoButton_, redoAction_}}) {
        button->addAction(action);
        connect(button, &PushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &PushButton::setEnabled);
    }
    connect(stack, &QUndoStack::indexChanged, this, &MainWindow::updateUndoActions);
    connect(stack, &QUndoStack::cleanChanged, this, &MainWindow::updateUndoActions);
    updateUndoActions();
}

void MainWindow::updateUndoActions() {
    Session* session = Session::instance();
    QUndoStack* stack = session ? session->getQUndoStack() : nullptr;
    if (!stack)
        return;
    if (undoAction_)
        undoAction_->setEnabled(stack->canUndo());
    if (redoAction_)
        redoAction_->setEnabled(stack->canRedo());
}

void MainWindow::sizeNavButton(PushButton* button) const {
    button->setFixedSizes(square(27, 36, 48, 72));
    button->setIconSizes(square(15, 20, 30, 40));
}

void MainWindow::repositionNotifications() {
    const int x = (width() - notificationPresenter_->width()) / 2;
    const int y = height() - notificationPresenter_->height() - statusBar_->height();
    notificationPresenter_->move(x, y);
}

void MainWindow::updateNotificationRoom() {
    NotificationManager* notifications = notificationPresenter_->manager();
    bool pending = false;
    if (notifications)
        for (const auto& notification : notifications->notifications())
            pending = pending || !notification->isAccepted();
    const int height = pending ? notificationPresenter_->height() : 0;
    if (notificationRoom_->height() != height || notificationRoom_->isVisible() != pending) {
        notificationRoom_->setFixedHeight(height);
        notificationRoom_->setVisible(pending);
    }
    repositionNotifications();
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!firstFrameShown_ && windowHandle())
        windowHandle()->installEventFilter(this);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // The first frame is painted while the first expose event is handled; the rest of the
    // start-up follows it.
    if (!firstFrameShown_ && watched == windowHandle() && event->type() == QEvent::Expose &&
        windowHandle()->isExposed()) {
        firstFrameShown_ = true;
        windowHandle()->removeEventFilter(this);
        // The window manager has framed the window by now.
        fitFrameToScreen();
        QMetaObject::invokeMethod(
            this, [this] { finishStart(); }, Qt::QueuedConnection);
    }
    if (watched == notificationPresenter_ && event->type() == QEvent::Resize) {
        notificationPresenter_->resize(static_cast<QResizeEvent*>(event)->size());
        updateNotificationRoom();
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    QWidget* focused = QApplication::focusWidget();
    if (focused && isAncestorOf(focused) && !qobject_cast<QQuickWidget*>(focused) &&
        !qobject_cast<ZvEdit*>(focused))
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (developerMode_) {
        switch (event->key()) {
        case Qt::Key_F5: developerMenu_->loadStyleSheet(); break;
        case Qt::Key_F10:
            InspectorWidget::showNotifications(NotificationManagerImpl::instance());
            break;
        case Qt::Key_F11: {
            auto* inspector =
                new InspectorWidget(developerMenu_, NotificationManagerImpl::instance(), nullptr);
            // Ctrl+C copies the locator wherever the focus is.
            qApp->installEventFilter(inspector);
            connect(inspector, &InspectorWidget::closed, inspector, &QObject::deleteLater);
            break;
        }
        case Qt::Key_F12: developerMenu_->setVisible(!developerMenu_->isVisible()); break;
        default: break;
        }
    }
    QWidget::keyPressEvent(event);
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    savePosition();
}

void MainWindow::letLibraryMakeWay() const {
    if (auto* page = qobject_cast<PlayerPlaybackView*>(tabs_->widget(PlayerTab)))
        page->setLibraryMakesWay(fitPlayersToWidth_);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    repositionNotifications();
    adjustPlayerTab(true);
    if (event->oldSize().width() != width())
        if (auto* page = qobject_cast<PlayerPlaybackView*>(tabs_->widget(PlayerTab)))
            page->refitForWindow();
    saveSize();
    overlay_->setGeometry(0, 0, width(), height() - statusBar_->height());
}

void MainWindow::saveSize() const {
    if (Session* session = Session::instance())
        session->configuration()->setValue(MAINWINDOW_SIZE, QSize(width(), height()));
}

void MainWindow::savePosition() const {
    if (Session* session = Session::instance())
        session->configuration()->setValue(MAINWINDOW_POSITION, pos());
}

void MainWindow::restoreSize() {
    Session* session = Session::instance();
    if (!session)
        return;
    const QSize stored = session->configuration()->value(MAINWINDOW_SIZE).toSize();
    const QRect screen = availableArea();
    resize(std::min(stored.width(), screen.width()), std::min(stored.height(), screen.height()));
}

void MainWindow::restorePosition() {
    Session* session = Session::instance();
    if (!session)
        return;
    const QPoint stored = session->configuration()->value(MAINWINDOW_POSITION).toPoint();
    // The whole window stays on the screen where it fits, not only its corner.
    move(keptInside(stored, size(), availableArea()));
}

void MainWindow::fitFrameToScreen() {
    if (isMaximized() || isFullScreen())
        return;
    const QRect area = availableArea();
    const QRect frame = frameGeometry();
    if (area.contains(frame))
        return;
    const QSize decoration = frame.size() - size();
    const QSize fitting = (area.size() - decoration).expandedTo(minimumSize()).boundedTo(size());
    if (fitting != size())
        resize(fitting);
    // move() places the frame's corner.
    move(keptInside(frame.topLeft(), fitting + decoration, area));
}

} // namespace tessarine
