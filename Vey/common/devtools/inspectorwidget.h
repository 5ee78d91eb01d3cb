#pragma once
// The inspector tool window: follows the mouse cursor, names the widget or QML item under it
// by the locator the test agent understands, outlines it on an overlay over the main window
// and shows its positions and state in a popup beside the cursor. Alt+W and Alt+S walk up and
// down the object hierarchy, Space freezes the position, F12 dumps the object under it, and,
// where the inspector is the application's event filter, Ctrl+C copies the locator.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

class QQuickItem;
class QQuickWidget;

namespace tessarine {

class DeveloperMenu;
class InspectorHilighter;
class LocatorResolver;
class NotificationManager;

class VEY_EXPORT InspectorWidget : public QWidget {
    Q_OBJECT
public:
    // One link of the chain under the cursor: a QML item (kind 1, object is the QQuickWidget
    // that shows it) or a QObject (kind 0, item null).
    struct HierarchyEntry {
        int kind = 0;
        QObject* object = nullptr;
        QQuickItem* item = nullptr;
    };

    // Shows itself at once; manager may be null.
    InspectorWidget(DeveloperMenu* menu, NotificationManager* manager, QWidget* parent);
    ~InspectorWidget() override;

    static const QStringList ignoredClassNames;
    static const QStringList shownProperties;

    // A notification dialog for manager, deleted once accepted.
    static void showNotifications(NotificationManager* manager);

    void updateInspectorInfo();
    void setInspectorInfo(QPoint globalPosition);
    void adjustDepthOffset(int delta);

    // The topmost widget at a global position, ignored classes and their contents left out.
    static QWidget* widgetAt(QPoint globalPosition);
    // The deepest item under a global position from root down, ignored classes left out.
    static QQuickItem* quickItemAt(QQuickItem* root, QPoint globalPosition);

    int depthOffset() const { return depthOffset_; }
    const QList<HierarchyEntry>& hierarchy() const { return hierarchy_; }
    QString locatorPath() const { return locatorPath_; }
    bool isFollowing() const { return following_; }
    InspectorHilighter* overlay() const;

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private Q_SLOTS:
    void openFileTransferDialog() const;
    void openNotificationDialog() const;

private:
    void clearInspection();
    void placePopup(QQuickWidget* popup, QPoint globalPosition) const;

    int depthOffset_ = 0;
    QList<HierarchyEntry> hierarchy_;
    QObject* currentTarget_ = nullptr;
    QString locatorPath_;
    QTimer timer_;
    QPoint position_;
    bool following_ = true;
    QPointer<InspectorHilighter> overlay_;
    DeveloperMenu* developerMenu_ = nullptr;
    NotificationManager* notificationManager_ = nullptr;
    LocatorResolver* locatorResolver_ = nullptr;
};

} // namespace tessarine
