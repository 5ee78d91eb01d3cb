/*
 * Sends a stored JSON body to a stored address for redo and another pair for undo, without waiting
 * for the answer. An init call fills the redo pair and the base address, and a setUndo call adds
 * the undo pair and turns undo support on. Each request that gets a reply object is followed by
 * its own RestReplyReader, which passes the outcome to the command's virtual hooks, or logs it
 * itself when the command is gone. Without undo support the command marks itself obsolete in redo,
 * so the stack deletes it while the request may still be running.
 */
#include "common/commands/abstractrestapicommand.h"

#include "common/network/abstractnetworkaccessmanager.h"
#include "common/network/abstractnetworkreply.h"
#include "common/network/networkaccessmanager.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

namespace tessarine {

namespace {

// Warns only about a well-formed failure. A reply that parseError cannot interpret stays invalid
// and is passed over without a message.
void logResult(const char* step, const QJsonObject& reply) {
    const RestApiError error = AbstractRestApiCommand::parseError(reply);
    if (error.valid && !error.success)
        qWarning().noquote() << QStringLiteral("%1 request failed! %2: %3")
                                    .arg(QLatin1String(step))
                                    .arg(error.code)
                                    .arg(error.text);
}

void logNetworkError(const char* step, QNetworkReply::NetworkError error, const QString& text) {
    qWarning().nospace() << step << " failed due network error: " << error << " "
                         << qPrintable(text);
}

// Reads one reply to its end. It outlives the command that sent the request when that command
// runs once and is dropped by the stack at once: the reply is then still read and logged.
class RestReplyReader : public QObject {
public:
    // The reader is the connection's context object, so the lambda cannot run once the reader has
    // been destroyed.
    RestReplyReader(NetworkReplyPtr reply, AbstractRestApiCommand* command, bool redoing)
        : reply_(std::move(reply)), command_(command), redoing_(redoing) {
        connect(reply_.data(), &AbstractNetworkReply::finished, this, [this] { read(); });
    }

private:
    // Runs once, when the reply has finished. The QPointer turns null when the command is
    // destroyed, so it is tested here and not when the request is sent. On an error the body is
    // left unread, and only the error code and its text are passed on.
    void read() {
        const char* step = redoing_ ? "Redo" : "Undo";
        if (reply_->error() != QNetworkReply::NoError) {
            if (command_)
                redoing_ ? command_->redoNetworkError(reply_->error(), reply_->errorString())
                         : command_->undoNetworkError(reply_->error(), reply_->errorString());
            else
                logNetworkError(step, reply_->error(), reply_->errorString());
        } else {
            const QJsonObject object = QJsonDocument::fromJson(reply_->readAll()).object();
            if (command_)
                redoing_ ? command_->redoResult(object) : command_->undoResult(object);
            else
                logResult(step, object);
        }
        // This runs inside the reply's own finished signal. Deferring the deletion lets the signal
        // return before the reader and its hold on the reply go away.
        deleteLater();
    }

    NetworkReplyPtr reply_;
    QPointer<AbstractRestApiCommand> command_;
    bool redoing_;
};

// Plain concatenation that adds no separator: a base ending in "api" and the path "play" give
// "apiplay", so one of the two must bring the slash.
QUrl joinedUrl(const QString& base, const QString& path) {
    return QUrl(base + path, QUrl::TolerantMode);
}

QByteArray indented(const QJsonObject& body) {
    return QJsonDocument(body).toJson(QJsonDocument::Indented);
}

} // namespace

AbstractRestApiCommand::AbstractRestApiCommand(QUndoCommand* parent)
    : QObject(nullptr), AbstractSessionCommand(parent) {}

AbstractRestApiCommand::~AbstractRestApiCommand() = default;

void AbstractRestApiCommand::initVarMap(const QString& base, const QString& name,
                                        const QString& path, const VariantMap& body) {
    base_ = base;
    name_ = name;
    url_ = joinedUrl(base, path);
    body_ = variantMapToQByteArray(body);
}

void AbstractRestApiCommand::init(const QString& base, const QString& name, const QString& path,
                                  QJsonObject body) {
    base_ = base;
    name_ = name;
    url_ = joinedUrl(base, path);
    body_ = indented(body);
}

// The undo address is joined here and not when undo runs, so changing the base with a later init
// does not move it.
void AbstractRestApiCommand::setUndoVarMap(const QString& name, const QString& path,
                                           const VariantMap& body) {
    undoName_ = name;
    undoUrl_ = joinedUrl(base_, path);
    undoBody_ = variantMapToQByteArray(body);
    undoSupported_ = true;
}

void AbstractRestApiCommand::setUndo(const QString& name, const QString& path, QJsonObject body) {
    undoName_ = name;
    undoUrl_ = joinedUrl(base_, path);
    undoBody_ = indented(body);
    undoSupported_ = true;
}

bool AbstractRestApiCommand::isUndoSupported() const { return undoSupported_; }

// When there is no session or no network manager nothing is sent, and none of the result hooks is
// called.
void AbstractRestApiCommand::post(const QUrl& url, const QByteArray& body, bool redoing) {
    Session* const session = Session::instance();
    if (!session || !session->getNetworkAccessManager())
        return;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    NetworkReplyPtr reply = session->getNetworkAccessManager()->post(request, body);
    // The reader has no parent and is kept nowhere; it deletes itself after reading the reply.
    if (reply)
        new RestReplyReader(std::move(reply), this, redoing);
}

void AbstractRestApiCommand::redo() {
    post(url_, body_, true);
    // The base class runs the child commands, after this command's own request has been handed
    // over.
    QUndoCommand::redo();
    // A command that cannot be undone must not stay in the history as a step. The stack checks the
    // obsolete mark after redo and deletes the command.
    if (!isUndoSupported())
        setObsolete(true);
}

void AbstractRestApiCommand::undo() {
    post(undoUrl_, undoBody_, false);
    QUndoCommand::undo();
}

void AbstractRestApiCommand::redoResult(QJsonObject reply) { logResult("Redo", reply); }

void AbstractRestApiCommand::undoResult(QJsonObject reply) { logResult("Undo", reply); }

void AbstractRestApiCommand::redoNetworkError(QNetworkReply::NetworkError error, QString text) {
    logNetworkError("Redo", error, text);
}

void AbstractRestApiCommand::undoNetworkError(QNetworkReply::NetworkError error, QString text) {
    logNetworkError("Undo", error, text);
}

// The values are converted by the library's Json, then parsed again by Qt, so that this body gets
// the same indented layout as one given to init as a QJsonObject.
QByteArray AbstractRestApiCommand::variantMapToQByteArray(const VariantMap& map) {
    // Each value goes out as the JSON it is (numbers, booleans, arrays and objects included).
    JsonObject members;
    for (const auto& [key, value] : map) {
        Json json;
        Json::fromVariant(value, json);
        members[key] = std::move(json);
    }
    const std::string text = Json(std::move(members)).toString();
    return indented(QJsonDocument::fromJson(QByteArray::fromStdString(text)).object());
}

// Valid means the reply had the expected shape, not that the request succeeded. A result with
// success false and an error of code 7 and text "busy" gives valid true, success false, 7 and
// "busy". A missing result, a success that is not a boolean, or a failure without an error object
// leaves valid false. On a failure, a missing code reads as 0 and a missing text as empty.
RestApiError AbstractRestApiCommand::parseError(QJsonObject reply) {
    RestApiError error;
    if (!reply.value("result").isObject())
        return error;
    const QJsonObject result = reply.value("result").toObject();
    if (!result.value("success").isBool())
        return error;
    if (result.value("success").toBool()) {
        error.valid = true;
        error.success = true;
        return error;
    }
    if (!result.value("error").isObject())
        return error;
    const QJsonObject details = result.value("error").toObject();
    error.valid = true;
    error.text = details.value("text").toString();
    error.code = details.value("code").toInt(0);
    return error;
}

QUrl AbstractRestApiCommand::requestUrl() const { return url_; }

QByteArray AbstractRestApiCommand::requestBody() const { return body_; }

} // namespace tessarine
