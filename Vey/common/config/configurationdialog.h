#pragma once
// The operator's preferences and the server's show and timecode settings, on the pages
// "Local", "Server" and "Timecode". Every change takes effect at once: local preferences go to
// the configuration store, server settings through the server configuration model to the
// server. "Server" and "Timecode" can be chosen only while a server is connected.
#include "common/widgets/zvdialog.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>

#include <memory>

namespace tessarine {

class NavigationBar;
class ServerConfigurationModel;
class StackedTabWidget;
class SwitchButton;
class SwitchSelect;
class ZvDropdownMenu;
class ZvFrame;

class VEY_EXPORT ConfigurationDialog : public ZvDialog {
    Q_OBJECT
public:
    explicit ConfigurationDialog(QWidget* parent = nullptr);
    ~ConfigurationDialog() override;

    // Fills the server-side controls from the model and follows it from then on.
    void setModel(const std::shared_ptr<ServerConfigurationModel>& model);
    void updateServerConfigurationData() const;
    void initAutoStartShow(const QList<QString>& shows, const QString& current) const;
    void handleTabChange(int tab) const;
    void loadConfiguration() const;
    void saveConfiguration() const;
    // After a text size change the main window, unless maximised or full screen, lays its
    // contents out again within the size it has; the dialog fits its own contents.
    void adjustApp();

public Q_SLOTS:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles) const;
    void onConnected() const;
    void onDisconnected() const;

private:
    void initControls();
    void initGUIPage() const;
    void initServerPage() const;
    void initTimecodePage();
    void initNavigationBar();
    void writeServerSetting(int column, const QVariant& value) const;
    // The server controls and the "Server" and "Timecode" tabs follow the connection.
    void followConnection(bool connected) const;

    NavigationBar* navigationBar_;
    StackedTabWidget* pages_;
    ZvFrame* localPage_;
    ZvFrame* serverPage_;
    ZvFrame* timecodePage_;
    std::shared_ptr<ServerConfigurationModel> model_;
    SwitchSelect* textSize_;
    SwitchButton* dragRounding_;
    SwitchSelect* timeDisplay_;
    SwitchButton* autoSave_;
    ZvDropdownMenu* autoStartShows_;
    SwitchSelect* playState_;
    SwitchButton* timecodeEnabled_;
    SwitchSelect* timecodeSource_;
    SwitchSelect* timecodeFormat_;
};

} // namespace tessarine
