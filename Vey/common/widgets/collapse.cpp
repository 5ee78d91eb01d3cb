/*
 * Builds sections from two rows, title and content, and switches between expanded and collapsed by
 * showing, hiding or resizing them. The plain section creates its rows in its own constructor; the
 * oriented variants start from the protected constructor and register their rows through the
 * setters. collapse() and expand() go through the virtual setExpanded(), so each variant applies
 * its own rule, then emits changed().
 */
#include "common/widgets/collapse.h"

#include "common/widgets/fixediconbuttons.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

QWidget* collapseRow(QWidget* parent, QLayout* layout, QSizePolicy::Policy horizontal,
                     QSizePolicy::Policy vertical) {
    // The parent may be null, as for the plain section; adding the row to a layout installed on
    // the section then gives it its parent.
    auto* row = new QWidget(parent);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSizePolicy(horizontal, vertical);
    layout->setContentsMargins(0, 0, 0, 0);
    row->setLayout(layout);
    return row;
}

} // namespace

Collapse::Collapse(QWidget* parent)
    : QFrame(parent), titleLayout_(new QHBoxLayout), contentLayout_(new QVBoxLayout) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    titleWidget_ = collapseRow(nullptr, titleLayout_, QSizePolicy::Preferred, QSizePolicy::Preferred);
    contentWidget_ =
        collapseRow(nullptr, contentLayout_, QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* layout = new QVBoxLayout;
    layout->addWidget(titleWidget_);
    layout->addWidget(contentWidget_);
    setLayout(layout);
    // An explicit hide makes isExpanded() start out false, even before the section is first shown.
    contentWidget_->hide();
}

// Leaves the layout and row pointers null. A derived constructor must set them before
// setExpanded() runs, because the oriented overrides use them without a test.
Collapse::Collapse(bool, QWidget* parent) : QFrame(parent) {}

// Visibility is taken relative to the section, so an expanded section inside a hidden window still
// counts as expanded.
bool Collapse::isExpanded() const { return contentWidget_ && contentWidget_->isVisibleTo(this); }

void Collapse::setExpanded(bool expanded) {
    // A call that changes nothing ends here, so changed() is emitted only on a real switch.
    if (!contentWidget_ || expanded == contentWidget_->isVisibleTo(this))
        return;
    contentWidget_->setVisible(expanded);
    if (collapseButton_ && collapseButton_->isChecked() != expanded) {
        // The button is brought into line silently; otherwise its toggle would reach its listeners
        // as if the user had pressed it. The earlier blocking state is put back afterwards.
        const bool blocked = collapseButton_->blockSignals(true);
        collapseButton_->toggle();
        collapseButton_->blockSignals(blocked);
    }
    update();
    emit changed();
}

void Collapse::collapse() { setExpanded(false); }

void Collapse::expand() { setExpanded(true); }

void Collapse::setCollapseButton(CollapseButton* button) { collapseButton_ = button; }

CollapseButton* Collapse::collapseButton() const { return collapseButton_; }

void Collapse::setCollapsedSize(int size) { collapsedSize_ = size; }

int Collapse::collapsedSize() const { return collapsedSize_; }

QHBoxLayout* Collapse::titleLayout() const { return titleLayout_; }

QVBoxLayout* Collapse::contentLayout() const { return contentLayout_; }

QWidget* Collapse::titleWidget() const { return titleWidget_; }

QWidget* Collapse::contentWidget() const { return contentWidget_; }

void Collapse::setTitleLayout(QHBoxLayout* layout) { titleLayout_ = layout; }

void Collapse::setContentLayout(QVBoxLayout* layout) { contentLayout_ = layout; }

void Collapse::setTitleWidget(QWidget* widget) { titleWidget_ = widget; }

void Collapse::setContentWidget(QWidget* widget) { contentWidget_ = widget; }

HorizontalCollapse::HorizontalCollapse(bool titleFirst, QWidget* parent) : Collapse(true, parent) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);
    setContentLayout(new QVBoxLayout);
    setContentWidget(
        collapseRow(this, contentLayout(), QSizePolicy::Preferred, QSizePolicy::Preferred));
    setTitleLayout(new QHBoxLayout);
    setTitleWidget(collapseRow(this, titleLayout(), QSizePolicy::Maximum, QSizePolicy::Preferred));
    if (titleFirst) {
        layout->addWidget(titleWidget());
        layout->addWidget(contentWidget());
    } else {
        layout->addWidget(contentWidget());
        layout->addWidget(titleWidget());
    }
    contentWidget()->show();
    // The title strip stands in for the content, so just one of the two is shown at a time.
    titleWidget()->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    update();
    emit changed();
}

void HorizontalCollapse::setExpanded(bool expanded) {
    contentWidget()->setVisible(expanded);
    titleWidget()->setVisible(!expanded);
    // Hidden content does not count in the layout, so Maximum caps the collapsed section at the
    // width its title strip asks for.
    setSizePolicy(expanded ? QSizePolicy::Preferred : QSizePolicy::Maximum, QSizePolicy::Preferred);
    update();
    emit changed();
}

VerticalCollapse::VerticalCollapse(bool, QWidget* parent) : Collapse(true, parent) {
    auto* layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setLayout(layout);
    setContentLayout(new QVBoxLayout);
    setContentWidget(
        collapseRow(this, contentLayout(), QSizePolicy::Preferred, QSizePolicy::Preferred));
    setTitleLayout(new QHBoxLayout);
    setTitleWidget(collapseRow(this, titleLayout(), QSizePolicy::Preferred, QSizePolicy::Maximum));
    layout->addWidget(titleWidget());
    layout->addWidget(contentWidget());
    contentWidget()->show();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    update();
    emit changed();
}

// Content visibility cannot answer this here. With a collapsed size of 30, setExpanded(false)
// emits minimize() and leaves the content visible, yet the section counts as collapsed.
bool VerticalCollapse::isExpanded() const { return expanded_; }

void VerticalCollapse::setExpanded(bool expanded) {
    expanded_ = expanded;
    if (expanded) {
        contentWidget()->show();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // Pairs with minimize() below: a section with no collapsed size was never shrunk through
        // the splitter, so it has nothing to ask back.
        if (collapsedSize() != 0)
            emit split();
    } else {
        // With a collapsed size the splitter shrinks the section, so the content stays.
        if (collapsedSize() != 0)
            emit minimize();
        else
            contentWidget()->hide();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    }
    update();
    emit changed();
}

} // namespace tessarine
