/*
 * Keeps the byte counts of a transfer and derives its speed and remaining time from them. A new
 * count passed to setTransferredBytes may add a timed sample to speedSamples_, a sliding window of
 * the latest ten; once it is full, updateEstimates takes the median speed over the window and from
 * it the remaining seconds. A new total also refreshes the estimates, using the samples already
 * held. The setters announce a value only when it differs from the stored one.
 */
#include "common/files/transferoperation.h"

#include "common/filesystem/filesystem.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

namespace tessarine {

namespace {
// Ten samples span nine intervals, so the earliest estimate comes at least 9 * 501 = 4509 ms after
// the first sample.
constexpr qsizetype kSpeedSampleCount = 10;
constexpr qint64 kSpeedSampleSpacingMs = 501;
// The top of the unsigned short that holds the estimate; converting a larger double to it would be
// undefined.
constexpr double kLongestEtaSeconds = 65535.0;

qint64 monotonicMilliseconds() {
    // The steady clock does not jump when the system time is set, so the differences between
    // samples stay usable.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

TransferOperation::TransferOperation(FileSystemTarget from, FileSystemTarget to,
                                     TransferType transferType, QObject* parent)
    : RunnableOperation(parent), from_(std::move(from)), to_(std::move(to)),
      transferType_(transferType), clock_(&monotonicMilliseconds) {
    speedSamples_.reserve(kSpeedSampleCount);
}

FileSystemTarget TransferOperation::from() const { return from_; }

FileSystemTarget TransferOperation::to() const { return to_; }

TransferOperation::TransferType TransferOperation::transferType() const { return transferType_; }

QList<FileSystemTarget> TransferOperation::targets() const { return {from_, to_}; }

QWeakPointer<TransferOperation> TransferOperation::parentOperation() const {
    return parentOperation_;
}

void TransferOperation::setParentOperation(QWeakPointer<TransferOperation> parent) {
    // Held weakly, so a child transfer does not keep its parent alive; a caller has to take a
    // strong pointer and check it before use.
    parentOperation_ = std::move(parent);
}

size_t TransferOperation::transferredBytes() const { return transferredBytes_; }

size_t TransferOperation::totalSizeBytes() const { return totalSizeBytes_; }

void TransferOperation::setTransferredBytes(size_t bytes) {
    if (bytes == transferredBytes_)
        return;
    const qint64 now = clock_();
    transferredBytes_ = bytes;
    Q_EMIT transferredBytesChanged(bytes);
    if (speedSamples_.isEmpty()) {
        speedSamples_.append({now, bytes});
        return;
    }
    // Reports closer together than the sample spacing only refresh the newest sample.
    if (now - speedSamples_.last().msecs < kSpeedSampleSpacingMs) {
        // Only the bytes move on while the sample keeps its time. If the time moved too, reports
        // arriving every 100 ms would keep pushing it ahead and a second sample would never come.
        speedSamples_.last().bytes = bytes;
        return;
    }
    while (speedSamples_.size() >= kSpeedSampleCount)
        speedSamples_.removeFirst();
    speedSamples_.append({now, bytes});
    if (speedSamples_.size() == kSpeedSampleCount)
        updateEstimates();
}

void TransferOperation::setTotalSizeBytes(size_t bytes) {
    if (bytes == totalSizeBytes_)
        return;
    totalSizeBytes_ = bytes;
    Q_EMIT totalSizeBytesChanged(bytes);
    updateEstimates();
}

double TransferOperation::transferSpeed() const { return transferSpeed_; }

unsigned short TransferOperation::etaSeconds() const { return etaSeconds_; }

void TransferOperation::setTransferSpeed(double bytesPerSecond) {
    if (bytesPerSecond == transferSpeed_)
        return;
    transferSpeed_ = bytesPerSecond;
    Q_EMIT transferSpeedChanged(bytesPerSecond);
}

void TransferOperation::setEtaSeconds(unsigned short seconds) {
    if (seconds == etaSeconds_)
        return;
    etaSeconds_ = seconds;
    Q_EMIT etaSecondsChanged(seconds);
}

double TransferOperation::calculateMedianSpeed() const {
    if (speedSamples_.size() < kSpeedSampleCount)
        return 0.0;
    std::array<double, kSpeedSampleCount - 1> speeds{};
    for (qsizetype i = 0; i + 1 < kSpeedSampleCount; ++i) {
        const qint64 interval = speedSamples_[i + 1].msecs - speedSamples_[i].msecs;
        // Bytes per millisecond times 1000: 3,000,000 bytes in 600 ms give 5,000,000 bytes per
        // second.
        if (interval >= 1)
            speeds[i] = static_cast<double>(speedSamples_[i + 1].bytes - speedSamples_[i].bytes) /
                        static_cast<double>(interval) * 1000.0;
        else
            speeds[i] = i < 2 ? 0.0 : speeds[i - 1];
    }
    std::sort(speeds.begin(), speeds.end());
    // Index 4 of the nine sorted speeds. The median hides a single slow stretch: eight intervals
    // at 1,000,000 and one at 10,000 still give 1,000,000.
    return speeds[speeds.size() / 2];
}

double TransferOperation::calculateEtaSeconds(double speed) const {
    // Nothing is known while the total is below the count (a total of 0 still unknown).
    if (totalSizeBytes_ < transferredBytes_)
        return 0.0;
    // With 10,000,000 bytes in total, 4,000,000 done and a speed of 1,600,000 this is 3.75, which
    // updateEstimates stores as 3. Speed 0 gives infinity, or NaN when no bytes remain, and both
    // become 0 below.
    const double seconds = static_cast<double>(totalSizeBytes_ - transferredBytes_) / speed;
    if (std::isnan(seconds) || std::isinf(seconds))
        return 0.0;
    // A long transfer shows the longest time that fits, not 0.
    return std::min(seconds, kLongestEtaSeconds);
}

void TransferOperation::updateEstimates() {
    if (speedSamples_.size() < kSpeedSampleCount)
        return;
    const double speed = calculateMedianSpeed();
    setTransferSpeed(speed);
    const double eta = calculateEtaSeconds(speed);
    setEtaSeconds(static_cast<unsigned short>(std::isnan(eta) ? 0.0 : std::trunc(eta)));
}

void TransferOperation::printTransfer(QDebug& debug) const {
    debug << ", type: " << transferType_ << ", from: " << from_.fileSystem << " -> "
          << from_.fullPath << ", to: " << to_.fileSystem << " -> " << to_.fullPath;
}

void TransferOperation::setClock(Clock clock) {
    // Calling an empty function would throw, so an empty one selects the steady clock instead.
    // Samples already taken keep the times of the former clock, so a clock has to be set before
    // the first count is reported.
    clock_ = clock ? std::move(clock) : Clock(&monotonicMilliseconds);
}

} // namespace tessarine

#include "moc_transferoperation.cpp"
