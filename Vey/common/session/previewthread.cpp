#include "common/session/previewthread.h"

#include "glimvane/core/surface.h"
#include "glimvane/network/preview_client.h"
#include "glimvane/playback/playbackenums.h"

#include <QtCore/QDebug>
#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace tessarine {

namespace {

// Of a paused or stopped source, one frame in this many passes.
constexpr int kPausedFramePeriod = 10;

qint64 bytesOf(const PreviewFrame& frame) {
    const Surface* surface = frame.frame.getSurface();
    return surface ? surface->memoryUsed() : 0;
}

bool sameStream(const PreviewFrame& a, const PreviewFrame& b) {
    return a.frame.getStreamIndex() == b.frame.getStreamIndex() && a.channelName == b.channelName;
}

} // namespace

PreviewThread::PreviewThread()
    : client_(std::make_unique<PreviewClient>()), pending_(new QList<PreviewFrame>()) {
    client_->addFrameCallback([this] { onFrameAvailable(); });
    connect(this, &PreviewThread::onPendingFrames, this, &PreviewThread::processPending);
}

PreviewThread::~PreviewThread() {
    {
        std::lock_guard lock(requestMutex_);
        stopping_ = true;
    }
    requestChanged_.notify_all();
    client_->disconnect();
    requestInterruption();
    wait();
    client_.reset();
    delete pending_;
}

void PreviewThread::subscribe(const QString& host) {
    {
        std::lock_guard lock(requestMutex_);
        wantedHost_ = host;
        ++requestNumber_;
    }
    requestChanged_.notify_all();
    // A running receive loop returns; the thread then takes the new request.
    client_->disconnect();
    if (!isRunning())
        start();
}

void PreviewThread::unsubscribe() {
    {
        std::lock_guard lock(requestMutex_);
        wantedHost_.clear();
        ++requestNumber_;
    }
    requestChanged_.notify_all();
    client_->disconnect();
}

void PreviewThread::run() {
    uint64_t handled = 0;
    // Set while the stream of the request being handled is to be opened again.
    bool reopening = false;
    bool dropTold = false;
    int reopenDelayMs = kFirstReopenDelayMs;
    for (;;) {
        QString host;
        {
            std::unique_lock lock(requestMutex_);
            if (reopening) {
                // A new request or the end cuts the pause short.
                requestChanged_.wait_for(lock, std::chrono::milliseconds(reopenDelayMs),
                                         [&] { return stopping_ || requestNumber_ != handled; });
                reopenDelayMs = std::min(reopenDelayMs * 2, kLongestReopenDelayMs);
            } else {
                requestChanged_.wait(lock, [&] { return stopping_ || requestNumber_ != handled; });
            }
            if (stopping_)
                return;
            if (requestNumber_ != handled) {
                reopening = false;
                dropTold = false;
                reopenDelayMs = kFirstReopenDelayMs;
            }
            handled = requestNumber_;
            host = wantedHost_;
        }
        if (host.isEmpty()) {
            reopening = false;
            continue;
        }
        auto current = [&] {
            std::lock_guard lock(requestMutex_);
            return !stopping_ && requestNumber_ == handled;
        };
        std::string address;
        int error = 0;
        bool connected = false;
        QString reason;
        try {
            if (!client_->resolve(host.toStdString(), address))
                reason = QStringLiteral("the host name does not resolve");
            else
                connected = client_->connect(address, kPreviewPort, kConnectTimeoutMs, &error);
        } catch (const std::exception& e) {
            reason = QString::fromUtf8(e.what());
        }
        if (!connected) {
            if (reason.isEmpty() && (error == 0 || error == ETIMEDOUT || error == ECANCELED))
                reason = QStringLiteral("no answer within %1 ms").arg(kConnectTimeoutMs);
            else if (reason.isEmpty())
                reason = QString::fromLocal8Bit(std::strerror(error));
            if (current()) {
                qWarning() << "Preview of" << host << "failed:" << reason;
                // A stream being opened again keeps trying while it is wanted; only the first
                // attempt of a subscription reports its failure.
                if (!reopening)
                    Q_EMIT subscribeFailed(host, reason);
            }
            continue;
        }
        // A request made while connecting has disconnected nothing yet.
        if (!current()) {
            client_->disconnect();
            continue;
        }
        framesReceived_ = 0;
        client_->run();
        // Ended by unsubscribe, a new subscription or the destructor: nothing to reopen.
        if (!current()) {
            reopening = false;
            continue;
        }
        client_->disconnect();
        if (framesReceived_ > 0)
            reopenDelayMs = kFirstReopenDelayMs;
        qWarning() << "Preview stream of" << host << "ended; opening it again";
        if (!dropTold) {
            dropTold = true;
            Q_EMIT streamDropped(host);
        }
        reopening = true;
    }
}

void PreviewThread::setPlayState(const std::string& sourceName, int streamIndex,
                                 SourcePlayState state) {
    std::lock_guard lock(mutex_);
    PlayState& entry = playStates_[sourceName];
    entry.streamIndex = streamIndex;
    entry.pausedOrStopped = state == SourcePlayState::pause || state == SourcePlayState::stop;
    entry.frameCounter = 0;
}

void PreviewThread::showStream(const std::string& sourceName, int streamIndex) {
    std::lock_guard lock(mutex_);
    ++shownStreams_[{sourceName, streamIndex}];
}

void PreviewThread::hideStream(const std::string& sourceName, int streamIndex) {
    std::lock_guard lock(mutex_);
    const auto found = shownStreams_.find({sourceName, streamIndex});
    if (found != shownStreams_.end() && --found->second <= 0)
        shownStreams_.erase(found);
}

void PreviewThread::onFrameAvailable() {
    PreviewFrame frame;
    while (client_->pollFrame(frame, 0)) {
        ++framesReceived_;
        bool deliver = false;
        {
            std::lock_guard lock(mutex_);
            bool drop = false;
            const auto found = playStates_.find(frame.channelName);
            if (found != playStates_.end()) {
                PlayState& entry = found->second;
                ++entry.frameCounter;
                drop = entry.streamIndex == frame.frame.getStreamIndex() && entry.pausedOrStopped &&
                       entry.frameCounter % kPausedFramePeriod != 0;
            }
            // Sound and other surfaces never reach the GUI: they need not wait for it.
            const Surface* surface = frame.frame.getSurface();
            if (surface && surface->type != SurfaceType::rgb24)
                drop = true;
            // Nor do pictures nobody shows: dropped here, they neither cost the GUI thread a
            // conversion nor push the shown ones out of the waiting list.
            if (!drop && !shownStreams_.contains({frame.channelName, frame.frame.getStreamIndex()}))
                drop = true;
            if (!drop) {
                pendingBytes_ += bytesOf(frame);
                pending_->append(std::move(frame));
                boundPending();
                // One delivery at a time: while the GUI thread is busy, frames gather (within
                // their bounds) instead of its event queue filling with deliveries.
                deliver = !deliveryQueued_;
                deliveryQueued_ = true;
            }
        }
        frame = PreviewFrame();
        if (deliver)
            Q_EMIT onPendingFrames();
    }
}

void PreviewThread::boundPending() {
    const auto over = [this] {
        return pending_->size() > kMaxPendingFrames || pendingBytes_ > kMaxPendingBytes;
    };
    if (!over())
        return;
    // The newest frame replaces the waiting one of its stream, in that one's place.
    const PreviewFrame& newest = pending_->constLast();
    if (newest.frame.getSurface()) {
        for (qsizetype i = pending_->size() - 2; i >= 0; --i) {
            const PreviewFrame& waiting = pending_->at(i);
            if (waiting.frame.getSurface() && sameStream(waiting, newest)) {
                pendingBytes_ -= bytesOf(waiting);
                (*pending_)[i] = pending_->takeLast();
                break;
            }
        }
    }
    while (over() && pending_->size() > 1) {
        pendingBytes_ -= bytesOf(pending_->constFirst());
        pending_->removeFirst();
    }
}

void PreviewThread::processPending() {
    // Taken out under the lock, turned into pictures and handed on outside it, so that a
    // receiver may call back into this object.
    QList<PreviewFrame> frames;
    bool more = false;
    {
        std::lock_guard lock(mutex_);
        qsizetype count = 0;
        while (count < pending_->size()) {
            const bool hasSurface = (*pending_)[count].frame.getSurface() != nullptr;
            ++count;
            // A frame without a surface ends this pass; the frames behind it wait for the next.
            if (!hasSurface)
                break;
        }
        frames = pending_->mid(0, count);
        pending_->remove(0, count);
        for (const PreviewFrame& frame : std::as_const(frames))
            pendingBytes_ -= bytesOf(frame);
        more = !pending_->isEmpty();
        deliveryQueued_ = more;
    }
    if (more)
        QMetaObject::invokeMethod(this, &PreviewThread::processPending, Qt::QueuedConnection);
    for (const PreviewFrame& frame : frames) {
        const Surface* surface = frame.frame.getSurface();
        if (!surface || surface->type != SurfaceType::rgb24)
            continue;
        // Said once a run: the start-up's last step as an operator sees it (moving previews),
        // which start-up measurements look for.
        static bool firstLogged = false;
        if (!firstLogged) {
            firstLogged = true;
            qInfo("First preview frame: %ux%u", unsigned(surface->width),
                  unsigned(surface->height));
        }
        const QImage image(surface->planes[0], static_cast<int>(surface->width),
                           static_cast<int>(surface->height),
                           static_cast<qsizetype>(surface->linesizes[0]), QImage::Format_RGB888);
        Q_EMIT previewFrame(frame, QPixmap::fromImage(image));
    }
}

} // namespace tessarine

#include "moc_previewthread.cpp"
