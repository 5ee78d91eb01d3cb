#pragma once
// The menu behind the hamburger button of the main navigation bar: connecting to and
// disconnecting from the server, rebooting it, the show (clear, import, export), diagnostics,
// notifications, configuration, network configuration, about and exit. Entries that need the
// server are enabled only while one is connected.
#include "common/widgets/zvmenu.h"

#include <QtCore/QPointer>

#include <memory>

namespace tessarine {

class AboutDialog;
class ConfigurationDialog;
class ConfirmationDialog;
class NotificationDialogWrapper;
class ServerConfigurationModel;
class ZvAction;

class VEY_EXPORT MainMenu : public ZvMenu {
    Q_OBJECT
public:
    // The dialogs are made with parent (the main window) as theirs, when first opened or by
    // makeDialogs(): the window makes them after its start, so that they do not hold up its first
    // frame.
    explicit MainMenu(QWidget* parent = nullptr);
    ~MainMenu() override;
    void makeDialogs();

    // The show configuration that the configuration dialog edits.
    void setServerConfigurationModel(const std::shared_ptr<ServerConfigurationModel>& model);

    void initActions();
    void handleConnected();
    void handleDisconnected();
    void rebootServer() const;
    void sendSystemCommand(const QString& method, const QString& undoText) const;
    void confirmDiagnostics();
    void saveDiagnostics();
    void openNotifications();
    void openConfigurationDialog();
    void openAboutDialog();
    void openNetworkConfiguration();

Q_SIGNALS:
    void connectClicked();
    void disconnectClicked();
    // The show entries and the network configuration, for the objects that carry them out.
    void clearShowClicked();
    void importShowClicked();
    void exportShowClicked();
    void networkConfigurationClicked();

private Q_SLOTS:
    void updateUndoActions() const;

private:
    ZvAction* addEntry(const QString& icon, const QString& text, const QString& disabledIcon);
    void followConnection(bool connected);
    // The entries that need a connected server.
    QList<ZvAction*> serverActions() const;

    QPointer<ZvAction> connectAction_;
    QPointer<ZvAction> disconnectAction_;
    QPointer<ZvAction> rebootAction_;
    QPointer<ZvAction> clearShowAction_;
    QPointer<ZvAction> importShowAction_;
    QPointer<ZvAction> exportShowAction_;
    QPointer<ZvAction> diagnosticsAction_;
    QPointer<ZvAction> notificationsAction_;
    QPointer<ZvAction> configurationAction_;
    QPointer<ZvAction> networkConfigurationAction_;
    QPointer<ZvAction> aboutAction_;
    QPointer<ZvAction> exitAction_;
    AboutDialog* aboutDialog_ = nullptr;
    ConfigurationDialog* configurationDialog_ = nullptr;
    ConfirmationDialog* diagnosticsDialog_ = nullptr;
    std::unique_ptr<NotificationDialogWrapper> notificationDialog_;
    std::shared_ptr<ServerConfigurationModel> serverConfigurationModel_;
};

} // namespace tessarine
