/*
 * Shows the operations model in a table inside a non-modal dialog, which creates the model and
 * owns it for its whole life.
 */
#include "common/devtools/filetransferdialog.h"

#include "common/files/operationsmodel.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

FileTransferDialog::FileTransferDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FileTransferDialog"));
    setModal(false);
    resize(786, 335);
    setWindowTitle(QStringLiteral("File transfers"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    auto* group = new QGroupBox(QStringLiteral("Operations"), this);
    group->setObjectName(QStringLiteral("groupBox"));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    table_ = new QTableView(group);
    table_->setObjectName(QStringLiteral("tableView"));
    groupLayout->addWidget(table_);
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    buttons->setObjectName(QStringLiteral("buttonBox"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // Close has the reject role, so the button arrives here; reject hides the dialog without
    // deleting it.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Without a parent, Qt will not delete the model; the destructor has to.
    model_ = new OperationsModel(nullptr);
    table_->setModel(model_);
}

FileTransferDialog::~FileTransferDialog() {
    // The table goes first, so that it never shows a deleted model.
    table_->setModel(nullptr);
    // The table is a child widget and outlives this body, as the base destructors delete it later.
    // Callers of model() must not keep the pointer beyond the dialog.
    delete model_;
}

OperationsModel* FileTransferDialog::model() const { return model_; }

} // namespace tessarine
