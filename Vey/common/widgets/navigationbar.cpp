/*
 * Keeps the tabs in a box layout and in a map by id. A click and setActiveTab() do the same work:
 * they store the id, restyle the tabs through dynamic properties and then emit tabSelected(). On a
 * resize the inner width is compared with what the row needs, and the layout's direction is turned
 * to match.
 */
#include "common/widgets/navigationbar.h"

#include "common/widgets/foldingrow.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/textsize.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>

namespace tessarine {

NavigationBar::NavigationBar(QWidget* parent) : QFrame(parent), layout_(new QHBoxLayout) {
    // Its least width is the stacked tabs' (below), not the row's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    setLayout(layout_);
}

// Reporting the row's width here would stop a parent layout from shrinking the bar far enough to
// fold.
QSize NavigationBar::minimumSizeHint() const {
    // Narrower than its tabs side by side, the bar stacks them rather than cut one.
    const QMargins frame = contentsMargins();
    return {FoldingRow::stackedWidth(layout_, true) + frame.left() + frame.right(),
            QFrame::minimumSizeHint().height()};
}

void NavigationBar::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    const QMargins frame = contentsMargins();
    const bool folded = width() - frame.left() - frame.right() <
                        FoldingRow::sideBySideWidth(layout_, layout_->spacing(), true);
    const QBoxLayout::Direction direction =
        folded ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    // Acts only on a real change, since updateGeometry() makes the parent lay out again and can
    // bring another resize.
    if (layout_->direction() != direction) {
        layout_->setDirection(direction);
        updateGeometry();
    }
}

void NavigationBar::addWidget(QWidget* widget) { layout_->addWidget(widget); }

void NavigationBar::addSpacer() {
    layout_->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void NavigationBar::addTab(int id, NavButton* button) {
    tabs_.insert(id, button);
    layout_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, id] {
        activeTab_ = id;
        updateTabStyles();
        // Emitted last, so that receivers find activeTab() and the tab styles up to date.
        emit tabSelected(id);
    });
    updateTabStyles();
}

void NavigationBar::updateTabStyles() {
    // Relies on ids without gaps: with three tabs the last id is 2. A single tab has id 0 in both
    // tests and ends up as "last".
    const int lastId = static_cast<int>(tabs_.size()) - 1;
    for (auto it = tabs_.cbegin(); it != tabs_.cend(); ++it) {
        // A tab that was outer before more tabs came loses its mark.
        QVariant position;
        if (it.key() == 0)
            position = QStringLiteral("first");
        if (it.key() == lastId)
            position = QStringLiteral("last");
        setPropertyAndRepolish(it.value(), "position", position);
        setPropertyAndRepolish(it.value(), "selected", it.key() == activeTab_);
    }
}

int NavigationBar::activeTab() const { return activeTab_; }

void NavigationBar::setActiveTab(int id) {
    activeTab_ = id;
    updateTabStyles();
    emit tabSelected(id);
}

void NavigationBar::setEnabled(int id) {
    // An id that was not added gives null here and is ignored.
    if (NavButton* tab = tabs_.value(id))
        tab->setEnabled(true);
}

void NavigationBar::setDisabled(int id) {
    if (NavButton* tab = tabs_.value(id))
        tab->setEnabled(false);
}

} // namespace tessarine
