#include "common/medialibrary/medialibraryapi.h"

#include "common/medialibrary/librarychangesettling.h"
#include "common/network/ssestreamparser.h"
#include "util/logexcerpt.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/media/media_library_text_stream.h"
#include "glimvane/media/playlist.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>
#include <optional>

namespace tessarine {

namespace {

const QString kStableApi = QStringLiteral("/api/core/v1");
const QString kDevelopmentApi = QStringLiteral("/api/core/dev");
const QString kStreamQuery = QStringLiteral("topic=collections&topic=playlists&topic=cuegroups");

// A stream that ends is opened again after a pause that grows while streams keep failing.
constexpr int kFirstReopenDelayMs = 250;
constexpr int kLongestReopenDelayMs = 8000;

// After a library is read the GUI thread builds its models and first rows, and the transfer's
// buffers and the reading's scratch are freed on several threads: their pages stay with the
// heaps they came from until trimmed. Trimmed once that work has had time to end.
constexpr int kSettledTrimDelayMs = 3000;

// The library items (collections, playlists, cue groups) a patch may touch, as they were
// before it: what a refused patch is rolled back to.
class LibrarySnapshot {
public:
    void take(const MediaLibrary& library, const Path& path) {
        const PathElement* elements = path.begin();
        if (path.end() - elements < 2)
            return;
        // Read as the patcher reads it: an item it changes is an item kept here.
        const std::optional<int32_t> number = MediaLibraryPatcher::readItemNumber(elements[1].text);
        if (!number)
            return;
        const int index = *number;
        const std::string& kind = elements[0].text;
        if (kind == "collections")
            remember(collections_, index, library.collections.find(index));
        else if (kind == "playlists")
            remember(playlists_, index, library.playlists.find(index));
        else if (kind == "cuegroups")
            remember(cueGroups_, index, library.cueGroups.find(index));
    }

    void restore(MediaLibrary& library) const {
        for (const auto& [index, collection] : collections_) {
            library.collections.remove(index);
            if (collection)
                library.collections.insert(index, *collection);
        }
        for (const auto& [number, playlist] : playlists_) {
            library.playlists.remove(number);
            if (playlist)
                library.playlists.insert(number, *playlist);
        }
        for (const auto& [number, group] : cueGroups_) {
            if (library.cueGroups.find(number))
                library.cueGroups.remove(number);
            if (group)
                library.cueGroups.insert(number, *group);
        }
    }

private:
    template <typename Item>
    static void remember(std::map<int, std::optional<Item>>& items, int index, const Item* item) {
        if (items.count(index))
            return;
        items[index] = item ? std::optional<Item>(*item) : std::nullopt;
    }

    std::map<int, std::optional<MediaCollection>> collections_;
    std::map<int, std::optional<Playlist>> playlists_;
    std::map<int, std::optional<CueGroup>> cueGroups_;
};

bool isLastElementSlot(const std::string& lastElement, long long slot) {
    bool ok = false;
    const long long value = QByteArray::fromStdString(lastElement).toLongLong(&ok, 10);
    return ok && value == slot;
}

} // namespace

// One answer being read. The GUI thread hands its pieces over as the reply gives them; the
// reader's thread reads each as it is handed over, straight into a library of its own, so that
// neither the whole answer nor a document of it is held, and the library is read by the time
// the answer's last byte has come.
struct MediaLibraryApi::AnswerReading {
    quint64 connection = 0;
    quint64 serial = 0;
    // Read whole: every piece kept and the joined text read at the end (a text the stream
    // could not read, asked for again).
    bool whole = false;
    ReadPreparer prepare;
    std::atomic<bool> abandoned{false};

    std::mutex mutex;
    // Handed over and not read yet.
    std::deque<QByteArray> handed;
    bool ended = false;
    // A turn of the reader's thread is queued or runs for this answer.
    bool turnQueued = false;

    // The reader's thread's own.
    std::unique_ptr<MediaLibraryTextStream> stream = std::make_unique<MediaLibraryTextStream>();
    bool streamGoing = true;
    // The pieces read so far, while they are few: a text that the stream leaves to the whole
    // text is then read from them, and asked for again only when it was longer.
    QList<QByteArray> kept;
    qint64 keptBytes = 0;
    bool keptAll = true;
};

struct MediaLibraryApi::FullRequest {
    QNetworkReply* reply = nullptr;
    qint64 received = 0;
    std::shared_ptr<AnswerReading> reading;
};

// What reading one answer gave.
struct MediaLibraryApi::LibraryRead {
    quint64 connection = 0;
    quint64 serial = 0;
    Ref<MediaLibrary> library;
    // What the read preparer made of the library.
    std::shared_ptr<void> prepared;
    MediaLibrary::Members members;
    bool parsed = false;
    bool json = false;
    // The stream could not read the text and too much of it had gone to read it whole.
    bool askAgain = false;
};

MediaLibraryApi::MediaLibraryApi(const QString& host, QNetworkAccessManager* manager,
                                 MediaLibrary* library, QObject* parent)
    : QObject(parent), library_(library), manager_(manager), host_(host),
      scheme_(QStringLiteral("http")),
      streamParser_(std::make_unique<SseStreamParser>(kMaxHeldStreamBytes)),
      reopenTimer_(new QTimer(this)), reopenDelayMs_(kFirstReopenDelayMs),
      settledTrimTimer_(new QTimer(this)), readers_(std::make_unique<QThreadPool>()) {
    readers_->setMaxThreadCount(1);
    settledTrimTimer_->setSingleShot(true);
    settledTrimTimer_->setInterval(kSettledTrimDelayMs);
    // Off the GUI thread: a trim walks every heap's free blocks.
    connect(settledTrimTimer_, &QTimer::timeout, this,
            [this] { readers_->start([] { malloc_trim(0); }); });
    reopenTimer_->setSingleShot(true);
    connect(reopenTimer_, &QTimer::timeout, this, [this] {
        if (!manager_ || host_.isEmpty() || isListening())
            return;
        listenChanges();
        requestMediaLibrary();
    });
}

MediaLibraryApi::~MediaLibraryApi() {
    stopListening();
    abandonFullRequests();
    // What the reader hands back after this is dropped with the client's posted events.
    readers_->clear();
    readers_->waitForDone();
}

void MediaLibraryApi::setConnection(const QString& host, QNetworkAccessManager* manager) {
    stopListening();
    abandonFullRequests();
    host_ = host;
    manager_ = manager;
    queuedPatches_.clear();
    reopenDelayMs_ = kFirstReopenDelayMs;
    streamOverflows_ = 0;
    streamGivenUp_ = false;
}

void MediaLibraryApi::reset() {
    stopListening();
    abandonFullRequests();
    host_ = QString();
    manager_ = nullptr;
    queuedPatches_.clear();
    Q_EMIT mediaLibraryReplaced();
}

void MediaLibraryApi::setPort(int port) { port_ = port; }

QUrl MediaLibraryApi::buildUrl(const QString& path, const QString& query) const {
    QUrl url;
    url.setScheme(scheme_);
    url.setHost(host_, QUrl::DecodedMode);
    url.setPort(port_);
    url.setPath(path, QUrl::DecodedMode);
    url.setQuery(query, QUrl::TolerantMode);
    return url;
}

QNetworkReply* MediaLibraryApi::get(const QString& base, const QString& suffix) {
    if (!manager_) {
        qWarning() << "No connection to the server for" << base + suffix;
        return nullptr;
    }
    QNetworkRequest request(buildUrl(base + suffix, QString()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return manager_->get(request);
}

QNetworkReply* MediaLibraryApi::getMediaLibrary() {
    return get(kStableApi, QStringLiteral("/medialibrary"));
}

QNetworkReply* MediaLibraryApi::getCollections() {
    return get(kStableApi, QStringLiteral("/collections"));
}

QNetworkReply* MediaLibraryApi::getPlaylists() {
    return get(kStableApi, QStringLiteral("/playlists"));
}

QNetworkReply* MediaLibraryApi::getCueGroups() {
    return get(kDevelopmentApi, QStringLiteral("/cuegroups"));
}

QNetworkReply* MediaLibraryApi::openSSE() {
    if (!manager_) {
        qWarning() << "No connection to the server for the change stream";
        return nullptr;
    }
    QNetworkRequest request(buildUrl(kDevelopmentApi + QStringLiteral("/sse"), kStreamQuery));
    return manager_->get(request);
}

QNetworkReply* MediaLibraryApi::send(const QByteArray& verb, const QString& suffix, Json json,
                                     const char* failure) {
    if (!manager_) {
        qWarning() << "No connection to the server for" << verb << suffix;
        return nullptr;
    }
    QJsonDocument document;
    if (!sdkJsonToQJsonDocument(&json, &document)) {
        qWarning() << failure;
        return nullptr;
    }
    QNetworkRequest request(buildUrl(kStableApi + suffix, QString()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray body = document.toJson(QJsonDocument::Indented);
    if (verb == "POST")
        return manager_->post(request, body);
    return manager_->sendCustomRequest(request, verb, body);
}

QNetworkReply* MediaLibraryApi::replaceMediaLibrary(const MediaLibrary& library) {
    return send("POST", QStringLiteral("/medialibrary"), library.toJson(),
                "[replaceMediaLibrary] Failed to convert SDK JSON to QT JSON");
}

QNetworkReply* MediaLibraryApi::replacePlaylists(const QList<Playlist>& playlists) {
    Json array;
    array.setType(JSON_ARRAY);
    for (const Playlist& playlist : playlists)
        array.append(playlist.toJson());
    return send("POST", QStringLiteral("/playlists"), std::move(array),
                "Failed to convert SDK JSON to QT JSON");
}

QNetworkReply* MediaLibraryApi::patchMediaLibrary(const Patch& patch) {
    return send("PATCH", QStringLiteral("/medialibrary"), patch.toJson(),
                "[patchMediaLibrary] Failed to convert SDK JSON to QT JSON");
}

void MediaLibraryApi::requestMediaLibrary() { startFullRequest(false); }

bool MediaLibraryApi::startFullRequest(bool whole) {
    QNetworkReply* reply = getMediaLibrary();
    if (!reply) {
        Q_EMIT mediaLibraryRequestFailed();
        return false;
    }
    // Qt's network thread reads the answer with no bound on what it holds ahead of the client:
    // a bound let the download go on only when the GUI thread took what had come, so the
    // transfer stood still while the GUI thread was held (the first scene, the pages made).
    ++fullRequestsRunning_;
    auto request = std::make_unique<FullRequest>();
    request->reply = reply;
    request->reading = std::make_shared<AnswerReading>();
    request->reading->connection = connectionSerial_;
    request->reading->serial = ++requestSerial_;
    request->reading->whole = whole;
    request->reading->prepare = readPreparer_;
    fullRequests_.push_back(std::move(request));
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onFullLibraryData(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFullLibraryFinished(reply); });
    return true;
}

bool MediaLibraryApi::isLoadingLibrary() const { return fullRequestsRunning_ > 0; }

void MediaLibraryApi::setMaxLibraryAnswerBytes(qint64 bytes) { maxLibraryAnswerBytes_ = bytes; }

void MediaLibraryApi::setReadPreparer(ReadPreparer preparer) {
    readPreparer_ = std::move(preparer);
}

std::shared_ptr<void> MediaLibraryApi::preparedReplacement() const { return preparedReplacement_; }

MediaLibraryApi::FullRequest* MediaLibraryApi::findFullRequest(QNetworkReply* reply) {
    for (const std::unique_ptr<FullRequest>& request : fullRequests_)
        if (request->reply == reply)
            return request.get();
    return nullptr;
}

void MediaLibraryApi::onFullLibraryData(QNetworkReply* reply) {
    FullRequest* request = findFullRequest(reply);
    if (!request)
        return;
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 length = announced.isValid() ? announced.toLongLong() : -1;
    if (length > maxLibraryAnswerBytes_ ||
        request->received + reply->bytesAvailable() > maxLibraryAnswerBytes_) {
        dropFullRequest(reply, QStringLiteral("Media library answer dropped: larger than %1 bytes")
                                   .arg(maxLibraryAnswerBytes_));
        return;
    }
    QByteArray piece = reply->readAll();
    if (piece.isEmpty())
        return;
    request->received += piece.size();
    handOver(request->reading, std::move(piece), false);
}

void MediaLibraryApi::handOver(const std::shared_ptr<AnswerReading>& reading, QByteArray piece,
                               bool end) {
    {
        std::lock_guard lock(reading->mutex);
        if (!piece.isEmpty())
            reading->handed.push_back(std::move(piece));
        reading->ended = reading->ended || end;
        if (reading->turnQueued)
            return;
        reading->turnQueued = true;
    }
    readers_->start([this, reading] { readHanded(reading); });
}

void MediaLibraryApi::abandon(AnswerReading& reading) {
    reading.abandoned = true;
    std::lock_guard lock(reading.mutex);
    reading.handed.clear();
}

void MediaLibraryApi::readHanded(const std::shared_ptr<AnswerReading>& reading) {
    AnswerReading& r = *reading;
    for (;;) {
        QByteArray piece;
        {
            std::lock_guard lock(r.mutex);
            if (r.abandoned) {
                r.handed.clear();
                r.turnQueued = false;
                return;
            }
            if (r.handed.empty()) {
                if (!r.ended) {
                    // The next piece handed over queues the next turn.
                    r.turnQueued = false;
                    return;
                }
                break;
            }
            piece = std::move(r.handed.front());
            r.handed.pop_front();
        }
        if (r.whole) {
            r.kept.append(std::move(piece));
            continue;
        }
        if (r.streamGoing)
            r.streamGoing =
                r.stream->write(std::string_view(piece.constData(), size_t(piece.size())));
        if (!r.keptAll)
            continue;
        r.keptBytes += piece.size();
        if (r.keptBytes > kKeptAnswerBytes) {
            r.keptAll = false;
            r.kept.clear();
        } else {
            r.kept.append(std::move(piece));
        }
    }
    // Every piece is read.
    auto read = std::make_shared<LibraryRead>();
    read->connection = r.connection;
    read->serial = r.serial;
    read->library = new MediaLibrary;
    const auto readWhole = [&r, &read] {
        QByteArray body;
        if (r.kept.size() == 1) {
            body = std::move(r.kept.front());
        } else {
            qsizetype size = 0;
            for (const QByteArray& piece : std::as_const(r.kept))
                size += piece.size();
            body.reserve(size);
            // Each piece goes once copied: the answer is not held twice over.
            for (QByteArray& piece : r.kept) {
                body.append(piece);
                piece = QByteArray();
            }
        }
        r.kept.clear();
        const std::string_view text(body.constData(), static_cast<size_t>(body.size()));
        read->parsed = read->library->parseJsonText(text, read->members);
        if (!read->parsed) {
            Json json;
            read->json = Json::parseString(text, json);
        }
    };
    if (r.whole) {
        readWhole();
    } else {
        switch (r.stream->finish()) {
        case MediaLibraryTextStream::Outcome::read:
            read->parsed = r.stream->fill(*read->library, read->members);
            read->json = true;
            break;
        case MediaLibraryTextStream::Outcome::wholeText:
            if (r.keptAll)
                readWhole();
            else
                read->askAgain = true;
            break;
        case MediaLibraryTextStream::Outcome::notJson: break;
        }
    }
    // What reading held goes before the objects are made.
    r.stream.reset();
    r.kept.clear();
    if (read->parsed && r.prepare)
        read->prepared = r.prepare(*read->library);
    QMetaObject::invokeMethod(
        this, [this, read] { onLibraryRead(read); }, Qt::QueuedConnection);
}

void MediaLibraryApi::dropFullRequest(QNetworkReply* reply, const QString& reason) {
    const auto found =
        std::find_if(fullRequests_.begin(), fullRequests_.end(),
                     [reply](const std::unique_ptr<FullRequest>& r) { return r->reply == reply; });
    if (found != fullRequests_.end()) {
        abandon(*(*found)->reading);
        fullRequests_.erase(found);
    }
    disconnect(reply, nullptr, this, nullptr);
    reply->abort();
    reply->deleteLater();
    --fullRequestsRunning_;
    qWarning().noquote() << reason;
    Q_EMIT mediaLibraryAnswerDropped(reason);
    Q_EMIT mediaLibraryRequestFailed();
    applyQueuedPatches();
}

void MediaLibraryApi::abandonFullRequests() {
    for (const std::unique_ptr<FullRequest>& request : fullRequests_) {
        abandon(*request->reading);
        disconnect(request->reply, nullptr, this, nullptr);
        request->reply->abort();
        request->reply->deleteLater();
    }
    fullRequests_.clear();
    fullRequestsRunning_ = 0;
    // Answers being read belong to the connection that ends here.
    ++connectionSerial_;
}

void MediaLibraryApi::onFullLibraryFinished(QNetworkReply* reply) {
    const auto found =
        std::find_if(fullRequests_.begin(), fullRequests_.end(),
                     [reply](const std::unique_ptr<FullRequest>& r) { return r->reply == reply; });
    if (found == fullRequests_.end())
        return;
    if (reply->error() != QNetworkReply::NoError) {
        const qint64 received = (*found)->received + reply->bytesAvailable();
        abandon(*(*found)->reading);
        fullRequests_.erase(found);
        reply->deleteLater();
        --fullRequestsRunning_;
        qWarning() << "Failed to get media library " << reply->error();
        // An answer that ended midway says so in words of its own, for the operator.
        if (received > 0) {
            const QString reason =
                QStringLiteral("Media library answer dropped: cut short after %1 bytes (%2)")
                    .arg(received)
                    .arg(reply->errorString());
            qWarning().noquote() << reason;
            Q_EMIT mediaLibraryAnswerDropped(reason);
        }
        Q_EMIT mediaLibraryRequestFailed();
        applyQueuedPatches();
        return;
    }
    onFullLibraryData(reply);
    FullRequest* request = findFullRequest(reply);
    if (!request)
        return; // dropped as too large
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (announced.isValid() && announced.toLongLong() != request->received) {
        dropFullRequest(
            reply, QStringLiteral("Media library answer dropped: cut short after %1 of %2 bytes")
                       .arg(request->received)
                       .arg(announced.toLongLong()));
        return;
    }
    // The reader's thread has read what came so far; the rest of the reading, and the making
    // of the objects, goes on there while the GUI thread goes on.
    handOver(request->reading, QByteArray(), true);
    fullRequests_.erase(
        std::find_if(fullRequests_.begin(), fullRequests_.end(),
                     [reply](const std::unique_ptr<FullRequest>& r) { return r->reply == reply; }));
    reply->deleteLater();
}

void MediaLibraryApi::onLibraryRead(const std::shared_ptr<LibraryRead>& read) {
    // The old content is freed on the reader's thread as well.
    const auto freeElsewhere = [this, read] {
        // What was prepared belongs to this thread by now, and goes here.
        read->prepared.reset();
        readers_->start([read] {
            read->library.reset();
            // What a large library's reading and the old content took goes back to the system
            // rather than staying with the reader's heap.
            malloc_trim(0);
        });
    };
    if (read->connection != connectionSerial_) {
        freeElsewhere();
        return;
    }
    if (read->askAgain) {
        // Too much of the answer had gone by when the stream left it to the whole text: it is
        // asked for again, to be read whole.
        qDebug() << "Media library answer asked for again, to be read whole";
        const bool asked = startFullRequest(true);
        --fullRequestsRunning_;
        if (!asked)
            applyQueuedPatches();
        return;
    }
    --fullRequestsRunning_;
    if (!read->parsed) {
        qWarning() << (read->json ? "Failed to parse media library"
                                  : "Failed to convert  Qt JSON to SDK JSON");
        Q_EMIT mediaLibraryRequestFailed();
        applyQueuedPatches();
        return;
    }
    if (read->serial < appliedRequestSerial_) {
        // A later request's answer is in the replica already.
        freeElsewhere();
        applyQueuedPatches();
        return;
    }
    appliedRequestSerial_ = read->serial;
    {
        std::lock_guard lock(library_->getMutex());
        MediaLibrary& fresh = *read->library;
        if (read->members.collections)
            std::swap(library_->collections, fresh.collections);
        if (read->members.cueGroups)
            std::swap(library_->cueGroups, fresh.cueGroups);
        if (read->members.playlists)
            std::swap(library_->playlists, fresh.playlists);
    }
    preparedReplacement_ = std::move(read->prepared);
    freeElsewhere();
    Q_EMIT mediaLibraryReplaced();
    preparedReplacement_.reset();
    Q_EMIT mediaLibraryChanged();
    applyQueuedPatches();
    Q_EMIT mediaLibraryRead();
    settledTrimTimer_->start();
}

void MediaLibraryApi::applyQueuedPatches() {
    if (fullRequestsRunning_ > 0)
        return;
    std::vector<Patch> queued;
    queued.swap(queuedPatches_);
    for (const Patch& patch : queued)
        applyMediaLibraryPatch(patch);
}

bool MediaLibraryApi::replyToSdkJson(QNetworkReply* reply, Json* json) {
    const QByteArray body = reply->readAll();
    return Json::parseString(std::string_view(body.constData(), static_cast<size_t>(body.size())),
                             *json);
}

bool MediaLibraryApi::sdkJsonToQJsonDocument(Json* json, QJsonDocument* document) {
    const QString text = QString::fromStdString(json->toString(false));
    QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8());
    if (parsed.isNull()) {
        qWarning() << "Failed to convert";
        return false;
    }
    *document = std::move(parsed);
    return true;
}

QJsonDocument MediaLibraryApi::sdkJsonToQJsonDocument(Json* json) {
    QJsonDocument document;
    sdkJsonToQJsonDocument(json, &document);
    return document;
}

// The change stream.

bool MediaLibraryApi::isListening() const { return streamReply_ && streamReply_->isRunning(); }

qsizetype MediaLibraryApi::heldStreamBytes() const { return streamParser_->heldBytes(); }

void MediaLibraryApi::listenChanges() {
    if (isListening()) {
        qWarning() << "Already listening to media library changes!";
        return;
    }
    reopenTimer_->stop();
    QNetworkReply* reply = openSSE();
    if (!reply)
        return;
    // Bytes of an earlier stream never join this one's.
    streamParser_->reset();
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onStreamFinished(reply); });
    connect(reply, &QObject::destroyed, this, [this, reply] {
        qDebug() << "SSE destroyed";
        if (streamReply_ == reply)
            streamReply_ = nullptr;
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onStreamData(reply); });
    streamReply_ = reply;
}

void MediaLibraryApi::stopListening() {
    reopenTimer_->stop();
    streamParser_->reset();
    if (!streamReply_)
        return;
    QNetworkReply* reply = streamReply_;
    streamReply_ = nullptr;
    reply->abort();
    disconnect(reply, nullptr, this, nullptr);
    reply->deleteLater();
}

void MediaLibraryApi::onStreamFinished(QNetworkReply* reply) {
    qDebug() << "SSE finished";
    reply->deleteLater();
    if (reply != streamReply_)
        return;
    streamParser_->reset();
    // The link is up while a host is set: a stream that the server or the network ended is
    // opened again, and the library read again for the changes missed meanwhile.
    if (!manager_ || host_.isEmpty() || streamGivenUp_)
        return;
    const bool delivered = reply->error() == QNetworkReply::NoError ||
                           reply->error() == QNetworkReply::RemoteHostClosedError;
    if (delivered)
        reopenDelayMs_ = kFirstReopenDelayMs;
    reopenTimer_->start(reopenDelayMs_);
    reopenDelayMs_ = std::min(reopenDelayMs_ * 2, kLongestReopenDelayMs);
}

void MediaLibraryApi::onStreamData(QNetworkReply* reply) {
    const QByteArray chunk = reply->readAll();
    qDebug() << "Received SSE data: " << logExcerpt(chunk);
    const SseStreamParser::Result result = streamParser_->feed(chunk);
    for (const QByteArray& line : result.otherFields)
        qWarning() << "Unhandled field in SSE stream: " << logExcerpt(line);
    for (const QByteArray& data : result.events) {
        handleStreamEvent(data);
        // A receiver may have closed the stream meanwhile.
        if (reply != streamReply_)
            return;
    }
    if (result.overflowed) {
        qWarning() << "Media library change stream dropped: more than" << kMaxHeldStreamBytes
                   << "bytes without an event";
        // Its end opens it anew, as for a stream the server ended; a server that breaks the
        // limit again would only do so for ever, and is listened to no more.
        if (++streamOverflows_ >= kMaxStreamOverflows) {
            qWarning() << "Media library change stream given up after" << streamOverflows_
                       << "streams over the limit";
            streamGivenUp_ = true;
        }
        reply->abort();
        if (streamGivenUp_)
            Q_EMIT changeStreamGivenUp();
    }
}

void MediaLibraryApi::handleStreamEvent(const QByteArray& data) {
    Patch patch;
    if (!patch.parseString(data.toStdString())) {
        qWarning() << "Failed to parse message: " << logExcerpt(data);
        return;
    }
    if (fullRequestsRunning_ > 0) {
        queuedPatches_.push_back(std::move(patch));
        return;
    }
    applyMediaLibraryPatch(patch);
}

bool MediaLibraryApi::applyMediaLibraryPatch(const Patch& patch) {
    // A patch of one operation is applied by the patcher all or none already; a longer one
    // may be refused midway, and is then rolled back to what it found.
    bool applied = false;
    const LibraryChanges touched = changesOf(patch);
    LibraryPresence before;
    LibraryPresence after;
    {
        // Other threads that read the replica hold its mutex meanwhile.
        std::lock_guard lock(library_->getMutex());
        before = LibraryPresence::of(*library_, touched);
        std::optional<LibrarySnapshot> snapshot;
        if (patch.size() > 1) {
            snapshot.emplace();
            for (const PatchOp& op : patch) {
                snapshot->take(*library_, op.path);
                if (op.op == PatchOpType::move || op.op == PatchOpType::copy)
                    snapshot->take(*library_, op.from);
            }
        }
        MediaLibraryPatcher patcher;
        applied = patcher.patch(*library_, patch) == MediaLibraryPatcher::applied;
        if (!applied && snapshot)
            snapshot->restore(*library_);
        if (applied)
            after = LibraryPresence::of(*library_, touched);
    }
    if (!applied) {
        qWarning() << "Media library change refused:"
                   << logExcerpt(QByteArray::fromStdString(patch.toString()));
        return false;
    }
    // The paths alone cannot tell an item removed and added again from one removed or added:
    // the replica before and after the change does.
    emitLibraryChanges(settleLibraryChanges(touched, before, after));
    return true;
}

MediaLibraryApi::LibraryChanges MediaLibraryApi::changesOf(const Patch& patch) {
    LibraryChanges changes;
    for (const PatchOp& op : patch) {
        long long playlist = -1, collection = -1, slot = -1, cueGroup = -1, cue = -1;
        EntryAddress entry;
        std::string previous;
        for (const PathElement& element : op.path) {
            // Numbers read as the patcher reads them, so that what it changed is reported.
            if (const std::optional<int32_t> number =
                    MediaLibraryPatcher::readItemNumber(element.text)) {
                if (previous == "cues")
                    cue = *number;
                else if (previous == "slots")
                    slot = *number;
                else if (previous == "playlists")
                    playlist = *number;
                else if (previous == "cuegroups")
                    cueGroup = *number;
                else if (previous == "collections")
                    collection = *number;
            }
            if (previous == "entries")
                entry.parseString(element.text);
            previous = element.text;
        }
        applyPatchOperation(changes, op, playlist, collection, cueGroup, cue, entry, slot,
                            previous);
    }
    return changes;
}

void MediaLibraryApi::applyPatchOperation(LibraryChanges& changes, const PatchOp& op,
                                          long long playlist, long long collection,
                                          long long cueGroup, long long cue,
                                          const EntryAddress& entry, long long slot,
                                          const std::string& lastElement) {
    const long elements = op.path.end() - op.path.begin();
    if (playlist != -1)
        applyPlaylistPatchOperation(changes, playlist, op, entry);
    else if (collection != -1 && elements <= 4)
        applyCollectionPatchOperation(collection, changes, slot, op, lastElement);
    else if (cueGroup != -1)
        applyCueGroupPatchOperation(changes, op, cueGroup, cue);

    if (op.op != PatchOpType::add && op.op != PatchOpType::replace && op.op != PatchOpType::remove)
        return;
    if (slot != -1)
        changes.changedMedia.emplace(static_cast<int32_t>(collection), static_cast<int32_t>(slot));
    else if (entry.isValid())
        changes.changedEntries.emplace(static_cast<uint32_t>(playlist), entry);
    else if (playlist != -1)
        changes.changedPlaylists.insert(static_cast<uint32_t>(playlist));
    else if (collection != -1)
        changes.changedCollections.insert(static_cast<uint32_t>(collection));
}

void MediaLibraryApi::applyPlaylistPatchOperation(LibraryChanges& changes, long long playlist,
                                                  const PatchOp& op, const EntryAddress& entry) {
    const auto number = static_cast<uint32_t>(playlist);
    if (entry.isValid()) {
        if (op.op == PatchOpType::move)
            handleMovePlaylistEntryMove(changes, op, playlist, entry);
        else if (op.op == PatchOpType::remove)
            changes.removedEntries.emplace(number, entry);
        else if (op.op == PatchOpType::add)
            changes.addedEntries.emplace(number, entry);
        return;
    }
    if (op.op == PatchOpType::remove)
        changes.removedPlaylists.insert(number);
    else if (op.op == PatchOpType::add)
        changes.addedPlaylists.insert(number);
}

void MediaLibraryApi::handleMovePlaylistEntryMove(LibraryChanges& changes, const PatchOp& op,
                                                  long long playlist, const EntryAddress& entry) {
    if (op.op != PatchOpType::move)
        return;
    const std::optional<EntryIdentifier> source =
        MediaLibraryPathUtils::fromPlaylistEntriesPath(op.from);
    if (!source)
        return;
    changes.movedEntries.emplace(static_cast<uint32_t>(playlist), entry,
                                 static_cast<uint32_t>(source->playlist), source->address);
}

void MediaLibraryApi::applyCollectionPatchOperation(long long collection, LibraryChanges& changes,
                                                    long long slot, const PatchOp& op,
                                                    const std::string& lastElement) {
    const auto index = static_cast<uint32_t>(collection);
    if (slot != -1) {
        const std::tuple<int32_t, int32_t> address(static_cast<int32_t>(collection),
                                                   static_cast<int32_t>(slot));
        if (op.op == PatchOpType::remove && isLastElementSlot(lastElement, slot))
            changes.removedMedia.insert(address);
        else if (op.op == PatchOpType::add)
            changes.addedMedia.insert(address);
        return;
    }
    if (op.op == PatchOpType::remove)
        changes.removedCollections.insert(index);
    else if (op.op == PatchOpType::add)
        changes.addedCollections.insert(index);
}

void MediaLibraryApi::applyCueGroupPatchOperation(LibraryChanges& changes, const PatchOp& op,
                                                  long long cueGroup, long long cue) {
    const auto group = static_cast<uint32_t>(cueGroup);
    const bool withCue = cue >= 0;
    const std::tuple<uint32_t, uint32_t> item(group, static_cast<uint32_t>(cue));
    switch (op.op) {
    case PatchOpType::add:
        withCue ? void(changes.addedCues.insert(item)) : void(changes.addedCueGroups.insert(group));
        break;
    case PatchOpType::replace:
        withCue ? void(changes.changedCues.insert(item))
                : void(changes.changedCueGroups.insert(group));
        break;
    case PatchOpType::remove:
        withCue ? void(changes.removedCues.insert(item))
                : void(changes.removedCueGroups.insert(group));
        break;
    default: break;
    }
}

void MediaLibraryApi::emitLibraryChanges(const LibraryChanges& changes) {
    // Removals first, then additions, then changes: an item removed and added again in one
    // change is then taken out and put back, and nothing is told about an item after it went.
    LibraryModifications m;
    using Type = ModificationType;
    auto playlists = [&](const std::set<uint32_t>& set, Type type) {
        for (uint32_t number : set)
            m.playlistModifications.push_back({number, type});
    };
    playlists(changes.removedPlaylists, Type::Removed);
    playlists(changes.addedPlaylists, Type::Added);
    playlists(changes.changedPlaylists, Type::Changed);

    auto entries = [&](const std::set<std::tuple<uint32_t, EntryAddress>>& set, Type type) {
        for (const auto& [playlist, address] : set)
            m.entryModifications.push_back(
                {EntryIdentifier(static_cast<int32_t>(playlist), address), type});
    };
    entries(changes.removedEntries, Type::Removed);
    for (const auto& [playlist, target, sourcePlaylist, source] : changes.movedEntries)
        m.entryModifications.push_back(
            {EntryIdentifier(static_cast<int32_t>(sourcePlaylist), source), Type::Removed});
    entries(changes.addedEntries, Type::Added);
    for (const auto& [playlist, target, sourcePlaylist, source] : changes.movedEntries)
        m.entryModifications.push_back(
            {EntryIdentifier(static_cast<int32_t>(playlist), target), Type::Added});
    entries(changes.changedEntries, Type::Changed);

    auto collections = [&](const std::set<uint32_t>& set, Type type) {
        for (uint32_t index : set)
            m.collectionModifications.push_back({index, type});
    };
    collections(changes.removedCollections, Type::Removed);
    collections(changes.addedCollections, Type::Added);
    collections(changes.changedCollections, Type::Changed);

    auto media = [&](const std::set<std::tuple<int32_t, int32_t>>& set, Type type) {
        for (const auto& [collection, slot] : set)
            m.mediaModifications.push_back({MediaAddress{collection, slot}, type});
    };
    media(changes.removedMedia, Type::Removed);
    media(changes.addedMedia, Type::Added);
    media(changes.changedMedia, Type::Changed);

    auto groups = [&](const std::set<uint32_t>& set, Type type) {
        for (uint32_t group : set)
            m.cueGroupModifications.push_back({group, type});
    };
    groups(changes.removedCueGroups, Type::Removed);
    groups(changes.addedCueGroups, Type::Added);
    groups(changes.changedCueGroups, Type::Changed);

    auto cues = [&](const std::set<std::tuple<uint32_t, uint32_t>>& set, Type type) {
        for (const auto& [group, cue] : set)
            m.cueModifications.push_back({group, cue, type});
    };
    cues(changes.removedCues, Type::Removed);
    cues(changes.addedCues, Type::Added);
    cues(changes.changedCues, Type::Changed);

    if (!m.empty())
        Q_EMIT libraryModified(m);
}

void MediaLibraryApi::emitLibraryChangesDeprecated(const LibraryChanges& changes) {
    for (uint32_t index : changes.changedCollections) {
        qDebug() << "Media collection changed: " << index;
        Q_EMIT mediaCollectionChanged(index);
    }
    for (uint32_t index : changes.removedCollections) {
        qDebug("Media collection removed: %d", index);
        Q_EMIT mediaCollectionRemoved(index);
    }
    for (uint32_t index : changes.addedCollections) {
        qDebug("Media collection added: %d", index);
        Q_EMIT mediaCollectionAdded(index);
    }
    for (const auto& [collection, slot] : changes.addedMedia) {
        qDebug("Media added: %d, %d", collection, slot);
        Q_EMIT mediaAdded(MediaAddress{collection, slot});
    }
    for (const auto& [collection, slot] : changes.changedMedia) {
        qDebug("Media changed: %d, %d", collection, slot);
        Q_EMIT mediaChanged(MediaAddress{collection, slot});
    }
    for (const auto& [collection, slot] : changes.removedMedia) {
        qDebug("Media removed: %d, %d", collection, slot);
        Q_EMIT mediaRemoved(MediaAddress{collection, slot});
    }
    for (uint32_t number : changes.addedPlaylists) {
        qDebug("Playlist added: %d", number);
        Q_EMIT playlistAdded(number);
    }
    for (uint32_t number : changes.changedPlaylists) {
        qDebug("Playlist changed: %d", number);
        Q_EMIT playlistChanged(number);
    }
    for (uint32_t number : changes.removedPlaylists) {
        qDebug("Playlist removed: %d", number);
        Q_EMIT playlistRemoved(number);
    }
    for (const auto& [number, entry] : changes.addedEntries) {
        qDebug("Playlist entry added: %d, %s", number, entry.toString(true).c_str());
        Q_EMIT playlistEntryAdded(number, entry);
    }
    for (const auto& [number, entry] : changes.changedEntries) {
        qDebug("Playlist entry changed: %d, %s", number, entry.toString(true).c_str());
        Q_EMIT playlistEntryChanged(number, entry);
    }
    for (const auto& [number, target, sourceNumber, source] : changes.movedEntries) {
        qDebug("Playlist entry moved: %d, from %s to %s", number, source.toString(true).c_str(),
               target.toString(true).c_str());
        Q_EMIT playlistEntryRemoved(sourceNumber, source);
        Q_EMIT playlistEntryAdded(number, target);
    }
    for (const auto& [number, entry] : changes.removedEntries) {
        qDebug("Playlist entry removed: %d, %s", number, entry.toString(true).c_str());
        Q_EMIT playlistEntryRemoved(number, entry);
    }
    Q_EMIT mediaLibraryChanged();
}

} // namespace tessarine

#include "moc_medialibraryapi.cpp"
