#pragma once
// The "Units" drawer at the left edge of the main window: a Qt Quick scene of the servers on the
// network whose width follows the QML as it opens (264 px) and closes (52 px). Its open state
// is kept in the configuration.
#include "common/vey_export.h"

#include <QtQuickWidgets/QQuickWidget>

namespace tessarine {

class VEY_EXPORT DiscoveryPanel : public QQuickWidget {
    Q_OBJECT
public:
    explicit DiscoveryPanel(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // False without a loaded scene.
    bool isExpanded() const;

public Q_SLOTS:
    void collapseDiscoveryPanel() const;

Q_SIGNALS:
    void discoveryPanelExpanded();

private Q_SLOTS:
    void updateWidth();
    void handleOpenChanged();
    void saveSize() const;
    void restoreSize() const;
};

} // namespace tessarine
