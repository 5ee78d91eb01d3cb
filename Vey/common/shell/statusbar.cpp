/*
 * Turns the connection provider's signals, the system proxy's name and version changes and the
 * calls about reconnecting and responsiveness into one of four looks, which showLook() applies.
 * While a connection is being made the texts come from the lookup of discovered servers; once it
 * stands they come from the proxy, through updateData(). The first version text there that is not
 * empty sets off checkVersions(), and versionChecked_ holds back further checks until one of the
 * provider's signals clears it. Warnings go through warnOfVersion(), which drops those the
 * operator has already accepted.
 */
#include "common/shell/statusbar.h"

#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationstatusbar.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/session/systemproxy.h"
#include "common/shell/connectinganimation.h"
#include "common/shell/statusbarmenu.h"
#include "common/widgets/clickablelayoutwidget.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/iconwidget.h"
#include "common/widgets/reconnectdialog.h"
#include "common/widgets/zvlabel.h"
#include "util/semanticversion.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtGui/QCursor>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>

namespace tessarine {

namespace {

const QColor kDisconnectedColour(0xF6, 0x47, 0x47);
const QColor kConnectingColour(0x21, 0x85, 0xD0);
const QColor kConnectedColour(0x00, 0xFF, 0x7F);
const QColor kNotRespondingColour(0xF2, 0x71, 0x1C);

// Null while there is no session, so callers check the result. The bar keeps no pointer to the
// provider and asks again at each use.
ConnectionProvider* sessionProvider() {
    Session* session = Session::instance();
    return session ? session->connectionProvider() : nullptr;
}

} // namespace

StatusBar::StatusBar(QWidget* parent)
    : QWidget(parent), serverName_(new ElidedLabel(this)), serverVersion_(new ElidedLabel(this)),
      connectionState_(new ZvLabel(tr("Connecting to"))), animationText_(new ZvLabel()),
      animation_(new ConnectingAnimation(animationText_, "text", this)),
      disconnected_(new ZvLabel(tr("Disconnected"))),
      notResponding_(new ZvLabel(tr("- Not responding"))),
      stateIcon_(new IconWidget(QStringLiteral("circle.svg"), QSize(15, 15), this)),
      menuButton_(new ContextMenuButton()), menu_(new StatusBarMenu()) {
    // The style sheet gives the bar its background; a plain widget inside a window would not
    // paint it.
    setAttribute(Qt::WA_StyledBackground, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(32);
    // Three wide letters of fixed room: the changing text of the animation then does not shift the
    // labels beside it.
    animationText_->setFixedWidth(
        animationText_->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));

    auto* connectionArea = new ClickableLayoutWidget(new QHBoxLayout(), this);
    // A blank's width at least between the state, the name and the version texts.
    connectionArea->layout()->setSpacing(6);
    grid_ = new QGridLayout();
    grid_->setContentsMargins(0, 0, 0, 0);
    setLayout(grid_);

    serverName_->setObjectName(QStringLiteral("statusBar-ServerName"));
    serverVersion_->setObjectName(QStringLiteral("statusBar-ServerVersion"));
    connectionState_->setObjectName(QStringLiteral("statusBar-ServerConnection"));
    animationText_->setObjectName(QStringLiteral("statusBar-ServerConnectionAnimationText"));
    animation_->setObjectName(QStringLiteral("statusBar-ServerConnectionAnimation"));
    disconnected_->setObjectName(QStringLiteral("statusBar-ServerDisconnected"));
    notResponding_->setObjectName(QStringLiteral("statusBar-ServerDiscoveryStatus"));
    stateIcon_->setObjectName(QStringLiteral("statusBar-ConnectionStatusIcon"));
    // Long names lose their middle, so that the start and the end, where similar hosts tend to
    // differ, stay readable.
    for (ElidedLabel* label : {serverName_, serverVersion_}) {
        label->setIsElided(true);
        label->setElideMode(Qt::ElideMiddle);
    }

    // The order of adding is the order of reading. showLook() hides what does not apply, which
    // leaves for example "Connected to", name, version or name, "- Not responding", version.
    connectionArea->addWidget(stateIcon_);
    connectionArea->addItem(new QSpacerItem(6, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    connectionArea->addWidget(connectionState_);
    connectionArea->addWidget(serverName_);
    connectionArea->addWidget(disconnected_);
    connectionArea->addWidget(notResponding_);
    connectionArea->addWidget(animationText_);
    connectionArea->addItem(new QSpacerItem(14, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    connectionArea->addWidget(serverVersion_);

    connect(menuButton_, &QAbstractButton::clicked, this, &StatusBar::contextMenuClicked);

    notificationBar_ = new NotificationStatusBar();
    notificationBar_->setManager(NotificationManagerImpl::instance());
    notificationBar_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    // The left layout stays empty: its column balances the right one, so that the connection area
    // sits in the middle of the bar. Adding the layouts to the grid, which is already installed on
    // the bar, also makes the bar the parent of the widgets in them.
    auto* left = new QHBoxLayout();
    auto* middle = new QHBoxLayout();
    middle->addWidget(connectionArea, 0, Qt::AlignHCenter);
    auto* right = new QHBoxLayout();
    right->addWidget(notificationBar_, 0, Qt::AlignLeft | Qt::AlignVCenter);
    right->addStretch();
    right->addWidget(menuButton_);
    grid_->addLayout(left, 0, 0);
    grid_->addLayout(middle, 0, 1);
    grid_->addLayout(right, 0, 2);
    grid_->setColumnStretch(1, 10);

    serverName_->setText(QString());

    connect(connectionArea, &ClickableLayoutWidget::clicked, this, &StatusBar::connectClicked);
    connect(menu_, &StatusBarMenu::displayDialog, this, &StatusBar::connectClicked);
    connect(menu_, &StatusBarMenu::disconnect, this, &StatusBar::disconnectClicked);
    // The provider's signals are connected here and nowhere else, so the session has to exist
    // before the bar is built for the bar to follow it.
    if (ConnectionProvider* provider = sessionProvider()) {
        connect(provider, &ConnectionProvider::serverConnected, this, &StatusBar::onConnected);
        connect(provider, &ConnectionProvider::serverConnecting, this, &StatusBar::onConnecting);
        connect(provider, &ConnectionProvider::serverDisconnected, this,
                &StatusBar::onDisconnected);
    }

    // The menu's "Disconnect" is left as it is: it starts enabled.
    showLook(Look::Disconnected);
}

// The menu has no parent widget (it pops up on its own), so the bar takes it along.
StatusBar::~StatusBar() { delete menu_; }

// Swaps the source of name and version. The texts are not refreshed here: they change with the new
// proxy's next signal or in onConnected().
void StatusBar::setSystemProxy(SystemProxy* proxy) {
    // Without this the old proxy, if it lives on, would still set off updateData(). The pointer is
    // a QPointer and reads null once the proxy is destroyed.
    if (systemProxy_)
        systemProxy_->disconnect(this);
    systemProxy_ = proxy;
    if (!proxy)
        return;
    connect(proxy, &SystemProxy::nameChanged, this, &StatusBar::updateData);
    connect(proxy, &SystemProxy::versionChanged, this, &StatusBar::updateData);
}

void StatusBar::setServerLookup(ServerLookup lookup) { serverLookup_ = std::move(lookup); }

void StatusBar::setApplicationPublicRelease(bool isPublic) { applicationPublicRelease_ = isPublic; }

StatusBarMenu* StatusBar::menu() const { return menu_; }

void StatusBar::contextMenuClicked() const { menu_->popup(QCursor::pos()); }

// Runs on connecting and on every change of the proxy's name or version, so it must bear being
// called with either still empty. A missing name is replaced by the host address.
void StatusBar::updateData() {
    ConnectionProvider* provider = sessionProvider();
    if (!provider || !systemProxy_)
        return;
    const QString name = systemProxy_->name();
    serverName_->setText(name.isEmpty() ? provider->hostAddress() : name);
    const QString version = systemProxy_->version();
    serverVersion_->setText(version);
    // The version may come after the connection is up. If the name arrives first, the version is
    // still empty and nothing is checked; when "1.4.0" follows, the check runs once, and a later
    // name change does not repeat it.
    if (!versionChecked_ && !version.isEmpty()) {
        versionChecked_ = true;
        checkVersions();
    }
}

// Fills the texts before the server itself has told anything. An unknown host, or no lookup at
// all, shows the host as given and clears the version, so that none is left over from the previous
// server.
void StatusBar::updateDataFromServerList(const QString& host) const {
    const std::optional<DiscoveredServer> found =
        serverLookup_ ? serverLookup_(host) : std::optional<DiscoveredServer>();
    if (found) {
        serverName_->setText(found->name.isEmpty() ? host : found->name);
        serverVersion_->setText(found->firmwareVersion);
        return;
    }
    serverName_->setText(host);
    serverVersion_->setText(QString());
}

// Compares the two versions and gives at most one warning. An internal server is reported before
// the texts are tested for validity, so that warning comes even when its version cannot be parsed.
void StatusBar::checkVersions() const {
    NotificationManagerImpl* notifications = NotificationManagerImpl::instance();
    if (!notifications)
        return;
    SemanticVersion application =
        SemanticVersion::parseString(QCoreApplication::applicationVersion());
    // Whether a version counts as a public release is set explicitly on both sides, here from the
    // bar's setting and below from the proxy, rather than left to what the parsing makes of the
    // text.
    application.setIsPublicRelease(applicationPublicRelease_);
    if (!application.isPublicRelease() || !systemProxy_)
        return;
    SemanticVersion server = SemanticVersion::parseString(systemProxy_->version());
    server.setIsPublicRelease(systemProxy_->isPublicRelease());

    if (!server.isPublicRelease()) {
        warnOfVersion(tr("Internal server version"),
                      tr("Vantorix server is using an internal, unsupported firmware version! "
                         "This can cause unexpected or non-functional behaviour."));
        return;
    }
    // A text that does not read as a version says nothing about a mismatch.
    if (!application.isValid() || !server.isValid()) {
        qWarning().noquote() << "Cannot compare the server's firmware version"
                             << systemProxy_->version() << "with the application's version"
                             << QCoreApplication::applicationVersion();
        return;
    }
    if (server != application)
        warnOfVersion(
            tr("Incompatible server version"),
            tr("Vantorix server is using a firmware version incompatible with this ZRV version! "
               "Please use only identical ZRV and Vantorix server versions. Using mismatching "
               "versions can cause unexpected or non-functional behaviour, and is unsupported."));
}

// The key joins host, server version and title, as in "host\n1.4.0\nIncompatible server version".
// Accepting a warning therefore silences just that one: the same host with 1.5.0, or another host
// with 1.4.0, warns again.
void StatusBar::warnOfVersion(const QString& title, const QString& details) const {
    NotificationManagerImpl* notifications = NotificationManagerImpl::instance();
    ConnectionProvider* provider = sessionProvider();
    const QString server = (provider ? provider->hostAddress() : QString()) + QLatin1Char('\n') +
                           (systemProxy_ ? systemProxy_->version() : QString());
    const QString key = server + QLatin1Char('\n') + title;
    if (!notifications || dismissedVersionWarnings_.contains(key))
        return;
    const QSharedPointer<Notification> warning =
        notifications->createNotification(Notification::MessageType::WarningMessage, title, details);
    if (!warning)
        return;
    // The lambda holds the notification weakly, since a strong reference stored in the
    // notification's own connection would keep it alive for good. The key is captured by value
    // because host and version may have changed by the time the operator accepts. A warning that
    // is never accepted comes back with the next connection's check.
    connect(warning.data(), &Notification::isAcceptedChanged, this,
            [this, key, notification = warning.toWeakRef()] {
                if (const auto shown = notification.toStrongRef(); shown && shown->isAccepted())
                    dismissedVersionWarnings_.insert(key);
            });
}

// The single place that decides what is visible, so that each look sets every state label and none
// is left over from the look before. It is const because it changes only the widgets pointed to,
// not the bar's own members.
void StatusBar::showLook(Look look) const {
    const bool connecting = look == Look::Connecting;
    const bool connected = look == Look::Connected;
    const bool notResponding = look == Look::NotResponding;
    serverName_->setVisible(look != Look::Disconnected);
    serverVersion_->setVisible(connected || notResponding);
    connectionState_->setVisible(connecting || connected);
    if (connecting)
        connectionState_->setText(tr("Connecting to"));
    else if (connected)
        connectionState_->setText(tr("Connected to"));
    if (connecting)
        animation_->start();
    else
        animation_->stop();
    animationText_->setVisible(connecting);
    disconnected_->setVisible(look == Look::Disconnected);
    notResponding_->setVisible(notResponding);
    switch (look) {
    case Look::Disconnected: stateIcon_->setColor(kDisconnectedColour); break;
    case Look::Connecting: stateIcon_->setColor(kConnectingColour); break;
    case Look::Connected: stateIcon_->setColor(kConnectedColour); break;
    case Look::NotResponding: stateIcon_->setColor(kNotRespondingColour); break;
    }
}

void StatusBar::displayDisconnection() const { showLook(Look::Disconnected); }

void StatusBar::onConnecting(const QString& host) {
    versionChecked_ = false;
    updateDataFromServerList(host);
    showLook(Look::Connecting);
    // "Disconnect" also ends a connection that is still being made.
    menu_->onConnected();
    if (reconnectDialog_)
        reconnectDialog_->hide();
}

// The flag is cleared before updateData(), which may run the version check at once if the proxy
// already has its version.
void StatusBar::onConnected() {
    versionChecked_ = false;
    updateData();
    showLook(Look::Connected);
    menu_->onConnected();
    if (reconnectDialog_)
        reconnectDialog_->hide();
}

void StatusBar::onDisconnected() {
    menu_->onDisconnected();
    showLook(Look::Disconnected);
    versionChecked_ = false;
}

// Reports about hosts other than the current one are ignored.
void StatusBar::onServerResponsivenessChanged(const QString& address, bool unresponsive) const {
    ConnectionProvider* provider = sessionProvider();
    if (!provider || provider->hostAddress() != address)
        return;
    // Only a live link waits for a server that stopped answering: once the link has ended
    // (dropped for the same silence, say) the bar tells that, whatever the heartbeats say.
    if (unresponsive &&
        provider->connectionStatus() == sessionConnection::ConnectionStatus::Connected) {
        showLook(Look::NotResponding);
        return;
    }
    // Reached when the server answers again, and also when it is reported unresponsive while the
    // link is not up; the look then follows the link's state alone.
    switch (provider->connectionStatus()) {
    case sessionConnection::ConnectionStatus::Connected:
        showLook(Look::Connected);
        menu_->onConnected();
        break;
    case sessionConnection::ConnectionStatus::Connecting: showLook(Look::Connecting); break;
    case sessionConnection::ConnectionStatus::Disconnected: showLook(Look::Disconnected); break;
    }
}

// The dialog is made at the first attempt and used again for later ones, so its stop signal is
// connected only once. It stays up until onConnecting() or onConnected() hides it;
// onDisconnected() leaves it alone.
void StatusBar::onReconnecting(int /*attempt*/) {
    if (!reconnectDialog_) {
        reconnectDialog_ = new ReconnectDialog(this);
        if (ConnectionProvider* provider = sessionProvider())
            connect(reconnectDialog_, &ReconnectDialog::stop, provider,
                    &ConnectionProvider::disconnectServer);
    }
    reconnectDialog_->displayDialog();
    showLook(Look::Disconnected);
}

// Both side columns get a third of the width as their minimum, which keeps the middle centred
// while their content fits. At a width of 1200 that is 400 for each side, and the name may take up
// to 150 before it is elided.
void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    grid_->setColumnMinimumWidth(0, width() / 3);
    grid_->setColumnMinimumWidth(2, width() / 3);
    serverName_->setMaximumWidth(width() / 8);
}

} // namespace tessarine
