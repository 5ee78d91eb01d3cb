/*
 * A modal dialog whose timer calls updateText() to redraw the dots. STOP closes the dialog, which
 * rejects it, and the rejection is passed on as stop().
 */
#include "common/widgets/reconnectdialog.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QTimer>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

ReconnectDialog::ReconnectDialog(QWidget* parent)
    : ZvDialog(false, parent), textLabel_(new ZvLabel(QString())), dotTimer_(new QTimer(this)) {
    setModal(true);
    setTitle(tr("Connection to the server lost"));
    cancelButton()->setText(tr("STOP"));
    connect(cancelButton(), &QPushButton::clicked, this, &QDialog::close);
    cancelButton()->setDefault(true);
    acceptButton()->hide();
    contentRow()->addWidget(textLabel_);
    connect(this, &QDialog::rejected, this, &ReconnectDialog::stop);
    connect(dotTimer_, &QTimer::timeout, this, &ReconnectDialog::updateText);
}

void ReconnectDialog::displayDialog() {
    // The first text shows four dots; the count then wraps to 0, and the following ticks show 0,
    // 1, 2, 3 and 4 dots.
    dotCount_ = 4;
    dotTimer_->stop();
    updateText();
    show();
}

void ReconnectDialog::updateText() {
    // Starting a running timer restarts it, so a full second follows each text.
    dotTimer_->start(1000);
    textLabel_->setText(tr("Attempting to reconnect to the server") +
                        QString(dotCount_, QLatin1Char('.')) +
                        QString(4 - dotCount_, QLatin1Char(' ')));
    dotCount_ = dotCount_ < 4 ? dotCount_ + 1 : 0;
}

} // namespace tessarine
