#pragma once
// The strip at the bottom of the main window: the state of the server link (a coloured dot,
// "Connecting to"/"Connected to"/"Disconnected"/"- Not responding", the server's name, dots
// while connecting, its firmware version), the notification pills and a context menu. Once per
// connection it compares the server's firmware version with the application's own.
#include "common/vey_export.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QGridLayout;

namespace tessarine {

class ConnectingAnimation;
class ContextMenuButton;
class ElidedLabel;
class IconWidget;
class NotificationStatusBar;
class ReconnectDialog;
class StatusBarMenu;
class SystemProxy;
class ZvLabel;

class VEY_EXPORT StatusBar : public QWidget {
    Q_OBJECT
public:
    // What the list of discovered servers knows of a host.
    struct DiscoveredServer {
        QString name;
        QString firmwareVersion;
    };
    // Finds a host by address or host name among the discovered servers; nothing when unknown.
    using ServerLookup = std::function<std::optional<DiscoveredServer>(const QString& host)>;

    // Follows the session's connection provider; built in the disconnected look.
    explicit StatusBar(QWidget* parent = nullptr);
    ~StatusBar() override;

    // The source of the connected server's name and version; not owned, may be null.
    void setSystemProxy(SystemProxy* proxy);
    // The discovered servers, looked at while connecting; without it the typed host is shown.
    void setServerLookup(ServerLookup lookup);
    // Whether this application is a public release (the build's setting, on by default): only
    // a public release compares its version with the server's.
    void setApplicationPublicRelease(bool isPublic);

    void updateDataFromServerList(const QString& host) const;
    void checkVersions() const;
    void displayDisconnection() const;
    void onReconnecting(int attempt);
    StatusBarMenu* menu() const;

public Q_SLOTS:
    // The discovered server at address has become unresponsive, or answers again: the
    // not-responding look while the link to it is up, else the look of the link's state.
    void onServerResponsivenessChanged(const QString& address, bool unresponsive) const;

Q_SIGNALS:
    void connectClicked();
    void disconnectClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private Q_SLOTS:
    void contextMenuClicked() const;
    void updateData();
    void onConnected();
    void onConnecting(const QString& host);
    void onDisconnected();

private:
    enum class Look { Disconnected, Connecting, Connected, NotResponding };
    void showLook(Look look) const;
    void warnOfVersion(const QString& title, const QString& details) const;

    ElidedLabel* serverName_;
    ElidedLabel* serverVersion_;
    ZvLabel* connectionState_;
    ZvLabel* animationText_;
    ConnectingAnimation* animation_;
    ZvLabel* disconnected_;
    ZvLabel* notResponding_;
    IconWidget* stateIcon_;
    ContextMenuButton* menuButton_;
    StatusBarMenu* menu_;
    QPointer<NotificationStatusBar> notificationBar_;
    QGridLayout* grid_;
    ReconnectDialog* reconnectDialog_ = nullptr;
    bool versionChecked_ = false;
    QPointer<SystemProxy> systemProxy_;
    ServerLookup serverLookup_;
    bool applicationPublicRelease_ = true;
    // Version warnings the operator closed, by server and version: they are not repeated on
    // every reconnection while the program runs.
    mutable QSet<QString> dismissedVersionWarnings_;
};

} // namespace tessarine
