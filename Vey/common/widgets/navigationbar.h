#pragma once
// A plain row of navigation tabs keyed by the ids 0 to count - 1, used inside views and
// dialogs. The outer tabs are marked "first" and "last", the active one "selected", for the
// style sheet; every selection, also of the active tab, is reported by tabSelected(id). A bar
// narrower than its tabs side by side stacks them.
#include "common/vey_export.h"

#include <QtCore/QMap>
#include <QtWidgets/QFrame>

class QHBoxLayout;

namespace tessarine {

class NavButton;

class VEY_EXPORT NavigationBar : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int activeTab READ activeTab WRITE setActiveTab NOTIFY tabSelected)
public:
    explicit NavigationBar(QWidget* parent = nullptr);

    void addWidget(QWidget* widget);
    void addSpacer();
    void addTab(int id, NavButton* button);
    void updateTabStyles();
    int activeTab() const;
    void setActiveTab(int id);
    // Only ids that were added.
    void setEnabled(int id);
    void setDisabled(int id);

    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void tabSelected(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QHBoxLayout* layout_;
    int activeTab_ = 0;
    QMap<int, NavButton*> tabs_;
};

} // namespace tessarine
