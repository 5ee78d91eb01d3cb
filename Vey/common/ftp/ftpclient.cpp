/*
 * Carries out file requests on an FTP server, one at a time, by queuing commands with a worker
 * that reports back through signals. A request is either refused at once or recorded as the active
 * command; the finish that carries its id clears the record and emits the matching finished
 * signal. Uploads go to a partial path and are renamed once whole, so one request may span several
 * commands. State changes drive the login, the reconnecting with a growing delay and the ending of
 * requests cut off by a lost connection.
 */
#include "common/ftp/ftpclient.h"

#include "common/filesystem/pathutils.h"
#include "common/ftp/ftpclient_p.h"
#include "common/ftp/ftpworker.h"
#include "common/ftp/logfilesclientftp.h"

#include <QtCore/QTimer>

namespace tessarine {

namespace {

// One minute; signs of activity restart the timer, so that it fires after a quiet interval.
constexpr int kKeepaliveIntervalMs = 60000;

const char* ftpStateName(int state) {
    // The QFtp state number is the index, from 0 for Unconnected to 5 for Closing, so the order of
    // the names matters.
    static const char* const names[] = {"Unconnected", "HostLookup", "Connecting",
                                        "Connected",   "LoggedIn",   "Closing"};
    return state >= 0 && state <= 5 ? names[state] : "";
}

const char* ftpCommandName(int command) {
    static const char* const names[] = {"None",     "SetTransferMode",
                                        "SetProxy", "ConnectToHost",
                                        "Login",    "Close",
                                        "List",     "Cd",
                                        "Get",      "Put",
                                        "Remove",   "Mkdir",
                                        "Rmdir",    "Rename",
                                        "Noop",     "RawCommand"};
    return command >= 0 && command <= 15 ? names[command] : "?";
}

// Wraps a state number so that the stream operator below prints its name; a plain int would be
// printed as a number.
struct FtpStateText {
    int state;
};

QDebug operator<<(QDebug debug, FtpStateText state) {
    QDebugStateSaver saver(debug);
    debug.noquote() << ftpStateName(state.state);
    return debug;
}

// A link is a folder unless its name looks like a file's ("clip.mov"); one rule for the
// listing's entries and for the kinds kept for removals.
ClientFileSystemType entryType(const QUrlInfo& info) {
    if (info.isSymLink()) {
        const QString name = info.name();
        // The first dot decides: "clip.mov" has it at index 4 of 8 characters and is a file, while
        // "media" (-1), ".cache" (0) and "old." (3 of 4) count as folders.
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        return dot < 1 || dot >= name.size() - 1 ? ClientFileSystemType::Directory
                                                 : ClientFileSystemType::File;
    }
    return info.isDir() ? ClientFileSystemType::Directory : ClientFileSystemType::File;
}

// A line break in a path would add commands of its own.
bool hasControlCharacters(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    return false;
}

// Tells the commands whose end is owed to the caller as a finished signal from connects, logins
// and keepalives, which end without one.
bool isRequest(QFtp::Command command) {
    switch (command) {
    case QFtp::List:
    case QFtp::Get:
    case QFtp::Put:
    case QFtp::Remove:
    case QFtp::Rmdir:
    case QFtp::Mkdir:
    case QFtp::Rename: return true;
    default: return false;
    }
}

} // namespace

QDebug operator<<(QDebug debug, const FtpClientPrivate::ActiveCommand& command) {
    QDebugStateSaver saver(debug);
    debug.nospace().noquote();
    if (command.command == QFtp::None && command.id == 0) {
        debug << "( - )";
        return debug;
    }
    debug << "(" << ftpCommandName(command.command) << " - ID: " << command.id;
    if (command.aborted)
        debug << " ABORTED";
    if (!command.parameters.isEmpty()) {
        debug << ", parameters: [";
        for (qsizetype i = 0; i < command.parameters.size(); ++i) {
            if (i)
                debug << ", ";
            const QVariant& parameter = command.parameters.at(i);
            if (parameter.isValid())
                debug.quote() << parameter.toString();
            else
                debug << "*invalid*";
            // quote() changes the stream itself, so it is turned off again before the next
            // separator is written.
            debug.noquote();
        }
        debug << "]";
    }
    debug << ")";
    return debug;
}

FtpClientPrivate::FtpClientPrivate(FtpClient* client)
    : QObject(client), client(client), keepaliveTimer(new QTimer()), reconnectTimer(new QTimer()),
      worker_(new FtpWorker()) {
    // The worker's signals reach this thread from its event loop, never inside a call of the
    // client: they are handled as they come, without another turn of the loop each.
    connect(worker_, &FtpWorker::commandFinished, this, &FtpClientPrivate::onFtpCommandFinished);
    connect(worker_, &FtpWorker::stateChanged, this, &FtpClientPrivate::onFtpStateChanged);
    connect(worker_, &FtpWorker::listInfo, this, &FtpClientPrivate::onFtpListInfo);
    connect(worker_, &FtpWorker::commandStarted, this, &FtpClientPrivate::onFtpCommandStarted);
    connect(worker_, &FtpWorker::dataTransferProgress, this,
            &FtpClientPrivate::onDataTransferProgressed);
    connect(keepaliveTimer, &QTimer::timeout, this, &FtpClientPrivate::onKeepaliveTimer);
    connect(reconnectTimer, &QTimer::timeout, this, &FtpClientPrivate::onReconnectTimer);
    keepaliveTimer->setInterval(kKeepaliveIntervalMs);
    keepaliveTimer->start();
    reconnectTimer->setSingleShot(true);
    // Comes after the connects above, so that the engine's first signals find their handlers.
    worker_->startEngine();
}

FtpClientPrivate::~FtpClientPrivate() {
    // The timers were made without a parent, so nothing else would delete them.
    delete keepaliveTimer;
    delete reconnectTimer;
    // The worker's thread is ended and joined before the worker goes.
    delete worker_;
}

bool FtpClientPrivate::isLoading() const {
    // Busy means an active command, a lost transfer whose device is still to come back, or an
    // engine between unconnected and logged in. Connected still counts as busy, because the login
    // has yet to pass.
    const int state = worker_->ftpState();
    return activeCommand_.id != 0 || activeCommand_.command != QFtp::None ||
           lostTransfer_.id != 0 || (state != QFtp::Unconnected && state != QFtp::LoggedIn);
}

void FtpClientPrivate::setCurrentServer(const QString& host, int port) {
    currentHost = host;
    currentPort = port;
}

void FtpClientPrivate::setActiveCommand(QFtp::Command command, int id,
                                        const QList<QVariant>& parameters) {
    // Clearing an already empty record ends here, so it sends no second signal.
    if (id == activeCommand_.id)
        return;
    const ActiveCommand previous = activeCommand_;
    activeCommand_ = ActiveCommand{command, id, parameters, false};
    qCDebug(LogFilesClientFtp) << "Changed current active FTP command request:" << activeCommand_
                               << ", previous:" << previous << ", host:" << currentHost;
    // Told when the record leaves or reaches idle. One running command replacing another, as a
    // login does with its connect, sends nothing.
    if (id == 0 || previous.id == 0)
        Q_EMIT client->isLoadingChanged(isLoading());
}

void FtpClientPrivate::setActiveCommand(QFtp::Command command, int id, const QVariant& parameter) {
    setActiveCommand(command, id, QList<QVariant>{parameter});
}

bool FtpClientPrivate::startCommand(QFtp::Command command, int id,
                                    const QList<QVariant>& parameters) {
    // Id 0 is the worker's refusal. The record stays as it was, so the false returned to the
    // caller is followed by no finished signal.
    if (id == 0) {
        qCWarning(LogFilesClientFtp) << "The FTP engine did not take the" << ftpCommandName(command)
                                     << "request on host" << currentHost;
        return false;
    }
    setActiveCommand(command, id, parameters);
    return true;
}

bool FtpClientPrivate::startUpload(int id, const QString& filePath, const QString& partialPath) {
    // The final path comes first because the progress and finished signals report parameter 0:
    // they name the file the caller asked for, not the partial one.
    if (!startCommand(QFtp::Put, id, {filePath, partialPath}))
        return false;
    // The rename or removal that follows replaces id, but the device is handed back under the
    // transfer's own id, which finishRequest() asks for at the end.
    activeCommand_.transferId = id;
    return true;
}

int FtpClientPrivate::connectToHost() {
    const int id = worker_->connectToHost(currentHost, static_cast<quint16>(currentPort));
    // Held until the engine starts the command, so that state news can be matched to its attempt
    // and connectToServer() can refuse a second connect meanwhile.
    if (id)
        queuedAttempts_.append(id);
    return id;
}

void FtpClientPrivate::closeAttempts() {
    // With a connect of id 4 and a close of id 6, attempt 4 counts as over (4 < 6), while a later
    // connect, say 7, does not.
    const int closeId = worker_->disconnectServer();
    // Command ids only grow: every connect queued so far comes before the close.
    if (closeId)
        attemptsEndedBefore_ = closeId;
    queuedAttempts_.clear();
}

void FtpClientPrivate::setActiveFileListing(const QString& path, int id) {
    activeFileListing_ = ActiveFileListing{id, path, {}};
}

void FtpClientPrivate::setReconnect(bool on) {
    // The count restarts only if reconnecting was off. Turning it on again during a series of
    // failed attempts keeps the delay growing.
    if (!reconnect_)
        reconnectAttempts_ = 0;
    reconnect_ = on;
    if (!on)
        reconnectTimer->stop();
}

void FtpClientPrivate::abort() {
    qCDebug(LogFilesClientFtp) << "Requesting abort for the current FTP operation:"
                               << activeCommand_ << "- Host:" << currentHost;
    // The mark makes a request end as failed even when its command finishes without an error, as
    // it may if it was already done when the abort arrived.
    activeCommand_.aborted = true;
    worker_->abort();
}

void FtpClientPrivate::finishFileListing(bool succeeded) {
    QList<ClientFileSystemInfo> infos;
    infos.reserve(activeFileListing_.entries.size());
    for (const QUrlInfo& entry : std::as_const(activeFileListing_.entries)) {
        // The type also decides the final "/" of the path, so a link taken for a folder gets one
        // too.
        const ClientFileSystemType type = entryType(entry);
        infos.append(ClientFileSystemInfo{type, entry.name(),
                                          joinPath(activeFileListing_.path, entry.name(),
                                                   type == ClientFileSystemType::Directory),
                                          entry.size(), entry.isSymLink()});
    }
    // Copied, and the record reset, before the signal: a slot may request the next listing at
    // once, which writes to the same record.
    const QString path = activeFileListing_.path;
    qCDebug(LogFilesClientFtp) << "Finished directory" << path << "listing with" << infos.size()
                               << "entries. Succeeded:" << (succeeded ? "true" : "false")
                               << " - Host:" << currentHost;
    activeFileListing_ = ActiveFileListing{0, QStringLiteral(""), {}};
    Q_EMIT client->listFinished(path, infos, succeeded);
}

// remove() is given just a path, yet FTP deletes files and folders by different commands. The
// kinds learnt from listings, created folders and renames tell which one to send.
void FtpClientPrivate::addPathType(const QString& path, ClientFileSystemType type) {
    pathTypes_.insert(path, type);
}

bool FtpClientPrivate::removePathType(const QString& path) { return pathTypes_.remove(path) > 0; }

ClientFileSystemType FtpClientPrivate::getPathType(const QString& path) const {
    // The lookup takes the path as written: a listed folder is stored with its final "/" and is
    // not found without it.
    const auto found = pathTypes_.constFind(path);
    if (found != pathTypes_.constEnd())
        return found.value();
    qWarning() << "Unimplemented code.";
    return path.endsWith(QLatin1Char('/')) ? ClientFileSystemType::Directory
                                           : ClientFileSystemType::Unknown;
}

void FtpClientPrivate::onFtpStateChanged(int state) {
    qCDebug(LogFilesClientFtp) << "FTP state changed from" << FtpStateText{lastState_} << "to"
                               << FtpStateText{state} << "on host" << currentHost;
    if (state == lastState_)
        return;
    // Late news of an attempt closed on request: it neither logs in nor counts as failed.
    const bool attemptOver = attempt_ < attemptsEndedBefore_;
    if (lastState_ != QFtp::LoggedIn)
        Q_EMIT client->isLoadingChanged(isLoading());
    switch (state) {
    case QFtp::Unconnected: {
        qCDebug(LogFilesClientFtp) << "FTP is now disconnected from" << currentHost;
        // Goes out before the failure of a lost request, so listeners know of the dropped link by
        // then. It is also sent for an attempt that never got connected.
        Q_EMIT client->isServerConnectedChanged(false);
        // An attempt of ours (not a disconnection asked for) that never logged in.
        const bool failedAttempt = reconnect_ && !attemptLoggedIn_ && !attemptOver;
        // The server answered but did not take the login (it may close the connection itself
        // before the refusal's finish arrives).
        const bool loginRefused = attemptAnswered_;
        // Both flags start afresh for the next attempt; the values that describe the one just
        // ended were read above.
        attemptAnswered_ = false;
        attemptLoggedIn_ = false;
        const ActiveCommand lost = activeCommand_;
        // A transfer's device is still the worker's until the engine has let its command go:
        // the request ends, as failed, with that finish. Any other request ends here (an
        // upload past its transfer too: its partial file stays, under its hidden name).
        if ((lost.command == QFtp::Get || lost.command == QFtp::Put) && lost.step == Step::Transfer)
            lostTransfer_ = lost;
        // With a transfer set aside in lostTransfer_, isLoading() stays true after this, so the
        // client is not free until the device is back.
        setActiveCommand(QFtp::None, 0, QList<QVariant>());
        if (isRequest(lost.command) && lostTransfer_.id != lost.id) {
            errorText_ = QStringLiteral("Server disconnected");
            finishRequest(lost, false);
        }
        if (reconnect_) {
            ++reconnectAttempts_;
            const quint32 attempts = static_cast<quint32>(reconnectAttempts_);
            // The delay grows with the square of the attempts: 100 ms, 400 ms, 900 ms and so on to
            // 57.6 s at the 24th. The 25th would give 62.5 s and is cut to 60 s.
            const quint32 delay = std::min<quint32>(attempts * attempts * 100u, 60000u);
            qCDebug(LogFilesClientFtp).nospace() << "Reconnecting to " << currentHost << ":"
                                                 << currentPort << " in " << delay << " ms";
            reconnectTimer->start(static_cast<int>(delay));
        }
        // The timer is already running here, so a slot that answers the failure with
        // disconnectServer() stops it and cancels the retry.
        if (failedAttempt)
            Q_EMIT client->connectionFailed(loginRefused);
        break;
    }
    case QFtp::HostLookup:
        // Switched on as soon as the lookup begins, so that a host that cannot be reached is tried
        // again too. An attempt already closed must not turn back on what disconnectServer()
        // turned off.
        if (!attemptOver)
            setReconnect(true);
        break;
    case QFtp::Connecting:
    case QFtp::Closing: break;
    case QFtp::Connected: {
        // Its login would be queued behind the newer attempt's connect and sent on that
        // connection; refused, the engine would drop the newer attempt's own login, whose
        // finish would then never come.
        if (attemptOver) {
            qCDebug(LogFilesClientFtp) << "Not logging in to" << currentHost
                                       << "on a connection closed on request";
            break;
        }
        qCDebug(LogFilesClientFtp) << "Requesting FTP login... Host:" << currentHost;
        // From here on, a connection that ends before the login has passed is reported as a
        // refused login, not as a server that did not answer.
        attemptAnswered_ = true;
        const int id = worker_->login(credentials_.username, credentials_.password);
        setActiveCommand(QFtp::Login, id, QList<QVariant>());
        setReconnect(true);
        break;
    }
    case QFtp::LoggedIn:
        qCDebug(LogFilesClientFtp) << "FTP is now connected to" << currentHost;
        // A login that worked starts the back-off afresh.
        reconnectAttempts_ = 0;
        // Keeps the later loss of this connection from being reported as a failed attempt.
        attemptLoggedIn_ = true;
        // The login is over once the server took it, though the engine's finish of it arrives
        // only after this state: dropped now, so that a request made on the news below is not
        // refused as busy (the later finish finds no record and does nothing).
        if (activeCommand_.command == QFtp::Login)
            setActiveCommand(QFtp::None, 0, QList<QVariant>());
        Q_EMIT client->isLoadingChanged(isLoading());
        Q_EMIT client->isServerConnectedChanged(true);
        break;
    default:
        qCWarning(LogFilesClientFtp) << "Unhandled FTP state:" << state << ", host:" << currentHost;
        break;
    }
    // Set last, because the checks above compare with the state before this change.
    lastState_ = state;
}

void FtpClientPrivate::onFtpCommandFinished(int requestId, bool error) {
    // A copy, since slots called below may start something new and overwrite the record, while the
    // comparison by id needs the command that was active on entry.
    const ActiveCommand previous = activeCommand_;
    QString text;
    if (error) {
        const int code = worker_->getError(&text);
        qCWarning(LogFilesClientFtp)
            << "Failed FTP command request on host" << currentHost << "with ID:" << requestId
            << "- Current request:" << previous << ", error:" << code << "=" << text;
        // The lines of a server's reply end as the protocol ends them; the reader's end of line.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    } else {
        qCDebug(LogFilesClientFtp) << "Finished FTP command request on host" << currentHost
                                   << "with ID:" << requestId << "- Current request:" << previous;
    }
    // The engine has let go of a transfer cut off by a lost connection, so its request can end
    // now. It ends as failed whatever the command's own result was.
    if (lostTransfer_.id != 0 && lostTransfer_.id == requestId) {
        const ActiveCommand lost = lostTransfer_;
        // Cleared before the signals go out, since isLoading() counts it.
        lostTransfer_ = ActiveCommand{};
        Q_EMIT client->isLoadingChanged(isLoading());
        errorText_ = text.isEmpty() ? QStringLiteral("Server disconnected") : text;
        finishRequest(lost, false);
    }
    // The finish of a keepalive, or of a connect whose login is under way, leaves the record of
    // the request it is not.
    if (previous.id == requestId) {
        bool succeeded = !error && !previous.aborted;
        // True means that another command of the same upload is queued: the record stays active
        // and no finished signal goes out yet.
        if (previous.command == QFtp::Put && continueUpload(error, text, &succeeded)) {
            keepaliveTimer->start();
            return;
        }
        // Cleared before the finished signal, so that a slot can make the next request from inside
        // it; with the record still set, the client would refuse it as busy.
        setActiveCommand(QFtp::None, 0, QList<QVariant>());
        // The refusal below goes to the worker directly, not through
        // FtpClient::disconnectServer(), which would switch the reconnecting off.
        if (previous.command == QFtp::Login) {
            // Refused credentials: rather than stay connected and refuse every request, drop
            // the connection; it is tried again after the back-off.
            if (error)
                worker_->disconnectServer();
        } else if (isRequest(previous.command)) {
            // An upload's text is that of its first failed step, kept by continueUpload.
            if (previous.command != QFtp::Put)
                errorText_ = text;
            finishRequest(previous, succeeded);
        } else {
            qCWarning(LogFilesClientFtp) << "Unhandled post clean-up for finished command"
                                         << previous << "on host" << currentHost;
        }
    }
    keepaliveTimer->start();
}

// Moves an upload on by one step: a whole transfer leads to the rename, a failed transfer or
// rename to the removal of the partial file. Returns true while a next command is queued; on false
// the upload is over and succeeded holds its result.
bool FtpClientPrivate::continueUpload(bool error, const QString& errorText, bool* succeeded) {
    ActiveCommand& upload = activeCommand_;
    const QString filePath = upload.parameters.value(0).toString();
    const QString partialPath = upload.parameters.value(1).toString();
    // A step that passed still ends the upload when an abort came meanwhile.
    const bool stepPassed = !error && !upload.aborted;
    // The engine's text is preferred; "Aborted" is used when the command itself passed but an
    // abort had been asked for.
    const QString reason = error ? errorText : QStringLiteral("Aborted");
    switch (upload.step) {
    case Step::Transfer: {
        if (!stepPassed)
            return discardUpload(reason);
        // Until this rename the data stand under the partial name, so a transfer that breaks off
        // leaves no half-written file under the real one.
        const int id = worker_->rename(partialPath, filePath);
        if (id == 0) {
            errorText_ = QStringLiteral("Server disconnected");
            *succeeded = false;
            return false;
        }
        qCDebug(LogFilesClientFtp) << "Stored" << partialPath << "whole; renaming it to" << filePath
                                   << "on host" << currentHost;
        // The finish to wait for is now that of the rename, so the record takes its id and keeps
        // its parameters.
        upload.id = id;
        upload.step = Step::Publish;
        return true;
    }
    case Step::Publish:
        if (!stepPassed)
            return discardUpload(reason);
        // A text left by an earlier failed request must not outlive a success, after which
        // errorString() is empty.
        errorText_.clear();
        *succeeded = true;
        return false;
    // A removal that worked arrives here as a success, so the result is set to false by hand: the
    // upload itself failed.
    case Step::Discard:
        // The text of the step that failed stays the request's.
        if (error)
            qCWarning(LogFilesClientFtp) << "Failed to remove the partial upload" << partialPath
                                         << "on host" << currentHost << ":" << errorText;
        *succeeded = false;
        return false;
    }
    return false;
}

bool FtpClientPrivate::discardUpload(const QString& reason) {
    ActiveCommand& upload = activeCommand_;
    errorText_ = reason;
    const QString partialPath = upload.parameters.value(1).toString();
    const int id = worker_->removeFile(partialPath);
    // With no removal queued the request ends at once. The caller's result is already false, from
    // the step that failed or was aborted.
    if (id == 0)
        return false;
    qCDebug(LogFilesClientFtp) << "Removing the partial upload" << partialPath << "on host"
                               << currentHost;
    upload.id = id;
    upload.step = Step::Discard;
    return true;
}

// Turns an ended command into the client's finished signal and, on success, updates the known
// kinds of paths. Callers first take the command out of its record and set errorText_, because
// slots may read errorString() inside the signal.
void FtpClientPrivate::finishRequest(const ActiveCommand& command, bool succeeded) {
    const QString p0 = command.parameters.value(0).toString();
    switch (command.command) {
    case QFtp::List:
        if (command.id == activeFileListing_.id)
            finishFileListing(succeeded);
        else
            qCWarning(LogFilesClientFtp)
                << "FTP list operation" << command.id << "finished on host" << currentHost
                << ", but it didn't match the last file listing operation" << activeFileListing_.id;
        break;
    case QFtp::Get:
    case QFtp::Put:
        // The worker hands the device back before it reports the command's end; reading that
        // record here also orders the caller's next use of the device after the worker's last.
        if (!worker_->isDeviceHandedBack(command.transferId ? command.transferId : command.id))
            qCWarning(LogFilesClientFtp) << "The transfer" << command << "ended on host"
                                         << currentHost << "before its device was handed back";
        if (command.command == QFtp::Get)
            Q_EMIT client->readFinished(p0, succeeded);
        else
            Q_EMIT client->writeFinished(p0, succeeded);
        break;
    case QFtp::Remove:
        if (succeeded)
            removePathType(p0);
        Q_EMIT client->removeFinished(p0, ClientFileSystemType::File, succeeded);
        break;
    case QFtp::Rmdir:
        if (succeeded)
            removePathType(p0);
        Q_EMIT client->removeFinished(p0, ClientFileSystemType::Directory, succeeded);
        break;
    // Storing the kind lets a folder just made be removed without being listed first.
    case QFtp::Mkdir:
        if (succeeded)
            addPathType(p0, ClientFileSystemType::Directory);
        Q_EMIT client->createFinished(p0, ClientFileSystemType::Directory, succeeded);
        break;
    case QFtp::Rename: {
        const QString from = p0;
        const QString to = command.parameters.value(1).toString();
        // Renames and moves go out as the same FTP command; the third parameter, true for a move,
        // picks the signal that the caller waits for.
        const bool isMove = command.parameters.size() >= 3 && command.parameters.at(2).toBool();
        // Looked up before the update below, which takes the old path's entry away on success.
        const ClientFileSystemType type = getPathType(from);
        if (succeeded) {
            addPathType(to, type);
            removePathType(from);
        }
        if (isMove)
            Q_EMIT client->moveFinished(from, to, type, succeeded);
        else
            Q_EMIT client->renameFinished(to, type, succeeded);
        break;
    }
    default: break;
    }
}

void FtpClientPrivate::onFtpCommandStarted(int requestId) {
    // The state news that follows is this attempt's.
    if (queuedAttempts_.contains(requestId)) {
        attempt_ = requestId;
        // Older ids go too, since ids grow in the order of queuing: a start of 7 clears 5 and 7
        // but would leave 9.
        queuedAttempts_.removeIf([requestId](int id) { return id <= requestId; });
    }
    qCDebug(LogFilesClientFtp) << "Started FTP command on host" << currentHost
                               << "with ID:" << requestId << "- Current request:" << activeCommand_;
    keepaliveTimer->start();
}

void FtpClientPrivate::onFtpListInfo(QUrlInfo info) {
    if (activeFileListing_.id == 0) {
        qCWarning(LogFilesClientFtp) << "Received FTP list info event on host" << currentHost
                                     << ", but no active file listing is running";
    } else {
        const ClientFileSystemType type = entryType(info);
        // Stored as each entry arrives, so the kind is known even if the listing fails later.
        addPathType(
            joinPath(activeFileListing_.path, info.name(), type == ClientFileSystemType::Directory),
            type);
        activeFileListing_.entries.append(info);
    }
    keepaliveTimer->start();
}

void FtpClientPrivate::onDataTransferProgressed(qint64 bytesDone, qint64 bytesTotal) {
    // Late progress of a transfer cut off by a lost connection finds no active command and is
    // dropped.
    if (activeCommand_.id == 0)
        return;
    const QString path = activeCommand_.parameters.value(0).toString();
    if (activeCommand_.command == QFtp::Put)
        Q_EMIT client->writeProgressed(path, bytesDone, bytesTotal);
    else if (activeCommand_.command == QFtp::Get)
        Q_EMIT client->readProgressed(path, bytesDone, bytesTotal);
    keepaliveTimer->start();
}

void FtpClientPrivate::onKeepaliveTimer() {
    const int state = worker_->ftpState();
    // Nothing is sent while a command runs or a login is pending, as isLoading() is true then.
    if ((state == QFtp::Connected || state == QFtp::LoggedIn) && !isLoading()) {
        qCDebug(LogFilesClientFtp) << "Sending keepalive command to host" << currentHost;
        // The id is not recorded, so a keepalive neither makes the client busy nor ends a request
        // when it finishes.
        worker_->noop();
    }
}

void FtpClientPrivate::onReconnectTimer() {
    // Checked again because connectToServer() may have been called during the delay, and a second
    // connect would disturb that attempt.
    if (worker_->ftpState() != QFtp::Unconnected)
        return;
    const int id = connectToHost();
    setActiveCommand(QFtp::ConnectToHost, id, QList<QVariant>());
}

FtpClient::FtpClient(QObject* parent) : FileSystemClient(parent), d(new FtpClientPrivate(this)) {}

// The private part is also a child of this object. Deleting it here ends the worker and its thread
// while the client's own part still exists, ahead of QObject's removal of children.
FtpClient::~FtpClient() { delete d; }

// The standard FTP control port, which connectToServer() takes when it is given a negative port.
int FtpClient::defaultPort() const { return 21; }

bool FtpClient::setCredentials(const ClientCredentials& credentials) {
    // Read when the next login is sent; a session already logged in goes on with the old ones.
    d->credentials() = credentials;
    return true;
}

const ClientCredentials& FtpClient::credentials() const { return d->credentials(); }

bool FtpClient::isServerConnected() const {
    const int state = d->worker()->ftpState();
    // Connected counts before the login has passed. Requests are still refused in that state,
    // because isLoading() is true until then.
    return state == QFtp::Connected || state == QFtp::LoggedIn;
}

bool FtpClient::isLoading() const { return d->isLoading(); }

QString FtpClient::errorString() const { return d->errorText(); }

bool FtpClient::connectToServer(QString host, int port) {
    if (port < 0)
        port = defaultPort();
    const int state = d->worker()->ftpState();
    qCDebug(LogFilesClientFtp) << "About to connect to FTP server" << host << ":" << port
                               << "- Current state:" << FtpStateText{state};
    if (state == QFtp::Connected || state == QFtp::LoggedIn) {
        qCWarning(LogFilesClientFtp)
            << "Unable to connect to the FTP server (connection already established)";
        return false;
    }
    // A second connect queued behind one still under way would start over on the socket the
    // first one uses, dropping its connection and the login queued for it.
    if (state == QFtp::HostLookup || state == QFtp::Connecting || d->attemptQueued()) {
        qCWarning(LogFilesClientFtp)
            << "Unable to connect to the FTP server (connection in progress)";
        return false;
    }
    // Set first: connectToHost() reads the host and port from here, and so do the later
    // reconnects.
    d->setCurrentServer(host, port);
    const int id = d->connectToHost();
    // True says just that the connect was queued; isServerConnectedChanged or connectionFailed
    // tells how it went.
    return d->startCommand(QFtp::ConnectToHost, id, {});
}

bool FtpClient::disconnectServer() {
    // Comes before the look at the state: during the wait for a reconnect the engine is
    // unconnected, so this call is what stops the retry, although the result is then false.
    d->setReconnect(false);
    const int state = d->worker()->ftpState();
    qCDebug(LogFilesClientFtp) << "About to close FTP. Host:" << d->currentHost
                               << ", Current state:" << FtpStateText{state};
    if (state == QFtp::Unconnected || state == QFtp::Closing)
        return false;
    d->closeAttempts();
    return true;
}

namespace {
// Requests are refused while not connected or busy, and for paths with control characters.
bool refused(const FtpClient& client, std::initializer_list<QString> paths) {
    for (const QString& path : paths)
        if (hasControlCharacters(path)) {
            qCWarning(LogFilesClientFtp) << "Refusing a path with a control character:" << path;
            return true;
        }
    // A busy client refuses instead of queuing, because there is a single active record and a
    // second request would overwrite the first.
    return !client.isServerConnected() || client.isLoading();
}
} // namespace

bool FtpClient::list(QString path) {
    if (refused(*this, {path}))
        return false;
    const int id = d->worker()->list(path);
    if (!d->startCommand(QFtp::List, id, {path}))
        return false;
    // Set after the command is queued, yet in time for its first entry, as the worker's signals
    // arrive through the event loop and not inside this call.
    d->setActiveFileListing(path, id);
    return true;
}

bool FtpClient::remove(QString path) {
    if (refused(*this, {path}))
        return false;
    // The kind picks the FTP command; when it is Unknown, nothing is sent and the request is
    // refused.
    switch (d->getPathType(path)) {
    case ClientFileSystemType::File:
        return d->startCommand(QFtp::Remove, d->worker()->removeFile(path), {path});
    case ClientFileSystemType::Directory:
        return d->startCommand(QFtp::Rmdir, d->worker()->removeDirectory(path), {path});
    default: return false;
    }
}

bool FtpClient::create(QString path, ClientFileSystemType type) {
    if (refused(*this, {path}))
        return false;
    if (type == ClientFileSystemType::Directory)
        return d->startCommand(QFtp::Mkdir, d->worker()->createDirectory(path), {path});
    if (type == ClientFileSystemType::File)
        qWarning() << "Unimplemented code.";
    qCWarning(LogFilesClientFtp) << "Unknown create operation type for path" << path << "on host"
                                 << d->currentHost;
    return false;
}

bool FtpClient::rename(QString path, QString newName) {
    if (refused(*this, {path, newName}))
        return false;
    // The new name takes the old one's place in the same folder.
    const bool folder = path.endsWith(QLatin1Char('/'));
    // For "/media/old/" the search starts at index 9, before the final "/", and finds the one at
    // 6. The parent is "/media/", and the name "new" gives "/media/new/".
    const QString parent =
        path.left(path.lastIndexOf(QLatin1Char('/'), folder ? path.size() - 2 : -1) + 1);
    // A path without a folder part is taken to lie in the root.
    const QString newPath =
        joinPath(parent.isEmpty() ? QStringLiteral("/") : parent, newName, folder);
    const int id = d->worker()->rename(path, newPath);
    return d->startCommand(QFtp::Rename, id, {path, newPath, false});
}

bool FtpClient::write(QString filePath, QIODevice* device, qint64 size) {
    Q_UNUSED(size)
    if (refused(*this, {filePath}))
        return false;
    // The data go to this path first; continueUpload() gives the file its real name once the
    // transfer is whole.
    const QString partialPath = partialTransferPath(filePath);
    return d->startUpload(d->worker()->put(device, partialPath, QFtp::Binary), filePath,
                          partialPath);
}

bool FtpClient::read(QString filePath, QIODevice* device, qint64 size) {
    Q_UNUSED(size)
    if (refused(*this, {filePath}))
        return false;
    // The device must outlive a lost connection too: the worker may use it until the engine lets
    // the command go, and readFinished comes after that.
    return d->startCommand(QFtp::Get, d->worker()->get(filePath, device, QFtp::Binary), {filePath});
}

bool FtpClient::copy(QString fromPath, QString toPath) {
    Q_UNUSED(fromPath)
    Q_UNUSED(toPath)
    qWarning() << "Unimplemented code.";
    return false;
}

bool FtpClient::move(QString fromPath, QString toPath) {
    if (refused(*this, {fromPath, toPath}))
        return false;
    // FTP's rename takes a full target path, so it moves between folders as well; the final true
    // marks the request as a move.
    return d->startCommand(QFtp::Rename, d->worker()->rename(fromPath, toPath),
                           {fromPath, toPath, true});
}

void FtpClient::abort() {
    // This just asks for the end: a running request still reports through its finished signal, as
    // failed.
    if (isLoading())
        d->abort();
}

void FtpClient::setKeepaliveInterval(int milliseconds) {
    // Takes effect at once, as QTimer restarts a running timer when its interval is set.
    d->keepaliveTimer->setInterval(milliseconds);
}

void FtpClient::setDataConnectionTimeout(int milliseconds) {
    d->worker()->setDataConnectionTimeout(milliseconds);
}

} // namespace tessarine

#include "moc_ftpclient_p.cpp"
