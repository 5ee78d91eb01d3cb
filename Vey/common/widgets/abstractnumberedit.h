#pragma once
// The shell of the number fields: an inner text field, an optional units label, fixed sizes
// per text size, and the drag gesture. Press the left button on the field and move up or down:
// the value changes by a step per pixel, finer with Shift, coarser with Alt, snapped to the
// step when DRAGGER_ROUND_TO_STEP_SIZE is on. A plain click selects the whole number; a second
// click clears the selection. The value, its limits and its step live in the subclasses.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QMap>
#include <QtCore/QPoint>
#include <QtCore/QSize>
#include <QtCore/QVariant>
#include <QtWidgets/QWidget>

class QHBoxLayout;
class QMouseEvent;

namespace tessarine {

class ZvEdit;
class ZvLabel;

class VEY_EXPORT AbstractNumberEdit : public QWidget {
    Q_OBJECT
public:
    AbstractNumberEdit(const QString& units, bool unitsOnLeft, QWidget* parent = nullptr);

    void setFixedSizes(const QMap<FontSize, QSize>& sizes);
    void updateSizes();

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;
    QString text() const;
    // The inner field; it holds the focus for this widget.
    ZvEdit* lineEdit() const;

    QSize sizeHint() const override;

protected:
    // Called at a left press on an editable field, at every move beyond the start-drag distance
    // (distance in pixels upward from the press point, ratio 0.1 with Shift, 10 with Alt, else
    // 1) and at the release.
    virtual void onDragStart();
    virtual void onDragEnd();
    virtual void onDragUpdate(int distance, double ratio, bool roundToStep);

    int getDistanceFromContent(QMouseEvent* event);
    double getChangeRatio(QMouseEvent* event) const;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    ZvEdit* lineEdit_;
    ZvLabel* unitsLabel_ = nullptr;
    QHBoxLayout* layout_;
    QMap<FontSize, QSize> fixedSizes_;
    bool dragging_ = false;
    QPoint pressPosition_;
};

} // namespace tessarine
