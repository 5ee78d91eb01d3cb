#pragma once
// The transfer of one file (or, on the local disk, of a whole folder) between the two devices
// its file systems open: the source's input and the destination's output.
#include "common/files/transferoperation.h"

class QIODevice;

namespace tessarine {

class VEY_EXPORT FileTransferOperation : public TransferOperation {
    Q_OBJECT
    Q_PROPERTY(QSharedPointer<QIODevice> input READ input WRITE setInput NOTIFY inputChanged)
    Q_PROPERTY(QSharedPointer<QIODevice> output READ output WRITE setOutput NOTIFY outputChanged)
    Q_MOC_INCLUDE(<QtCore / QIODevice>)
public:
    FileTransferOperation(FileSystemTarget from, FileSystemTarget to,
                          TransferOperation::TransferType transferType, QObject* parent = nullptr);
    ~FileTransferOperation() override;

    // "<class, type: ..., from: FS -> "path", to: FS -> "path", state: ..., errors: N>".
    void print(QDebug& debug) const override;
    bool accept(OperationVisitor* visitor) override;

    QSharedPointer<QIODevice> input() const;
    QSharedPointer<QIODevice> output() const;
    void setInput(QSharedPointer<QIODevice> device);
    void setOutput(QSharedPointer<QIODevice> device);

    // A file system whose client reads or writes the devices on another thread holds them for
    // as long as its request runs: an abort meanwhile closes and drops them only on release.
    void holdDevices();
    void releaseDevices();
    bool devicesHeld() const;

public Q_SLOTS:
    // Records "<b>File transfer aborted</b> at N% of SIZE", aborts, and closes the devices
    // (once released when held).
    void abort() override;

Q_SIGNALS:
    void inputChanged();
    void outputChanged();

private:
    void closeDevices();

    QSharedPointer<QIODevice> input_;
    QSharedPointer<QIODevice> output_;
    bool devicesHeld_ = false;
    bool closeOnRelease_ = false;
};

} // namespace tessarine
