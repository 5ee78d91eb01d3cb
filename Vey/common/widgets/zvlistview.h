#pragma once
// The toolkit's list view: follows the text size, uses grip scroll bars, reports its row count
// as a property, and starts drags of its own: a press on an item whose model gives text in the
// role Qt::UserRole + 4 arms one dragStarted for the press, sent once the pointer has moved the
// start-drag distance with the left button held.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/fontsize.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPoint>
#include <QtCore/QVariant>
#include <QtWidgets/QListView>

namespace tessarine {

class ZvScrollBar;

class VEY_EXPORT ZvListView : public QListView {
    Q_OBJECT
    Q_PROPERTY(qsizetype rowCount READ rowCount NOTIFY rowCountChanged)
public:
    static constexpr int kDragTextRole = Qt::UserRole + 4;

    explicit ZvListView(QWidget* parent = nullptr);

    void setTextSize(const FontSize& size);
    qsizetype rowCount() const;
    void setModel(QAbstractItemModel* model) override;
    // For lists whose items all have the delegate's one size, laid out row by row.
    QRect getIndexRect(const QModelIndex& index) const;

Q_SIGNALS:
    void dragStarted(QModelIndex& index);
    void rowCountChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private Q_SLOTS:
    void onStyleChange(tessarine::ConfigurationOption opt, const QVariant& value);

private:
    ZvScrollBar* horizontalBar_;
    ZvScrollBar* verticalBar_;
    QPoint pressPosition_;
    QPersistentModelIndex pressedIndex_;
    bool dragArmed_ = false;
};

} // namespace tessarine
