/*
 * Keeps the two devices of a transfer and decides when they are closed. The setters swap a device
 * and announce the change; abort() records an error, aborts through the base class and then closes
 * both devices. While a client holds the devices, abort() only notes that closing is due, and
 * releaseDevices() does it later.
 */
#include "common/files/filetransferoperation.h"

#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/files/logfilesoperations.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QIODevice>
#include <QtCore/QLocale>

#include <cmath>

namespace tessarine {

FileTransferOperation::FileTransferOperation(FileSystemTarget from, FileSystemTarget to,
                                             TransferOperation::TransferType transferType,
                                             QObject* parent)
    : TransferOperation(std::move(from), std::move(to), transferType, parent) {}

FileTransferOperation::~FileTransferOperation() = default;

void FileTransferOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<" << metaObject()->className();
    printTransfer(debug);
    debug << ", state: " << state() << ", errors: " << errors().size() << ">";
}

bool FileTransferOperation::accept(OperationVisitor* visitor) {
    // The visitor gets a shared pointer of the concrete type; if the cast yields null, the result
    // is false and no visit takes place.
    QSharedPointer<FileTransferOperation> self =
        sharedFromThis().objectCast<FileTransferOperation>();
    return self && visitor->visit(self);
}

QSharedPointer<QIODevice> FileTransferOperation::input() const { return input_; }

QSharedPointer<QIODevice> FileTransferOperation::output() const { return output_; }

// Setting the device already held emits nothing. A replaced device is not closed here; only this
// reference to it is dropped.
void FileTransferOperation::setInput(QSharedPointer<QIODevice> device) {
    if (device == input_)
        return;
    input_ = std::move(device);
    Q_EMIT inputChanged();
}

void FileTransferOperation::setOutput(QSharedPointer<QIODevice> device) {
    if (device == output_)
        return;
    output_ = std::move(device);
    Q_EMIT outputChanged();
}

void FileTransferOperation::holdDevices() { devicesHeld_ = true; }

// Holds are a flag, not a count: one release ends them, however often holdDevices() was called.
void FileTransferOperation::releaseDevices() {
    if (!devicesHeld_)
        return;
    devicesHeld_ = false;
    if (closeOnRelease_) {
        closeOnRelease_ = false;
        closeDevices();
    }
}

bool FileTransferOperation::devicesHeld() const { return devicesHeld_; }

void FileTransferOperation::abort() {
    // A finished transfer stays as it ended: no error is added to a passed one.
    if (hasFinished())
        return;
    // Progress is a fraction, so 0.426 is shown as 43%.
    const QString message =
        QCoreApplication::translate("FileTransferOperation",
                                    "<b>File transfer aborted</b> at %1% of %2")
            .arg(std::lround(progress() * 100.0))
            .arg(QLocale().formattedDataSize(static_cast<qint64>(totalSizeBytes()), 1,
                                             QLocale::DataSizeIecFormat));
    addError(OperationError{message, 2, QDateTime::currentDateTime()});
    RunnableOperation::abort();
    // The client may still be reading or writing them on its own thread.
    if (devicesHeld_) {
        // Until the release, input() and output() still return the open devices.
        closeOnRelease_ = true;
        return;
    }
    closeDevices();
}

// Each device is closed explicitly because others may share the pointer, and dropping this
// reference alone would leave it open. A second call finds null pointers and emits nothing.
void FileTransferOperation::closeDevices() {
    if (input_) {
        qCDebug(LogFilesOperations) << "Closing input stream from operation" << *this;
        input_->close();
        input_.reset();
        Q_EMIT inputChanged();
    }
    if (output_) {
        qCDebug(LogFilesOperations) << "Closing output stream from operation" << *this;
        output_->close();
        output_.reset();
        Q_EMIT outputChanged();
    }
}

} // namespace tessarine

#include "moc_filetransferoperation.cpp"
