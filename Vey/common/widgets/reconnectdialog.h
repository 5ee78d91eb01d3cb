#pragma once
// Shown while the link to the server is being re-established: "Attempting to reconnect to the
// server" with dots that count up once a second. STOP, the close button and Escape all emit
// stop() once.
#include "common/widgets/zvdialog.h"

class QTimer;

namespace tessarine {

class VEY_EXPORT ReconnectDialog : public ZvDialog {
    Q_OBJECT
public:
    explicit ReconnectDialog(QWidget* parent = nullptr);

    // Starts the dots again at four and shows the dialog.
    void displayDialog();
    // One step of the dots; the text keeps its length at every step.
    void updateText();

Q_SIGNALS:
    void stop();

private:
    ZvLabel* textLabel_;
    QTimer* dotTimer_;
    int dotCount_ = 0;
};

} // namespace tessarine
