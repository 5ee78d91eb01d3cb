#pragma once
// Reports an error with a red mark: one grey button, focused, that ends the dialog with 99.
#include "common/widgets/zvdialog.h"

namespace tessarine {

class ZvFrame;

class VEY_EXPORT ErrorDialog : public ZvDialog {
    Q_OBJECT
public:
    // The result of an acknowledged dialog.
    static constexpr int kAcknowledged = 99;

    explicit ErrorDialog(QWidget* parent = nullptr);

    void setErrorText(const QString& text);
    void setConfirmButtonText(const QString& text) const;

private:
    ZvFrame* errorRow_;
    ZvLabel* errorLabel_;
};

} // namespace tessarine
