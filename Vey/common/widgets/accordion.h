#pragma once
// A vertical stack of collapsible sections that it owns; with reordering allowed, a section
// dragged (by its own drag start, with the section as the source) onto another moves there.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtWidgets/QWidget>

class QBoxLayout;

namespace tessarine {

class Collapse;

class VEY_EXPORT Accordion : public QWidget {
    Q_OBJECT
public:
    explicit Accordion(QWidget* parent = nullptr);
    ~Accordion() override;

    void addCollapse(Collapse* section);
    // Drops the section from the list only; the layout and the section stay as they are.
    void remove(Collapse* section);
    // Deletes every section.
    void clear();
    const QList<Collapse*>& collapses() const;
    int getCollapseAtPoint(const QPoint& point) const;
    void setSpacing(int spacing);
    void setAllowReorder(bool allow);
    int pressedIndex() const;

    virtual void onReorder(int from, int to);

Q_SIGNALS:
    // For the accordion's users; its own operations do not emit it.
    void reordered();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool isOwnSectionDrag(const QDropEvent* event) const;

    QBoxLayout* layout_;
    QList<Collapse*> sections_;
    bool allowReorder_ = false;
    int pressedIndex_ = -1;
};

} // namespace tessarine
