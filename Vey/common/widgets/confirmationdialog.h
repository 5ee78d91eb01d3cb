#pragma once
// Asks the operator to confirm an action. Confirming emits confirmed() and ends the dialog with
// the result 99; the cancel button ends it with 0. The owner sets title and question before
// each show().
#include "common/widgets/zvdialog.h"

namespace tessarine {

class VEY_EXPORT ConfirmationDialog : public ZvDialog {
    Q_OBJECT
public:
    // The result of a confirmed dialog.
    static constexpr int kConfirmed = 99;

    explicit ConfirmationDialog(QWidget* parent = nullptr);

    void setText(const QString& text);
    void setConfirmButtonText(const QString& text);
    void setButtons();
    void handleConfirm();

Q_SIGNALS:
    void confirmed();

private:
    ZvLabel* contentLabel_;
};

} // namespace tessarine
