#include "common/widgets/confirmationdialog.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

ConfirmationDialog::ConfirmationDialog(QWidget* parent)
    : ZvDialog(false, parent), contentLabel_(new ZvLabel(QString())) {
    setModal(true);
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    // The question is the caller's own text, rich or plain; names in rich ones come escaped.
    contentLabel_->setTextFormat(Qt::AutoText);
    contentRow()->addWidget(contentLabel_);
    // Keeps the question at the top.
    contentRow()->addSpacerItem(
        new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
    setButtons();
    cancelButton()->setFocus(Qt::OtherFocusReason);
}

void ConfirmationDialog::setText(const QString& text) { contentLabel_->setText(text); }

void ConfirmationDialog::setConfirmButtonText(const QString& text) {
    acceptButton()->setText(text);
}

void ConfirmationDialog::setButtons() {
    // clicked(false) ends the dialog with 0.
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::done);
    acceptButton()->setText(tr("OK"));
    connect(acceptButton(), &QPushButton::clicked, this, &ConfirmationDialog::handleConfirm);
}

void ConfirmationDialog::handleConfirm() {
    emit confirmed();
    done(kConfirmed);
}

} // namespace tessarine
