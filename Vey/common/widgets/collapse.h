#pragma once
// A section with a title row and a content area that can be shown or hidden. The plain
// section starts collapsed and is expanded while its content is visible; the two oriented
// variants are the panes of the collapsible splitter and start expanded.
#include "common/vey_export.h"

#include <QtWidgets/QFrame>

class QHBoxLayout;
class QVBoxLayout;

namespace tessarine {

class CollapseButton;

class VEY_EXPORT Collapse : public QFrame {
    Q_OBJECT
public:
    explicit Collapse(QWidget* parent = nullptr);

    virtual bool isExpanded() const;
    virtual void setExpanded(bool expanded);
    void collapse();
    void expand();

    // Kept checked while expanded; the section does not own it.
    void setCollapseButton(CollapseButton* button);
    CollapseButton* collapseButton() const;
    // The height a collapsing VerticalCollapse asks its splitter for; 0 hides the content.
    void setCollapsedSize(int size);
    int collapsedSize() const;

    QHBoxLayout* titleLayout() const;
    QVBoxLayout* contentLayout() const;
    QWidget* titleWidget() const;
    QWidget* contentWidget() const;
    // These replace the pointer only: nothing is reparented, installed or deleted.
    void setTitleLayout(QHBoxLayout* layout);
    void setContentLayout(QVBoxLayout* layout);
    void setTitleWidget(QWidget* widget);
    void setContentWidget(QWidget* widget);

Q_SIGNALS:
    void changed();
    void split();
    void minimize();

protected:
    // For the oriented variants, which build their own rows.
    Collapse(bool, QWidget* parent);

private:
    QHBoxLayout* titleLayout_ = nullptr;
    QVBoxLayout* contentLayout_ = nullptr;
    QWidget* titleWidget_ = nullptr;
    QWidget* contentWidget_ = nullptr;
    CollapseButton* collapseButton_ = nullptr;
    int collapsedSize_ = 0;
};

// Collapsed, the content gives way to a narrow title strip beside it.
class VEY_EXPORT HorizontalCollapse : public Collapse {
    Q_OBJECT
public:
    explicit HorizontalCollapse(bool titleFirst = true, QWidget* parent = nullptr);

    void setExpanded(bool expanded) override;
};

// Collapsed, the content is hidden under its title row, or, with a collapsed size, the
// splitter is asked to shrink the section.
class VEY_EXPORT VerticalCollapse : public Collapse {
    Q_OBJECT
public:
    // The title is always above the content; the flag only mirrors HorizontalCollapse's.
    explicit VerticalCollapse(bool titleFirst = true, QWidget* parent = nullptr);

    bool isExpanded() const override;
    void setExpanded(bool expanded) override;

private:
    bool expanded_ = true;
};

} // namespace tessarine
