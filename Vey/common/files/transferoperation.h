#pragma once
// A copy or move from one endpoint to another, with its byte counts and the estimates shown to
// the operator: the transfer speed and the remaining time.
#include "common/files/runnableoperation.h"

#include <QtCore/QWeakPointer>

#include <functional>

namespace tessarine {

class VEY_EXPORT TransferOperation : public RunnableOperation {
    Q_OBJECT
    Q_PROPERTY(tessarine::FileSystemTarget from READ from CONSTANT)
    Q_PROPERTY(tessarine::FileSystemTarget to READ to CONSTANT)
    Q_PROPERTY(TransferType transferType READ transferType CONSTANT)
    Q_PROPERTY(size_t transferredBytes READ transferredBytes NOTIFY transferredBytesChanged)
    Q_PROPERTY(size_t totalSizeBytes READ totalSizeBytes NOTIFY totalSizeBytesChanged)
    Q_PROPERTY(double transferSpeed READ transferSpeed NOTIFY transferSpeedChanged)
    Q_PROPERTY(unsigned short etaSeconds READ etaSeconds NOTIFY etaSecondsChanged)
public:
    enum TransferType { Copy = 0, Move = 1 };
    Q_ENUM(TransferType)

    // Milliseconds of a monotonic clock; the speed samples take their times from it.
    using Clock = std::function<qint64()>;

    TransferOperation(FileSystemTarget from, FileSystemTarget to, TransferType transferType,
                      QObject* parent = nullptr);

    FileSystemTarget from() const;
    FileSystemTarget to() const;
    TransferType transferType() const;
    QList<FileSystemTarget> targets() const override;

    // The directory transfer that made this one; null for a transfer the operator started.
    QWeakPointer<TransferOperation> parentOperation() const;
    void setParentOperation(QWeakPointer<TransferOperation> parent);

    virtual size_t transferredBytes() const;
    virtual size_t totalSizeBytes() const;
    // Sampled for the estimates, which appear from the tenth sample on (samples at least
    // 501 ms apart).
    virtual void setTransferredBytes(size_t bytes);
    virtual void setTotalSizeBytes(size_t bytes);
    // Bytes per second.
    virtual double transferSpeed() const;
    // At most 65535; 0 while unknown.
    virtual unsigned short etaSeconds() const;

    void setTransferSpeed(double bytesPerSecond);
    void setEtaSeconds(unsigned short seconds);
    double calculateMedianSpeed() const;
    double calculateEtaSeconds(double speed) const;
    void updateEstimates();

    // Tests drive the samples with a clock of their own.
    void setClock(Clock clock);

Q_SIGNALS:
    void transferredBytesChanged(size_t bytes);
    void totalSizeBytesChanged(size_t bytes);
    void etaSecondsChanged(unsigned short seconds);
    void transferSpeedChanged(double bytesPerSecond);

protected:
    // ", type: Copy, from: FS -> "path", to: FS -> "path"" into a stream without spaces.
    void printTransfer(QDebug& debug) const;

private:
    struct SpeedSample {
        qint64 msecs;
        size_t bytes;
    };

    FileSystemTarget from_;
    FileSystemTarget to_;
    TransferType transferType_;
    QWeakPointer<TransferOperation> parentOperation_;
    size_t transferredBytes_ = 0;
    size_t totalSizeBytes_ = 0;
    double transferSpeed_ = 0.0;
    unsigned short etaSeconds_ = 0;
    QList<SpeedSample> speedSamples_;
    Clock clock_;
};

} // namespace tessarine
