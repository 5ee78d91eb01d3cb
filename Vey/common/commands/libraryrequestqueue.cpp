#include "common/commands/libraryrequestqueue.h"

#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/session.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkReply>

#include <utility>

namespace tessarine {

namespace {

const char* const kQueueName = "tessarine-library-request-queue";

QString refusalDetails(const DiffApiError& error) {
    if (!error.result.errorText.isEmpty())
        return error.result.errorText;
    if (error.networkError && !error.networkErrorText.isEmpty())
        return error.networkErrorText;
    if (error.result.httpStatus != 0)
        return QObject::tr("The server answered with status %1.").arg(error.result.httpStatus);
    return QObject::tr("The request could not be sent.");
}

} // namespace

LibraryRequestQueue::LibraryRequestQueue(Session* session) : QObject(session), session_(session) {
    setObjectName(QLatin1String(kQueueName));
}

LibraryRequestQueue* LibraryRequestQueue::of(Session* session) {
    for (QObject* child : session->children())
        if (child->objectName() == QLatin1String(kQueueName))
            return static_cast<LibraryRequestQueue*>(child);
    return new LibraryRequestQueue(session);
}

void LibraryRequestQueue::enqueue(AbstractDiffApiCommand* command, const Patch& patch,
                                  bool redoing) {
    waiting_.push_back(Step{command, patch, redoing, command->text()});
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
            refuse(step, DiffApiError{true, {}, {}});
            sendNext();
        });
        return;
    }
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void LibraryRequestQueue::onFinished(QNetworkReply* reply) {
    reply->deleteLater();
    const Step step = std::move(current_);
    inFlight_ = false;
    DiffApiError error;
    if (reply->error() != QNetworkReply::NoError) {
        qWarning() << "Failed due network error: " << reply->errorString();
        error.networkError = true;
        error.networkErrorText = reply->errorString();
        // A refusal by the server still carries its reason.
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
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
    if (error.networkError || !error.result.success)
        refuse(step, error);
    sendNext();
}

void LibraryRequestQueue::refuse(const Step& step, const DiffApiError& error) {
    // The title is rich text around the command's name, which may hold a name from the
    // server; the server's reason is shown as plain text.
    const QString name = Notification::plainText(step.text);
    const QString title = step.redoing ? tr("The server refused to redo \"%1\"").arg(name)
                                       : tr("The server refused to undo \"%1\"").arg(name);
    if (NotificationManagerImpl* notifications = NotificationManagerImpl::instance())
        notifications->createNotification(Notification::MessageType::ErrorMessage,
                                          QStringLiteral("<b>") + title + QStringLiteral("</b>"),
                                          Notification::plainText(refusalDetails(error)));
    rewind(step);
    if (step.command)
        Q_EMIT step.command->refused();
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
    int position = -1;
    if (step.command) {
        const QUndoCommand* command = static_cast<const AbstractSessionCommand*>(step.command.data());
        for (int i = 0; i < stack->count(); ++i)
            if (stack->command(i) == command) {
                position = i;
                break;
            }
    }
    rewinding_ = true;
    if (position < 0)
        stack->clear(); // the refused step is no longer in the history: none can be told truly
    else
        stack->setIndex(step.redoing ? position : position + 1);
    rewinding_ = false;
}

} // namespace tessarine
