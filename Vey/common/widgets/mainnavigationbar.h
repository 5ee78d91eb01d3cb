#pragma once
// The top bar of the main window: the main-menu button and the page tabs on the left, the
// product logo in the middle (hidden when the bar gets too narrow for it), extra buttons on the
// right. Tabs are keyed by integer ids; the selected one is marked "selected" for the style
// sheet, and every selection, also of the active tab, is reported by tabSelected(id).
#include "common/vey_export.h"

#include <QtCore/QMap>
#include <QtWidgets/QFrame>

class QHBoxLayout;

namespace tessarine {

class IconButton;
class PushButton;
class ZvFrame;

class VEY_EXPORT MainNavigationBar : public QFrame {
    Q_OBJECT
public:
    explicit MainNavigationBar(QWidget* parent = nullptr);

    void setLogo();
    void addMainMenu(QWidget* menu);
    void addButton(QWidget* button);
    void addTab(int id, PushButton* button);
    void updateTabStyles();
    int activeTab() const;
    void setActiveTab(int id);
    // Only ids that were added.
    void setEnabled(int id);
    void setDisabled(int id);
    IconButton* logo() const;

Q_SIGNALS:
    void tabSelected(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Hides the logo when 16 pixels or less are free on both of its sides.
    void updateLogoVisibility();

    ZvFrame* tabsContainer_;
    ZvFrame* buttonsContainer_;
    IconButton* logo_ = nullptr;
    QHBoxLayout* barLayout_;
    int activeTab_ = 0;
    QMap<int, PushButton*> tabs_;
};

} // namespace tessarine
