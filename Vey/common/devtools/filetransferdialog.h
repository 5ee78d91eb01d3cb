#pragma once
// The developer's list of every file operation of the process-wide operations queue.
#include "common/vey_export.h"

#include <QtWidgets/QDialog>

class QTableView;

namespace tessarine {

class OperationsModel;

class VEY_EXPORT FileTransferDialog : public QDialog {
    Q_OBJECT
public:
    // The caller shows it.
    explicit FileTransferDialog(QWidget* parent = nullptr);
    ~FileTransferDialog() override;

    OperationsModel* model() const;

private:
    QTableView* table_;
    OperationsModel* model_;
};

} // namespace tessarine
