#pragma once
// The title strip of a collapsible pane: a caption (rotated for a vertical strip) and a
// collapse button whose arrows point the way the pane folds. The strip mirrors the pane's
// state; its owner turns expandClicked into the change.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

class QBoxLayout;

namespace tessarine {

class CollapseButton;
class VerticalLabel;
class ZvLabel;

class VEY_EXPORT TitleWidget : public ZvFrame {
    Q_OBJECT
public:
    TitleWidget(const QString& text, Qt::Orientation orientation, Qt::ArrowType arrow,
                QWidget* parent = nullptr);

    QSize sizeHint() const override;
    CollapseButton* collapseButton() const;

public Q_SLOTS:
    // Mirrors the state on the button without emitting expandClicked.
    void setExpanded(bool expanded);

Q_SIGNALS:
    void expandClicked(bool expanded);

private:
    QBoxLayout* layout_ = nullptr;
    CollapseButton* collapseButton_ = nullptr;
    VerticalLabel* verticalLabel_ = nullptr;
    ZvLabel* label_ = nullptr;
};

} // namespace tessarine
