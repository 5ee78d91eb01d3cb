#include "common/commands/libraryrequestqueue.h"

#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkReply>

#include <utility>

namespace tessarine {

namespace {

const char* const kQueueName = "tessarine-library-request-queue";

QString refusalDetails(const DiffApiError& error, bool linkEnded, bool notHeld) {
    if (!error.result.errorText.isEmpty())
        return error.result.errorText;
    // No answer came, and the server's library read afterwards does not hold the edit.
    if (notHeld && linkEnded)
        return QObject::tr("The link to the server ended before it answered, and the server's "
                           "library does not hold the edit.");
    if (notHeld)
        return QObject::tr("No answer came from the server (%1), and its library does not hold "
                           "the edit.")
            .arg(error.networkErrorText);
    if (error.networkError && !error.networkErrorText.isEmpty())
        return error.networkErrorText;
    if (error.result.httpStatus != 0)
        return QObject::tr("The server answered with status %1.").arg(error.result.httpStatus);
    return QObject::tr("The request could not be sent.");
}

} // namespace

LibraryRequestQueue::LibraryRequestQueue(Session* session) : QObject(session), session_(session) {
    setObjectName(QLatin1String(kQueueName));
    // Queued: the stack is still inside the call that moved its index, and may go on using
    // the command next to it.
    if (QUndoStack* stack = session->getQUndoStack())
        connect(stack, &QUndoStack::indexChanged, this,
                &LibraryRequestQueue::dropObsoleteNeighbours, Qt::QueuedConnection);
    if (MediaLibraryApi* api = session->getMediaLibraryApi())
        connect(api, &MediaLibraryApi::mediaLibraryRead, this, &LibraryRequestQueue::onLibraryRead);
}

LibraryRequestQueue* LibraryRequestQueue::of(Session* session) {
    for (QObject* child : session->children())
        if (child->objectName() == QLatin1String(kQueueName))
            return static_cast<LibraryRequestQueue*>(child);
    return new LibraryRequestQueue(session);
}

void LibraryRequestQueue::enqueue(AbstractDiffApiCommand* command, const Patch& patch,
                                  const Patch& inverse, bool redoing) {
    waiting_.push_back(Step{command, patch, inverse, redoing, command->text()});
    if (!inFlight_)
        sendNext();
}

void LibraryRequestQueue::sendNext() {
    if (inFlight_ || waiting_.empty())
        return;
    current_ = std::move(waiting_.front());
    waiting_.pop_front();
    inFlight_ = true;
    MediaLibraryApi* api = session_->getMediaLibraryApi();
    QNetworkReply* reply = api ? api->patchMediaLibrary(current_.patch) : nullptr;
    if (!reply) {
        // Handled once the stack's own call that queued the request has returned: the stack
        // cannot be moved from inside it.
        QTimer::singleShot(0, this, [this] {
            const Step step = std::move(current_);
            inFlight_ = false;
            refuse(step, DiffApiError{true, {}, {}}, false);
            sendNext();
        });
        return;
    }
    // Qt sends a request again when the connection it went on ends without an answer; a refusal
    // of that second connection says nothing of the first request, which reached the server.
    connect(reply, &QNetworkReply::requestSent, this, [this] { current_.sent = true; });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void LibraryRequestQueue::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    const Step step = std::move(current_);
    inFlight_ = false;
    DiffApiError error;
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "Failed due network error: " << reply->errorString() << reply->error();
        error.networkError = true;
        error.networkErrorText = reply->errorString();
        // A refusal by the server still carries its reason.
        if (answered)
            error.result = AbstractDiffApiCommand::parseResult(reply);
    } else {
        error.result = AbstractDiffApiCommand::parseResult(reply);
    }
    if (step.command) {
        if (step.redoing)
            step.command->redoResult(error);
        else
            step.command->undoResult(error);
    }
    const bool linkEnded = !answered && reply->error() == QNetworkReply::OperationCanceledError;
    // Without an answer the server may have applied the edit all the same, unless the request
    // never reached it.
    const bool neverArrived = !step.sent &&
                              (reply->error() == QNetworkReply::ConnectionRefusedError ||
                               reply->error() == QNetworkReply::HostNotFoundError);
    if (!answered && error.networkError && !neverArrived) {
        current_ = step;
        awaitLibrary(error, linkEnded);
        return;
    }
    if (error.networkError || !error.result.success)
        refuse(step, error, linkEnded);
    sendNext();
}

void LibraryRequestQueue::awaitLibrary(const DiffApiError& error, bool linkEnded) {
    inFlight_ = true;
    unsettled_ = true;
    unsettledError_ = error;
    unsettledByLinkEnd_ = linkEnded;
    qInfo() << "No answer to the library request of" << current_.text
            << "; it is settled by the server's library once read";
    // A link that is still up reads the library now; after the end of a link the next
    // connection reads it. Asked once the session has done with the link's end, which aborted
    // the request.
    QTimer::singleShot(0, this, [this] {
        MediaLibraryApi* api = session_->getMediaLibraryApi();
        if (unsettled_ && api && session_->isConnected() &&
            session_->connectionProvider()->connectionStatus() ==
                sessionConnection::ConnectionStatus::Connected &&
            !api->isLoadingLibrary())
            api->requestMediaLibrary();
    });
}

bool LibraryRequestQueue::holdsEdit(const Step& step) const {
    const MediaLibrary* library = session_->getMediaLibrary();
    if (!library)
        return false;
    const Json held = library->toJson();
    Json before = held;
    if (!step.inverse.apply(before))
        return false;
    Json again = before;
    return step.patch.apply(again) && again == held;
}

void LibraryRequestQueue::onLibraryRead() {
    if (!unsettled_)
        return;
    const Step step = std::move(current_);
    unsettled_ = false;
    inFlight_ = false;
    if (holdsEdit(step))
        qInfo() << "The server's library holds" << step.text << "though no answer came";
    else
        refuse(step, unsettledError_, unsettledByLinkEnd_, true);
    sendNext();
}

void LibraryRequestQueue::refuse(const Step& step, const DiffApiError& error, bool linkEnded,
                                 bool notHeld) {
    // The title is rich text around the command's name, which may hold a name from the
    // server; the server's reason is shown as plain text. A request that got no answer was
    // not refused by the server: it could not be done.
    const QString name = Notification::plainText(step.text);
    const bool answered = error.result.httpStatus != 0;
    const QString title =
        answered ? (step.redoing ? tr("The server refused to redo \"%1\"")
                                 : tr("The server refused to undo \"%1\""))
                 : (step.redoing ? tr("Could not redo \"%1\"") : tr("Could not undo \"%1\""));
    if (NotificationManagerImpl* notifications = NotificationManagerImpl::instance())
        notifications->createNotification(
            Notification::MessageType::ErrorMessage,
            QStringLiteral("<b>") + title.arg(name) + QStringLiteral("</b>"),
            Notification::plainText(refusalDetails(error, linkEnded, notHeld)));
    // Told before the stack is put back, which may delete the command.
    if (step.command)
        Q_EMIT step.command->refused();
    rewind(step);
}

void LibraryRequestQueue::rewind(const Step& step) {
    // Every step queued behind the refused one was made on the premise that it went through:
    // dropped unsent, each is refused as well.
    const std::deque<Step> dropped = std::exchange(waiting_, {});
    for (const Step& later : dropped)
        if (later.command)
            Q_EMIT later.command->refused();
    QUndoStack* stack = session_->getQUndoStack();
    if (!stack)
        return;

    // The server holds each command of these steps as it did before the first of them. A
    // command the stack no longer has claims nothing, whatever the server holds.
    struct Touched {
        QPointer<AbstractDiffApiCommand> command;
        bool applied = false;
    };
    std::vector<Touched> touched;
    const auto touch = [&touched](const Step& s) {
        if (!s.command)
            return;
        for (const Touched& t : touched)
            if (t.command == s.command)
                return;
        touched.push_back({s.command, !s.redoing});
    };
    touch(step);
    for (const Step& later : dropped)
        touch(later);

    const auto positionOf = [stack](const AbstractDiffApiCommand* command) {
        const QUndoCommand* wanted = static_cast<const AbstractSessionCommand*>(command);
        for (int i = 0; i < stack->count(); ++i)
            if (stack->command(i) == wanted)
                return i;
        return -1;
    };
    // Moving the index steps over every command between, the operator's scene edits too: only
    // a command right next to it is moved across, and then it alone is told (sending nothing).
    rewinding_ = true;
    for (bool moved = true; moved;) {
        moved = false;
        for (auto t = touched.begin(); t != touched.end(); ++t) {
            const int position = t->command ? positionOf(t->command.data()) : -1;
            const bool done = position >= 0 && position < stack->index();
            const bool settled = position < 0 || done == t->applied;
            const bool below = !settled && !t->applied && position == stack->index() - 1;
            const bool above = !settled && t->applied && position == stack->index();
            if (!settled && !below && !above)
                continue;
            if (below)
                stack->undo();
            else if (above)
                stack->redo();
            touched.erase(t);
            moved = true;
            break;
        }
    }
    rewinding_ = false;
    // The others sit behind edits made since, which stay done or undone as they are: these
    // leave the history instead, and never send again.
    for (const Touched& t : touched)
        if (t.command)
            t.command->setObsolete(true);
    dropObsoleteNeighbours();
}

void LibraryRequestQueue::dropObsoleteNeighbours() {
    QUndoStack* stack = session_->getQUndoStack();
    if (!stack)
        return;
    // The stack deletes an obsolete command it reaches without running it, and the operator's
    // next undo or redo then finds a step that is still in the history.
    while (stack->index() > 0 && stack->command(stack->index() - 1)->isObsolete())
        stack->undo();
    while (stack->index() < stack->count() && stack->command(stack->index())->isObsolete())
        stack->redo();
}

} // namespace tessarine
