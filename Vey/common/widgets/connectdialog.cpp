#include "common/widgets/connectdialog.h"

namespace tessarine {

namespace {

const QUrl kConnectDialogUrl(QStringLiteral("qrc:/QmlModules/ZvCommon/ConnectDialog.qml"));

} // namespace

ConnectDialog::ConnectDialog(QObject* parent) : QmlDialogWrapper(kConnectDialogUrl, parent) {}

} // namespace tessarine

#include "moc_connectdialog.cpp"
