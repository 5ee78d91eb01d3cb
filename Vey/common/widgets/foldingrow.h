#pragma once
// Groups of widgets side by side where the row is wide enough for all of them, else one below
// the other: a narrow panel then shows every group whole instead of cutting the row. The row's
// least width is that of its widest group, so that it never holds its panel wider; a group may
// be a folding row itself, which folds in turn.
#include "common/vey_export.h"

#include <QtWidgets/QWidget>

class QBoxLayout;

namespace tessarine {

class VEY_EXPORT FoldingRow : public QWidget {
    Q_OBJECT
public:
    explicit FoldingRow(QWidget* parent = nullptr);

    // Groups go left to right, and top to bottom once folded.
    void addWidget(QWidget* widget, int stretch = 0);
    // Room that only the side-by-side row shares out.
    void addStretch();
    // The gap between two groups side by side, and between two groups one below the other.
    void setSpacing(int sideBySide, int stacked);
    bool isFolded() const { return folded_; }

    QSize minimumSizeHint() const override;

    // The same measures for the box layout of a widget that folds its own row: the least width
    // of its items side by side with the gaps between them, and one below the other; with
    // whole, each item at its size hint rather than its least size (tabs that never shrink).
    static int sideBySideWidth(const QBoxLayout* layout, int spacing, bool whole = false);
    static int stackedWidth(const QBoxLayout* layout, bool whole = false);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setFolded(bool folded);

    QBoxLayout* layout_ = nullptr;
    int sideBySideSpacing_ = 6;
    int stackedSpacing_ = 0;
    bool folded_ = false;
};

} // namespace tessarine
