/*
 * Keeps a table's text size in step with the session configuration and works out cell rectangles
 * from the header sections. After construction, optionChanged leads through onStyleChange to the
 * virtual setTextSize, which sets a style property on the view and its horizontal header. Without
 * a session configuration, only direct calls change the size.
 */
#include "common/widgets/zvtableview.h"

#include "common/config/configuration.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvscrollbar.h"

#include <QtWidgets/QHeaderView>

namespace tessarine {

ZvTableView::ZvTableView(QWidget* parent) : QTableView(parent) {
    // Reaches this class's setTextSize while constructing; subclasses' overrides get the later
    // calls.
    ZvTableView::setTextSize(configuredFontSize());
    if (Configuration* configuration = sessionConfiguration())
        connect(configuration, &Configuration::optionChanged, this, &ZvTableView::onStyleChange);
    horizontalBar_ = new ZvScrollBar(this);
    verticalBar_ = new ZvScrollBar(this);
    setHorizontalScrollBar(horizontalBar_);
    setVerticalScrollBar(verticalBar_);
}

// The constructor calls this before the scroll bars exist, so it must not use horizontalBar_ or
// verticalBar_. A size without a name is stored but leaves the styling as it was.
void ZvTableView::setTextSize(const FontSize& size) {
    textSize_ = size;
    const QString name = fontSizeName(size);
    if (name.isEmpty())
        return;
    setPropertyAndRepolish(this, "fontsize", name);
    setPropertyAndRepolish(horizontalHeader(), "fontsize", name);
}

FontSize ZvTableView::textSize() const { return textSize_; }

void ZvTableView::onStyleChange(ConfigurationOption opt, const QVariant& value) {
    if (opt == TEXT_SIZE)
        setTextSize(fontSizeFromVariant(value));
}

void ZvTableView::updateRowHeight(int height) {
    QHeaderView* rows = verticalHeader();
    // Sets existing rows only; the header's default size for later rows stays unchanged.
    for (int i = 0; i < rows->count(); ++i)
        rows->resizeSection(i, height);
}

QRect ZvTableView::getIndexRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model())
        return {};
    const QHeaderView* columns = horizontalHeader();
    const QHeaderView* rows = verticalHeader();
    int visual = columns->count();
    for (int v = 0; v < columns->count(); ++v) {
        if (columns->logicalIndex(v) == index.column()) {
            visual = v;
            break;
        }
    }
    int x = 0;
    // Widths are added in the order shown, so a moved column counts where it now stands.
    for (int v = 0; v < visual; ++v)
        x += columns->sectionSize(columns->logicalIndex(v));
    int y = 0;
    for (int row = 0; row < index.row(); ++row)
        y += rows->sectionSize(row);
    const int width = columns->sectionSize(columns->logicalIndex(visual));
    const int height = rows->sectionSize(index.row());
    // Subtracting the scroll offsets gives viewport coordinates: y = 100 with an offset of 60
    // becomes 40.
    return QRect(x - horizontalOffset(), y - verticalOffset(), width, height);
}

} // namespace tessarine
