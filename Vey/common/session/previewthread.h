#pragma once
// The server's preview pictures for the GUI: a thread that runs the SDK's preview client
// against the subscribed host (connecting there too, so that the GUI thread never waits for
// the network), thins out the frames of paused or stopped sources, keeps only the pictures of
// streams some preview shows, and hands those to the GUI thread, where each 24-bit RGB picture
// becomes a QPixmap.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

class QPixmap;

namespace tessarine {

class PreviewClient;
struct PreviewFrame;
enum class SourcePlayState : int32_t;

class VEY_EXPORT PreviewThread : public QThread {
    Q_OBJECT
public:
    static constexpr uint16_t kPreviewPort = 11061;
    // A host that does not answer is given up after this long.
    static constexpr uint32_t kConnectTimeoutMs = 2000;
    // A stream that ends while it is still wanted is opened again after a pause that grows
    // while it keeps ending without a frame.
    static constexpr int kFirstReopenDelayMs = 250;
    static constexpr int kLongestReopenDelayMs = 8000;

    PreviewThread();
    // Ends the stream, then waits for the thread.
    ~PreviewThread() override;

    // Connects to host (on the preview thread) and receives its frames, ending a stream
    // received before. Does not wait.
    void subscribe(const QString& host);
    // Ends the stream. Does not wait.
    void unsubscribe();
    // Thereafter a paused or stopped source passes only every 10th frame of that stream.
    void setPlayState(const std::string& sourceName, int streamIndex, SourcePlayState state);
    // Pictures of a source's stream reach the GUI thread only while some preview shows it: the
    // server streams every feed, and a page of thousands of players shows a few. Counted: each
    // showStream is ended by one hideStream.
    void showStream(const std::string& sourceName, int streamIndex);
    void hideStream(const std::string& sourceName, int streamIndex);

    void run() override;
    // Frames taken from the client since the stream was last opened.
    uint64_t framesReceived() const { return framesReceived_; }

    // On the preview thread, after each frame the client queued.
    void onFrameAvailable();
    // On the GUI thread.
    void processPending();

    // Pictures waiting for the GUI thread are kept within these bounds: past them a picture
    // takes the place of the waiting one of its source and stream (which would only be
    // painted over), and failing that the oldest waiting pictures are dropped.
    static constexpr qsizetype kMaxPendingFrames = 256;
    static constexpr qint64 kMaxPendingBytes = qint64{64} << 20;

Q_SIGNALS:
    void previewFrame(tessarine::PreviewFrame frame, QPixmap pixmap);
    void onPendingFrames();
    // The host could not be reached; reason says why.
    void subscribeFailed(QString host, QString reason);
    // The stream of host ended while it was still wanted, the first time since subscribe();
    // it is being opened again.
    void streamDropped(QString host);

private:
    struct PlayState {
        int streamIndex = 0;
        bool pausedOrStopped = false;
        int frameCounter = 0;
    };

    // Under the lock: keeps the pending frames within their bounds after one was appended.
    void boundPending();

    std::unique_ptr<PreviewClient> client_;
    // Guards the pending frames, their size and delivery, and the play states.
    std::mutex mutex_;
    QList<PreviewFrame>* pending_;
    qint64 pendingBytes_ = 0;
    // A delivery to the GUI thread is on its way: frames appended meanwhile go with it.
    bool deliveryQueued_ = false;
    std::map<std::string, PlayState> playStates_;
    // How many previews show each source's stream.
    std::map<std::pair<std::string, int>, int> shownStreams_;

    // What the thread is asked to do: guarded by its own lock, which the receive loop never
    // holds.
    std::mutex requestMutex_;
    std::condition_variable requestChanged_;
    QString wantedHost_;
    uint64_t requestNumber_ = 0;
    bool stopping_ = false;
    // Frames received since the stream was last opened: a stream that brought some is reopened
    // at once, one that brought none after a growing pause.
    std::atomic<uint64_t> framesReceived_{0};
};

} // namespace tessarine
