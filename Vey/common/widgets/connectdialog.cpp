/*
 * Binds the wrapper to one fixed QML dialog and passes a typed address on to it.
 */
#include "common/widgets/connectdialog.h"

namespace tessarine {

namespace {

const QUrl kConnectDialogUrl(QStringLiteral("qrc:/QmlModules/ZvCommon/ConnectDialog.qml"));

} // namespace

ConnectDialog::ConnectDialog(QObject* parent) : QmlDialogWrapper(kConnectDialogUrl, parent) {}

void ConnectDialog::showTypedAddress(const QString& host) {
    // Without an active dialog the host is dropped, not kept for later.
    if (QObject* dialog = activeDialog())
        QMetaObject::invokeMethod(dialog, "showTypedAddress", Q_ARG(QVariant, host));
}

} // namespace tessarine

#include "moc_connectdialog.cpp"
