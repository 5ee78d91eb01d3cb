/*
 * Builds the application's main menu and keeps its entries in step with the server connection.
 * Construction creates the entries first, then follows the connection provider of the session,
 * whose connect and disconnect signals switch the server-bound entries on and off together. A
 * chosen entry is either handled here, by opening a dialog or sending a command to the server, or
 * passed on as a signal of the menu that the main window wires to other objects. The about,
 * configuration and diagnostics dialogs are made late and share one guard, so each handler that
 * shows one calls makeDialogs() first.
 */
#include "common/shell/mainmenu.h"

#include "common/commands/invokemethodcommand.h"
#include "common/config/configurationdialog.h"
#include "common/diagnostics/diagnosticsmanager.h"
#include "common/models/objecttreemodel.h"
#include "common/notifications/notificationdialogwrapper.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/widgets/aboutdialog.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/zvaction.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace tessarine {

namespace {

const QColor kDisabledIconColour(0x1B, 0x27, 0x2F);

// Null both when there is no session and when the session has no provider, so callers need a
// single check.
ConnectionProvider* menuConnectionProvider() {
    Session* session = Session::instance();
    return session ? session->connectionProvider() : nullptr;
}

} // namespace

MainMenu::MainMenu(QWidget* parent)
    : ZvMenu(parent), notificationDialog_(std::make_unique<NotificationDialogWrapper>()) {
    // Must come before the provider is consulted: handleConnected() dereferences the actions
    // created here.
    initActions();
    if (ConnectionProvider* provider = menuConnectionProvider()) {
        connect(provider, &ConnectionProvider::serverConnected, this, &MainMenu::handleConnected);
        connect(provider, &ConnectionProvider::serverDisconnected, this,
                &MainMenu::handleDisconnected);
        // A link made before this menu existed sends no further signal, so its state is applied by
        // hand; otherwise the server entries would stay disabled until the next connection.
        if (provider->isServerConnected())
            handleConnected();
    }
}

// The dialogs made with the parent go with it.
MainMenu::~MainMenu() = default;

// Works before or after the dialogs exist. The main window calls it while it is being constructed,
// when there is no configuration dialog yet; the stored model then waits for makeDialogs() to hand
// it over.
void MainMenu::setServerConfigurationModel(const std::shared_ptr<ServerConfigurationModel>& model) {
    serverConfigurationModel_ = model;
    if (configurationDialog_)
        configurationDialog_->setModel(model);
}

void MainMenu::makeDialogs() {
    // The about dialog stands for all three: they are created together in this call, so later
    // calls return here and the handlers may call this freely.
    if (aboutDialog_)
        return;
    // The dialogs become siblings of the menu under its parent, not children of the menu itself.
    QWidget* parent = parentWidget();
    aboutDialog_ = new AboutDialog(parent);
    configurationDialog_ = new ConfigurationDialog(parent);
    if (serverConfigurationModel_)
        configurationDialog_->setModel(serverConfigurationModel_);
    diagnosticsDialog_ = new ConfirmationDialog(parent);
    diagnosticsDialog_->setTitle(tr("Save diagnostics"));
    diagnosticsDialog_->setText(
        tr("The content of the system diagnostics file is based on your activities while using \n"
           "the Vantorix server and Vantorix GUI application. This may include sensitive \n"
           "user information such as but not limited to username, network addresses and \n"
           "disk paths and/or file names that you have used in connection with the Vantorix \n"
           "server or the Vantorix GUI application \n\n"
           "Only local information will be included in the diagnostics."));
    diagnosticsDialog_->setConfirmButtonText(tr("SAVE"));
    // Saving hangs on the confirmation alone; closing the dialog in another way does not start it
    // from here.
    connect(diagnosticsDialog_, &ConfirmationDialog::confirmed, this, &MainMenu::saveDiagnostics);
}

// Appends an entry at the end of the menu, so the order of calls is the order on screen. The
// action is a child of the menu, which deletes it. An empty disabledIcon leaves the action without
// a special disabled icon, as for import and export.
ZvAction* MainMenu::addEntry(const QString& icon, const QString& text,
                             const QString& disabledIcon) {
    auto* action = new ZvAction(icon, text, this);
    if (!disabledIcon.isEmpty())
        action->setDisabledIcon(disabledIcon, kDisabledIconColour);
    addAction(action);
    return action;
}

// Meant to run once, from the constructor: each run appends a full set of entries and points the
// members at the new ones.
void MainMenu::initActions() {
    connectAction_ = addEntry(QStringLiteral(":/icons/linked.svg"), tr("Connect to server..."),
                              QStringLiteral(":/icons/linked.svg"));
    connectAction_->setObjectName(
        QStringLiteral("mainNavigationBar-mainmenu-ConnectToServer-action"));
    // Connected signal to signal: the menu only announces the choice, and the checked flag of
    // triggered() is dropped.
    connect(connectAction_, &QAction::triggered, this, &MainMenu::connectClicked);
    disconnectAction_ =
        addEntry(QStringLiteral(":/icons/unlinked.svg"), tr("Disconnect from server"),
                 QStringLiteral(":/icons/unlinked.svg"));
    disconnectAction_->setObjectName(
        QStringLiteral("mainNavigationBar-mainmenu-DisconnectFromServer-action"));
    connect(disconnectAction_, &QAction::triggered, this, &MainMenu::disconnectClicked);
    rebootAction_ = addEntry(QStringLiteral(":/icons/reboot.svg"), tr("Device Reboot"),
                             QStringLiteral(":/icons/reboot.svg"));
    connect(rebootAction_, &QAction::triggered, this, &MainMenu::rebootServer);
    addSeparator();

    clearShowAction_ = addEntry(QStringLiteral(":/icons/close.svg"), tr("Clear show"),
                                QStringLiteral(":/icons/plus.svg"));
    connect(clearShowAction_, &QAction::triggered, this, &MainMenu::clearShowClicked);
    addSeparator();

    importShowAction_ =
        addEntry(QStringLiteral(":/icons/import.svg"), tr("Import show"), QString());
    connect(importShowAction_, &QAction::triggered, this, &MainMenu::importShowClicked);
    exportShowAction_ =
        addEntry(QStringLiteral(":/icons/export.svg"), tr("Export show"), QString());
    connect(exportShowAction_, &QAction::triggered, this, &MainMenu::exportShowClicked);
    addSeparator();

    diagnosticsAction_ =
        addEntry(QStringLiteral(":/icons/diagnostics.svg"), tr("Save diagnostics..."),
                 QStringLiteral(":/icons/diagnostics.svg"));
    connect(diagnosticsAction_, &QAction::triggered, this, &MainMenu::confirmDiagnostics);
    notificationsAction_ = addEntry(QStringLiteral(":/icons/info-18.svg"), tr("Notifications"),
                                    QStringLiteral(":/icons/info-18.svg"));
    connect(notificationsAction_, &QAction::triggered, this, &MainMenu::openNotifications);
    configurationAction_ =
        addEntry(QStringLiteral(":/icons/configuration.svg"), tr("Configuration"),
                 QStringLiteral(":/icons/configuration.svg"));
    connect(configurationAction_, &QAction::triggered, this, &MainMenu::openConfigurationDialog);
    networkConfigurationAction_ =
        addEntry(QStringLiteral(":/icons/network.svg"), tr("Network configuration"),
                 QStringLiteral(":/icons/network.svg"));
    connect(networkConfigurationAction_, &QAction::triggered, this,
            &MainMenu::openNetworkConfiguration);
    addSeparator();

    aboutAction_ = addEntry(QStringLiteral(":/icons/question.svg"), tr("About"),
                            QStringLiteral(":/icons/question.svg"));
    connect(aboutAction_, &QAction::triggered, this, &MainMenu::openAboutDialog);
    exitAction_ = addEntry(QStringLiteral(":/icons/close.svg"), tr("Exit"),
                           QStringLiteral(":/icons/close.svg"));
    // Queued: the application quits once the menu's event handling has returned.
    connect(exitAction_, &QAction::triggered, QCoreApplication::instance(), &QCoreApplication::quit,
            Qt::QueuedConnection);

    // The menu starts in the disconnected state; the connect entry keeps its default and stays
    // usable.
    for (ZvAction* action : serverActions())
        action->setEnabled(false);
}

void MainMenu::handleConnected() { followConnection(true); }

void MainMenu::handleDisconnected() { followConnection(false); }

// Connecting and the server entries are mutually exclusive: with connected true, "Connect to
// server..." is disabled while disconnect, reboot and clear show are enabled; with false it is the
// reverse.
void MainMenu::followConnection(bool connected) {
    connectAction_->setEnabled(!connected);
    for (ZvAction* action : serverActions())
        action->setEnabled(connected);
}

// Import and export stay enabled whatever the link: the show manager itself refuses them, with
// a notice, while no server is connected.
QList<ZvAction*> MainMenu::serverActions() const {
    // Valid only after initActions(); before it these pointers are null, and the callers
    // dereference them unchecked.
    return {disconnectAction_.data(), rebootAction_.data(), clearShowAction_.data()};
}

void MainMenu::rebootServer() const {
    sendSystemCommand(QStringLiteral("reboot"), tr("Reboot the server"));
}

// Looks up the system object in the object tree and runs the named method on it, without
// arguments, as a command of the session. The object stays null if the session, its tree or the
// path is absent, and init() then decides whether the command can be used.
void MainMenu::sendSystemCommand(const QString& method, const QString& undoText) const {
    Session* session = Session::instance();
    Object* object = nullptr;
    if (ObjectTreeModel* tree = session ? session->objectTreeModel() : nullptr) {
        const QModelIndex index = tree->index(QStringLiteral("/device/system"));
        // The model hands the object out as void*, so the cast back is not checked: the role must
        // really hold an Object*.
        if (index.isValid())
            object = static_cast<Object*>(index.data(ObjectTreeModel::ObjectRole).value<void*>());
    }
    auto* command = new InvokeMethodCommand();
    command->setText(undoText);
    // The session is tested first, so without one init() is not called and the command goes to the
    // failure path below.
    if (session && command->init(object, method, VariantMap())) {
        // From here on the command is left to the session; it is deleted in this method only when
        // it was never executed.
        session->executeCommand(command);
        return;
    }
    qWarning().noquote() << "Failed to init " + method + " command";
    delete command;
}

// show() returns at once, so nothing is saved here; saveDiagnostics() runs later, from the
// dialog's confirmed signal.
void MainMenu::confirmDiagnostics() {
    makeDialogs();
    diagnosticsDialog_->show();
}

void MainMenu::saveDiagnostics() { DiagnosticsManager().saveDiagnostics(); }

// Needs no makeDialogs(): the wrapper is created in the constructor and lives as long as the menu.
void MainMenu::openNotifications() { notificationDialog_->show(); }

void MainMenu::openConfigurationDialog() {
    makeDialogs();
    configurationDialog_->show();
}

void MainMenu::openAboutDialog() {
    makeDialogs();
    aboutDialog_->show();
}

// Turns the action's trigger into the menu's own signal, which the main window connects to the
// launcher that opens the network configuration.
void MainMenu::openNetworkConfiguration() { Q_EMIT networkConfigurationClicked(); }

// Undo and redo are not offered in this menu.
void MainMenu::updateUndoActions() const {}

} // namespace tessarine
