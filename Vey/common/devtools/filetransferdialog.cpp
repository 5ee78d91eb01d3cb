#include "common/devtools/filetransferdialog.h"

#include "common/files/operationsmodel.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

struct FileTransferDialog::Form {
    QVBoxLayout* verticalLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QVBoxLayout* verticalLayout2 = nullptr;
    QTableView* tableView = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void build(QDialog* dialog) {
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("FileTransferDialog"));
        dialog->resize(786, 335);
        dialog->setWindowTitle(QStringLiteral("File transfers"));
        verticalLayout = new QVBoxLayout(dialog);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        groupBox = new QGroupBox(QStringLiteral("Operations"), dialog);
        groupBox->setObjectName(QStringLiteral("groupBox"));
        verticalLayout2 = new QVBoxLayout(groupBox);
        verticalLayout2->setObjectName(QStringLiteral("verticalLayout_2"));
        tableView = new QTableView(groupBox);
        tableView->setObjectName(QStringLiteral("tableView"));
        verticalLayout2->addWidget(tableView);
        verticalLayout->addWidget(groupBox);
        buttonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, dialog);
        buttonBox->setObjectName(QStringLiteral("buttonBox"));
        verticalLayout->addWidget(buttonBox);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
};

FileTransferDialog::FileTransferDialog(QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Form>()) {
    setModal(false);
    form_->build(this);
    model_ = new OperationsModel(nullptr);
    form_->tableView->setModel(model_);
}

FileTransferDialog::~FileTransferDialog() {
    // The table goes first, so that it never shows a deleted model.
    form_->tableView->setModel(nullptr);
    delete model_;
}

OperationsModel* FileTransferDialog::model() const { return model_; }

} // namespace tessarine
