/*
 * Builds a strip from a collapse button, a caption and a stretching spacer, laid out along the
 * given orientation. The constructor creates exactly one of the two labels, and sizeHint depends
 * on that. State passes both ways through the button: a click goes out as expandClicked, and
 * setExpanded brings the owner's state back without signals.
 */
#include "common/widgets/titlewidget.h"

#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/verticallabel.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QMap>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSpacerItem>

namespace tessarine {

namespace {

// The first icon is shown while checked (expanded), the second while unchecked.
CollapseButton* titleCollapseButton(Qt::ArrowType arrow) {
    // Opposite arrows use the same two icons in swapped order. Any other value, such as
    // Qt::NoArrow, gets a button without icons from here.
    switch (arrow) {
    case Qt::UpArrow:
        return new CollapseButton(QStringLiteral(":icons/arrow-down.svg"),
                                  QStringLiteral(":icons/arrow-up.svg"), nullptr);
    case Qt::DownArrow:
        return new CollapseButton(QStringLiteral(":icons/arrow-up.svg"),
                                  QStringLiteral(":icons/arrow-down.svg"), nullptr);
    case Qt::LeftArrow:
        return new CollapseButton(QStringLiteral(":icons/arrows_right.svg"),
                                  QStringLiteral(":icons/arrows_left.svg"), nullptr);
    case Qt::RightArrow:
        return new CollapseButton(QStringLiteral(":icons/arrows_left.svg"),
                                  QStringLiteral(":icons/arrows_right.svg"), nullptr);
    default:
        return new CollapseButton(nullptr);
    }
}

} // namespace

TitleWidget::TitleWidget(const QString& text, Qt::Orientation orientation, Qt::ArrowType arrow,
                         QWidget* parent)
    : ZvFrame(parent) {
    collapseButton_ = titleCollapseButton(arrow);
    collapseButton_->setIconSizes(QMap<FontSize, QSize>{
        {Small, QSize(9, 9)}, {Medium, QSize(12, 12)}, {Large, QSize(18, 18)}, {Huge, QSize(24, 24)}});
    // A checkable button has already toggled when clicked fires, so isChecked gives the state the
    // user asks for, not the previous one.
    connect(collapseButton_, &QPushButton::clicked, this,
            [this] { emit expandClicked(collapseButton_->isChecked()); });
    if (orientation == Qt::Vertical) {
        // The strip keeps its hinted thickness and grows only along its length.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        layout_ = new QVBoxLayout;
        layout_->setContentsMargins(6, 12, 6, 0);
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout_ = new QHBoxLayout;
        layout_->setContentsMargins(12, 0, 12, 0);
    }
    layout_->setSpacing(16);
    if (orientation == Qt::Vertical) {
        layout_->addWidget(collapseButton_, 0, Qt::AlignHCenter);
        verticalLabel_ = new VerticalLabel(text);
        layout_->addWidget(verticalLabel_, 0, Qt::AlignHCenter);
        // The empty spacer takes up the spare height, which keeps the button and caption at the
        // top.
        layout_->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Preferred, QSizePolicy::Expanding));
    } else {
        label_ = new ZvLabel(text);
        layout_->addWidget(label_, 0, Qt::AlignHCenter);
        // Here the spacer sits between the two, pushing the button to the right end.
        layout_->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Preferred));
        layout_->addWidget(collapseButton_);
    }
    // The button, label and layout were created without a parent; this call makes them belong to
    // the strip.
    setLayout(layout_);
}

// Thickness comes from whichever label exists, length from QFrame. label_ is used unchecked, so a
// strip without a vertical label must have the horizontal one.
QSize TitleWidget::sizeHint() const {
    if (verticalLabel_)
        return QSize(verticalLabel_->sizeHint().width(), QFrame::sizeHint().height());
    return QSize(QFrame::sizeHint().width(), label_->sizeHint().height());
}

CollapseButton* TitleWidget::collapseButton() const { return collapseButton_; }

void TitleWidget::setExpanded(bool expanded) {
    // Blocking holds back the button's toggled signal too, for listeners attached through
    // collapseButton(). The earlier blocking state is put back rather than cleared, so a caller's
    // own block survives.
    const bool blocked = collapseButton_->blockSignals(true);
    collapseButton_->setChecked(expanded);
    collapseButton_->blockSignals(blocked);
}

} // namespace tessarine
