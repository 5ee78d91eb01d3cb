/*
 * Holds four network settings in fields and mirrors them into a QML dialog that may not exist yet.
 * A setter stores its value, signals a change and pushes all the fields; with no dialog the push
 * does nothing, and onDialogCreated later delivers what has gathered. The other way, the dialog's
 * change signals reach slots that copy one property into its field and signal on, without pushing
 * back.
 */
#include "common/shell/networkconfigurationdialog.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"

#include <QtCore/QDebug>
#include <QtCore/QVariant>

namespace tessarine {

namespace {

const char* const kDialogUrl = "qrc:/NetworkDiscovery/qml/DiscoveryConfigurationDialog.qml";

// setProperty also returns false when the object declares no such property, the value then being
// attached as a dynamic one, so the warning shows that a name here and in the QML have parted.
void writeProperty(QObject* dialog, const char* name, const QVariant& value) {
    if (!dialog->setProperty(name, value))
        qWarning().noquote()
            << QStringLiteral("Unable to set '%1' property value to").arg(QLatin1String(name))
            << value.toString();
}

} // namespace

NetworkConfigurationDialog::NetworkConfigurationDialog(QObject* parent)
    : QmlDialogWrapper(QUrl(QLatin1String(kDialogUrl)), parent) {
    connect(this, &QmlDialogWrapper::dialogCreated, this,
            &NetworkConfigurationDialog::onDialogCreated);
}

bool NetworkConfigurationDialog::isServerEnabled() const { return isServerEnabled_; }

int NetworkConfigurationDialog::clientDiscoveryPort() const { return clientDiscoveryPort_; }

int NetworkConfigurationDialog::serverDiscoveryPort() const { return serverDiscoveryPort_; }

int NetworkConfigurationDialog::heartbeatInterval() const { return heartbeatInterval_; }

void NetworkConfigurationDialog::setIsServerEnabled(bool enabled) {
    if (isServerEnabled_ != enabled) {
        // Stored before the signal and the push, so both carry the new value. The dialog's own
        // change signal then comes back through onIsServerEnabledChanged, so listeners may hear of
        // one change twice.
        isServerEnabled_ = enabled;
        Q_EMIT isServerEnabledChanged();
    }
    synchronizeTo(activeDialog());
}

void NetworkConfigurationDialog::setClientDiscoveryPort(int port) {
    if (clientDiscoveryPort_ != port) {
        clientDiscoveryPort_ = port;
        Q_EMIT clientDiscoveryPortChanged();
    }
    synchronizeTo(activeDialog());
}

void NetworkConfigurationDialog::setServerDiscoveryPort(int port) {
    if (serverDiscoveryPort_ != port) {
        serverDiscoveryPort_ = port;
        Q_EMIT serverDiscoveryPortChanged();
    }
    synchronizeTo(activeDialog());
}

void NetworkConfigurationDialog::setHeartbeatInterval(int seconds) {
    if (heartbeatInterval_ != seconds) {
        heartbeatInterval_ = seconds;
        Q_EMIT heartbeatIntervalChanged();
    }
    synchronizeTo(activeDialog());
}

void NetworkConfigurationDialog::synchronizeTo(QObject* dialog) const {
    if (!dialog)
        return;
    writeProperty(dialog, "isServerEnabled", isServerEnabled_);
    writeProperty(dialog, "clientDiscoveryPort", clientDiscoveryPort_);
    writeProperty(dialog, "serverDiscoveryPort", serverDiscoveryPort_);
    // The dialog's name for this value differs from the wrapper's heartbeatInterval;
    // onHeartbeatIntervalChanged must read the same name back.
    writeProperty(dialog, "serverHeartbeatIntervalSeconds", heartbeatInterval_);
}

void NetworkConfigurationDialog::onDialogCreated() {
    QObject* dialog = activeDialog();
    if (!dialog)
        return;
    // These signals are declared in QML, so there is no C++ member to point to and connect needs
    // the string form; a misspelt name fails only at run time.
    connect(dialog, SIGNAL(isServerEnabledChanged()), this, SLOT(onIsServerEnabledChanged()));
    connect(dialog, SIGNAL(clientDiscoveryPortChanged()), this,
            SLOT(onClientDiscoveryPortChanged()));
    connect(dialog, SIGNAL(serverDiscoveryPortChanged()), this,
            SLOT(onServerDiscoveryPortChanged()));
    connect(dialog, SIGNAL(serverHeartbeatIntervalSecondsChanged()), this,
            SLOT(onHeartbeatIntervalChanged()));

    // The port limits come from the type description and are written ahead of the values, so the
    // dialog has its range when the ports arrive. Without them it keeps its own limits.
    const TypeInfo* type = TypeInfo::get("Discovery");
    const PropertyInfo* port = type ? type->findProperty("portNumber") : nullptr;
    if (port) {
        writeProperty(dialog, "minPortValue", port->min.as<qint64>());
        writeProperty(dialog, "maxPortValue", port->max.as<qint64>());
    } else {
        qWarning() << "The type Discovery has no portNumber: the port range is not set";
    }
    synchronizeTo(dialog);
}

void NetworkConfigurationDialog::onIsServerEnabledChanged() {
    // Null when the slot is called directly instead of by a signal; the field then stays as it is.
    if (QObject* dialog = sender()) {
        isServerEnabled_ = dialog->property("isServerEnabled").toBool();
        Q_EMIT isServerEnabledChanged();
    }
}

void NetworkConfigurationDialog::onClientDiscoveryPortChanged() {
    if (QObject* dialog = sender()) {
        clientDiscoveryPort_ = dialog->property("clientDiscoveryPort").toInt();
        Q_EMIT clientDiscoveryPortChanged();
    }
}

void NetworkConfigurationDialog::onServerDiscoveryPortChanged() {
    if (QObject* dialog = sender()) {
        serverDiscoveryPort_ = dialog->property("serverDiscoveryPort").toInt();
        Q_EMIT serverDiscoveryPortChanged();
    }
}

void NetworkConfigurationDialog::onHeartbeatIntervalChanged() {
    if (QObject* dialog = sender()) {
        heartbeatInterval_ = dialog->property("serverHeartbeatIntervalSeconds").toInt();
        Q_EMIT heartbeatIntervalChanged();
    }
}

} // namespace tessarine

#include "moc_networkconfigurationdialog.cpp"
