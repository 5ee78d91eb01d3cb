#pragma once
// A row (or column) of widgets that reacts as one clickable area: a mouse release anywhere on
// it, or a click of a button added with addButtonWidget, emits clicked() once.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QBoxLayout;
class QPushButton;
class QSpacerItem;

namespace tessarine {

class VEY_EXPORT ClickableLayoutWidget : public QWidget {
    Q_OBJECT
public:
    // The widget takes the layout as its own, with no margins.
    ClickableLayoutWidget(QBoxLayout* layout, QWidget* parent);

    void addWidget(QWidget* widget, int stretch = 0, Qt::Alignment alignment = Qt::Alignment());
    void addButtonWidget(QPushButton* button, int stretch = 0,
                         Qt::Alignment alignment = Qt::Alignment());
    void addItem(QSpacerItem* item) const;

Q_SIGNALS:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QBoxLayout* layout_;
    QList<QWidget*> widgets_;
};

} // namespace tessarine
