#pragma once
// A selection model that QML list views can drive: the number of selected ranges, and ranges
// and everything added to what is already selected.
#include "common/vey_export.h"

#include <QtCore/QItemSelectionModel>

namespace tessarine {

class VEY_EXPORT SelectionModel : public QItemSelectionModel {
    Q_OBJECT
    Q_PROPERTY(qsizetype selectionCount READ selectionCount NOTIFY selectionCountChanged)
public:
    // QML makes it without a model and sets the inherited model property afterwards.
    explicit SelectionModel(QAbstractItemModel* model = nullptr, QObject* parent = nullptr);
    ~SelectionModel() override;

    // The number of ranges in the selection, not of selected indexes.
    virtual qsizetype selectionCount() const;
    // Adds the range to what is selected.
    Q_INVOKABLE virtual void selectRange(const QModelIndex& topLeft,
                                         const QModelIndex& bottomRight);
    // Adds the first column of every row under parent; nothing for a model without rows.
    Q_INVOKABLE virtual void selectAll(const QModelIndex& parent = QModelIndex());

Q_SIGNALS:
    void selectionCountChanged();
};

} // namespace tessarine
