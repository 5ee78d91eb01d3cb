/*
 * Logs the creation and deletion of file operations by address, so that the two messages can be
 * paired, and streams an operation through its virtual print().
 */
#include "common/files/baseoperation.h"

#include "common/files/logfilesoperations.h"

namespace tessarine {

namespace {
QString operationAddress(const void* object) {
    // Pads to sixteen hex digits: 0x1a2b reads 0x0000000000001a2b.
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(object), 16, 16, QLatin1Char('0'));
}
} // namespace

BaseOperation::BaseOperation(QObject* parent) : QObject(parent) {
    qCDebug(LogFilesOperations) << "CREATING" << qPrintable(operationAddress(this));
}

BaseOperation::~BaseOperation() {
    qCDebug(LogFilesOperations) << "DELETING" << qPrintable(operationAddress(this));
}

void BaseOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    // metaObject() is virtual, so this names the derived class.
    debug.nospace() << "<" << metaObject()->className()
                    << ", running: " << (isRunning() ? "true" : "false") << ">";
}

QDebug operator<<(QDebug debug, const BaseOperation& operation) {
    operation.print(debug);
    return debug;
}

} // namespace tessarine

#include "moc_baseoperation.cpp"
