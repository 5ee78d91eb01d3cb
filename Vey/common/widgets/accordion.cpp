#include "common/widgets/accordion.h"

#include "common/widgets/collapse.h"

#include <QtCore/QDebug>
#include <QtGui/QDrag>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QBoxLayout>

namespace tessarine {

Accordion::Accordion(QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::TopToBottom)) {
    setLayout(layout_);
}

Accordion::~Accordion() { clear(); }

void Accordion::addCollapse(Collapse* section) {
    section->setParent(this);
    layout_->addWidget(section);
    sections_.append(section);
    connect(section, &QObject::destroyed, this,
            [this, section] { sections_.removeAll(section); });
}

void Accordion::remove(Collapse* section) { sections_.removeAll(section); }

void Accordion::clear() {
    // The sections are disconnected first, so that none of them edits the list while it is
    // being walked.
    for (Collapse* section : std::as_const(sections_)) {
        disconnect(section, nullptr, this, nullptr);
        delete section;
    }
    sections_.clear();
}

const QList<Collapse*>& Accordion::collapses() const { return sections_; }

int Accordion::getCollapseAtPoint(const QPoint& point) const {
    for (int i = 0; i < sections_.size(); ++i)
        if (sections_.at(i)->geometry().contains(point))
            return i;
    return -1;
}

void Accordion::setSpacing(int spacing) { layout_->setSpacing(spacing); }

void Accordion::setAllowReorder(bool allow) {
    allowReorder_ = allow;
    setAcceptDrops(allow);
}

int Accordion::pressedIndex() const { return pressedIndex_; }

void Accordion::mousePressEvent(QMouseEvent* event) {
    pressedIndex_ = -1;
    if (event->button() == Qt::LeftButton)
        pressedIndex_ = getCollapseAtPoint(event->position().toPoint());
}

bool Accordion::isOwnSectionDrag(const QDropEvent* event) const {
    const QObject* source = event->source();
    return allowReorder_ && source && source->parent() == this;
}

void Accordion::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted over any place, the pressed section included: a drag begins over the section it
    // carries, and a widget that turns the enter down hears nothing more of that drag.
    if (isOwnSectionDrag(event))
        event->acceptProposedAction();
}

void Accordion::dragMoveEvent(QDragMoveEvent* event) {
    if (!isOwnSectionDrag(event))
        return;
    // Dropping a section on itself moves nothing.
    if (getCollapseAtPoint(event->position().toPoint()) != pressedIndex_)
        event->acceptProposedAction();
    else
        event->ignore(QRect());
}

void Accordion::dropEvent(QDropEvent* event) {
    const QPoint dropPoint = mapToGlobal(event->position().toPoint());
    int target = -1;
    for (int i = 0; i < sections_.size(); ++i)
        if (mapToGlobal(sections_.at(i)->pos()).y() < dropPoint.y())
            target = i;
    if (sections_.isEmpty() || target == -1)
        return;
    const int from = sections_.indexOf(qobject_cast<Collapse*>(event->source()));
    if (from >= 0)
        onReorder(from, target);
}

void Accordion::onReorder(int from, int to) {
    QLayoutItem* item = layout_->takeAt(from);
    if (!item) {
        // Nothing is moved, so that the list keeps matching the layout.
        qDebug() << "Missing item?";
        return;
    }
    layout_->insertItem(to, item);
    sections_.move(from, to);
}

} // namespace tessarine
