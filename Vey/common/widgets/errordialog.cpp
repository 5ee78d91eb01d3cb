/*
 * Builds a modal dialog from the parts of its base class: a mark and a message go into the content
 * row, the accept button becomes the only visible choice, and the cancel button is hidden.
 */
#include "common/widgets/errordialog.h"

#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvframe.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

ErrorDialog::ErrorDialog(QWidget* parent)
    : ZvDialog(false, parent), errorRow_(new ZvFrame), errorLabel_(new ZvLabel(QString())) {
    setModal(true);
    auto* mark = new IconButton(QStringLiteral(":/icons/error-18.svg"), nullptr);
    // Disabled, the mark cannot be clicked or focused and is drawn in the disabled colour set
    // next.
    mark->setEnabled(false);
    mark->setDisabledColor(QColor(0xF64747));
    auto* rowLayout = new QHBoxLayout(errorRow_);
    rowLayout->addWidget(mark);
    rowLayout->addWidget(errorLabel_);
    contentRow()->addWidget(errorRow_);
    contentRow()->addSpacerItem(
        new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::MinimumExpanding));
    acceptButton()->setFocus(Qt::OtherFocusReason);
    setPropertyAndRepolish(acceptButton(), "class", QStringLiteral("grey"));
    // The result 99 differs from QDialog's Accepted (1) and Rejected (0), so a caller must compare
    // with kAcknowledged.
    connect(acceptButton(), &QPushButton::clicked, this, [this] { done(kAcknowledged); });
    cancelButton()->hide();
}

void ErrorDialog::setErrorText(const QString& text) { errorLabel_->setText(text); }

void ErrorDialog::setConfirmButtonText(const QString& text) const { acceptButton()->setText(text); }

} // namespace tessarine
