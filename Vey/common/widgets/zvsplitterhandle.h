#pragma once
// The handle of ZvSplitter: a grip drawn in three states (normal, hovered, pressed), and
// reports of drags that run more than 50 pixels past the handle.
#include "common/vey_export.h"

#include <QtWidgets/QSplitterHandle>

namespace tessarine {

class VEY_EXPORT ZvSplitterHandle : public QSplitterHandle {
    Q_OBJECT
public:
    ZvSplitterHandle(Qt::Orientation orientation, QSplitter* parent);

    bool isPressed() const;
    bool isHovered() const;

Q_SIGNALS:
    void mousePrecedesHandle(int distance);
    void mouseTrailsHandle(int distance);
    void dragStarted();
    void dragEnded();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool pressed_ = false;
    bool hovered_ = false;
};

} // namespace tessarine
