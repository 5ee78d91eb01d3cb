#pragma once
// The transparent overlay over the main window that outlines the inspected widget (and QML
// item) and hosts the inspector's information popup.
#include "common/vey_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

class QQuickItem;
class QQuickWidget;

namespace tessarine {

class VEY_EXPORT InspectorHilighter : public QWidget {
    Q_OBJECT
public:
    explicit InspectorHilighter(QWidget* parent);

    // Neither repaints; the caller updates.
    void hilightWidget(const QWidget* widget);
    void hilightQuickItem(const QQuickItem* item, const QWidget* widget);

    const QWidget* hilightedWidget() const;
    const QQuickItem* hilightedItem() const;
    QQuickWidget* popup() const { return popup_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<const QWidget> widget_;
    QPointer<const QQuickItem> item_;
    QQuickWidget* popup_ = nullptr;
};

} // namespace tessarine
