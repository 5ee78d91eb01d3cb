#include "common/ftp/qftppi.h"

#include "common/ftp/qftp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>
#include <QtNetwork/QHostAddress>

#include <utility>

namespace {

// The code a reply's first line starts with: three digits, the first 1 to 5, the second 0 to 5.
bool readReplyCode(const QString& line, signed char code[3]) {
    if (line.size() < 3)
        return false;
    const int digits[3] = {line.at(0).digitValue(), line.at(1).digitValue(),
                           line.at(2).digitValue()};
    if (digits[0] < 1 || digits[0] > 5 || digits[1] < 0 || digits[1] > 5 || digits[2] < 0 ||
        digits[2] > 9)
        return false;
    for (int i = 0; i < 3; ++i)
        code[i] = static_cast<signed char>(digits[i]);
    return true;
}

} // namespace

QFtpPI::QFtpPI(QObject* parent) : QObject(parent), dtp(this) {
    commandSocket_.setObjectName(QStringLiteral("QFtpPI_socket"));
    connect(&commandSocket_, &QTcpSocket::hostFound, this, &QFtpPI::hostFound);
    connect(&commandSocket_, &QTcpSocket::connected, this, &QFtpPI::connected);
    connect(&commandSocket_, &QTcpSocket::disconnected, this, &QFtpPI::connectionClosed);
    connect(&commandSocket_, &QTcpSocket::readyRead, this, &QFtpPI::readyRead);
    connect(&commandSocket_, &QTcpSocket::errorOccurred, this,
            qOverload<QAbstractSocket::SocketError>(&QFtpPI::error));
    connect(&dtp, &QFtpDTP::connectState, this, &QFtpPI::dtpConnectState);
}

QFtpPI::~QFtpPI() {
    // The socket members go after this body and may still signal on the way.
    commandSocket_.disconnect(this);
    dtp.disconnect(this);
}

void QFtpPI::connectToHost(const QString& host, quint16 port) {
    Q_EMIT connectState(QFtp::HostLookup);
    commandSocket_.connectToHost(host, port);
}

bool QFtpPI::sendCommands(const QStringList& commands) {
    if (!pendingCommands_.isEmpty())
        return false;
    if (commandSocket_.state() != QTcpSocket::ConnectedState || state_ != Ready) {
        Q_EMIT error(QFtp::NotConnected, QCoreApplication::translate("QFtp", "Not connected"));
        return true;
    }
    pendingCommands_ = commands;
    startNextCmd();
    return true;
}

void QFtpPI::clearPendingCommands() {
    pendingCommands_.clear();
    // The data connection is given up: nothing waits for it to open any more.
    waitForDtpToConnect_ = false;
    dtp.abortConnection();
    currentCmd_.clear();
    state_ = Ready;
}

void QFtpPI::abort() {
    pendingCommands_.clear();
    if (abortState_ != NotAborting)
        return;
    // Nothing in flight (a connection awaiting its greeting, say): the reply to an ABOR would
    // be taken for the next command's own.
    if (currentCmd_.isEmpty())
        return;
    abortState_ = AbortSent;
    commandSocket_.write("ABOR\r\n", 6);
    if (currentCmd_.startsWith(QLatin1String("STOR ")))
        dtp.abortConnection();
}

void QFtpPI::hostFound() { Q_EMIT connectState(QFtp::Connecting); }

void QFtpPI::connected() {
    state_ = AwaitingGreeting;
    // What the last connection left half done (an abort, a reply held for its data connection)
    // belongs to it, not to this one.
    clearReply();
    readingReply_ = false;
    currentCmd_.clear();
    abortState_ = NotAborting;
    waitForDtpToConnect_ = false;
    waitForDtpToClose_ = false;
    commandSocket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    Q_EMIT connectState(QFtp::Connected);
}

void QFtpPI::connectionClosed() {
    commandSocket_.close();
    Q_EMIT connectState(QFtp::Unconnected);
}

void QFtpPI::delayedCloseFinished() { Q_EMIT connectState(QFtp::Unconnected); }

void QFtpPI::error(QAbstractSocket::SocketError socketError) {
    qWarning() << "Network error occurred:" << socketError;
    const QString peer = commandSocket_.peerName();
    switch (socketError) {
    case QTcpSocket::ConnectionRefusedError:
        Q_EMIT connectState(QFtp::Unconnected);
        Q_EMIT error(
            QFtp::ConnectionRefused,
            QCoreApplication::translate("QFtp", "Connection refused to host %1").arg(peer));
        break;
    case QTcpSocket::HostNotFoundError:
        Q_EMIT connectState(QFtp::Unconnected);
        Q_EMIT error(QFtp::HostNotFound,
                     QCoreApplication::translate("QFtp", "Host %1 not found").arg(peer));
        break;
    case QTcpSocket::SocketTimeoutError:
        Q_EMIT connectState(QFtp::Unconnected);
        Q_EMIT error(
            QFtp::ConnectionRefused,
            QCoreApplication::translate("QFtp", "Connection timed out to host %1").arg(peer));
        break;
    case QTcpSocket::NetworkError:
        Q_EMIT connectState(QFtp::Unconnected);
        Q_EMIT error(QFtp::NotConnected,
                     QCoreApplication::translate("QFtp", "Network error when connecting to host %1")
                         .arg(peer));
        break;
    default: break;
    }
}

// A reply line without end, or a reply whose lines never end it, would fill memory: the
// reply may hold kMaxReplyBytes bytes, its line ends included, and the connection is closed
// when it would hold more, so that what waits on it fails as for a lost server. A line read
// whole is held to the bound as one that comes in pieces.
bool QFtpPI::readReplyLine(QString* line) {
    const qint64 room = kMaxReplyBytes - replyBytes_;
    if (room > 0 && commandSocket_.canReadLine()) {
        // At most room bytes: a longer line is cut short, without its line end.
        const QByteArray bytes = commandSocket_.readLine(room + 1);
        if (bytes.endsWith('\n')) {
            replyBytes_ += bytes.size();
            *line = QString::fromUtf8(bytes);
            return true;
        }
    } else if (!commandSocket_.canReadLine() && commandSocket_.bytesAvailable() < room) {
        return false;
    }
    qWarning() << "FTP reply of" << commandSocket_.peerName() << "longer than" << kMaxReplyBytes
               << "bytes; closing the connection";
    clearReply();
    commandSocket_.abort();
    return false;
}

void QFtpPI::clearReply() {
    replyText_.clear();
    replyBytes_ = 0;
}

void QFtpPI::readyRead() {
    // Commands that the replies start go out once every reply held here is read: a server
    // that said all it had to say and closed answers a command with a reset, on which the
    // socket is aborted and drops what it held unread.
    const bool outer = !std::exchange(readingReplies_, true);
    QString line;
    // A reply held until its data connection closes is finished first; the lines behind it
    // are read then.
    while (!waitForDtpToClose_ && readReplyLine(&line)) {
        if (!readingReply_) {
            // A line that starts no reply is skipped, and the lines behind it are read on: the
            // server, waiting for a command, sends nothing that would read them later.
            if (!readReplyCode(line, replyCode_)) {
                replyBytes_ = 0;
                continue;
            }
            readingReply_ = true;
        }
        const QString code = QStringLiteral("%1%2%3")
                                 .arg(int(replyCode_[0]))
                                 .arg(int(replyCode_[1]))
                                 .arg(int(replyCode_[2]));
        if (!line.startsWith(code + QLatin1Char(' '))) {
            replyText_ += line.startsWith(code + QLatin1Char('-')) ? line.mid(4) : line;
            continue;
        }
        replyText_ += line.mid(4);
        if (replyText_.endsWith(QLatin1String("\r\n")))
            replyText_.chop(2);
        readingReply_ = false;
        if (processReply())
            clearReply();
    }
    if (outer) {
        readingReplies_ = false;
        commandSocket_.flush();
    }
}

bool QFtpPI::processReply() {
    const int replyCode = 100 * replyCode_[0] + 10 * replyCode_[1] + replyCode_[2];

    if ((replyCode == 226 || (replyCode == 250 && currentCmd_.startsWith(QLatin1String("RETR")))) &&
        dtp.state() != QTcpSocket::UnconnectedState) {
        waitForDtpToClose_ = true;
        return false;
    }

    switch (abortState_) {
    case AbortSent: abortState_ = AwaitingAbortReply; break;
    case AwaitingAbortReply:
        abortState_ = NotAborting;
        if (state_ == Ready)
            return true;
        break;
    case NotAborting: break;
    }

    switch (state_) {
    case AwaitingReply:
        if (replyCode_[0] > 5 || replyCode == 202) {
            state_ = ReplyFailed;
        } else {
            static const ReplyState byFirstDigit[6] = {ReplyFailed, AwaitingReply, ReplySucceeded,
                                                       Ready,       ReplyFailed,   ReplyFailed};
            state_ = byFirstDigit[replyCode_[0]];
        }
        break;
    case AwaitingGreeting:
        if (replyCode_[0] == 2) {
            state_ = Ready;
            Q_EMIT finished(QCoreApplication::translate("QFtp", "Connected to host %1")
                                .arg(commandSocket_.peerName()));
        }
        return true;
    case Ready:
    case ReplySucceeded:
    case ReplyFailed: return true;
    }

    Q_EMIT rawFtpReply(replyCode, replyText_);
    if (rawCommand_) {
        rawCommand_ = false;
    } else if (replyCode == 213 && currentCmd_.startsWith(QLatin1String("SIZE "))) {
        dtp.setBytesTotal(replyText_.simplified().toLongLong());
    } else if (replyCode == 227) {
        static const QRegularExpression address(
            QStringLiteral("(\\d+),(\\d+),(\\d+),(\\d+),(\\d+),(\\d+)"));
        const QRegularExpressionMatch match = address.match(replyText_);
        if (match.hasMatch()) {
            // Only the port is taken: the data connection goes to the server this control
            // connection talks to, whatever address the reply names.
            const quint16 port =
                static_cast<quint16>(match.captured(5).toUInt() * 256 + match.captured(6).toUInt());
            waitForDtpToConnect_ = true;
            dtp.connectToHost(commandSocket_.peerAddress().toString(), port);
        }
    } else if (replyCode == 229) {
        const qsizetype open = replyText_.indexOf(QLatin1Char('('));
        if (!replyText_.isEmpty() && open >= 0 && open + 1 < replyText_.size()) {
            const QChar delimiter = replyText_.at(open + 1);
            const QStringList parts = replyText_.mid(open + 1).split(delimiter);
            if (parts.size() >= 4) {
                waitForDtpToConnect_ = true;
                dtp.connectToHost(commandSocket_.peerAddress().toString(),
                                  static_cast<quint16>(parts.at(3).toInt()));
            }
        }
    } else if (replyCode == 230) {
        if (currentCmd_.startsWith(QLatin1String("USER ")) && !pendingCommands_.isEmpty() &&
            pendingCommands_.first().startsWith(QLatin1String("PASS ")))
            pendingCommands_.removeFirst();
        Q_EMIT connectState(QFtp::LoggedIn);
    } else if (replyCode_[0] == 1 && currentCmd_.startsWith(QLatin1String("STOR "))) {
        dtp.waitForConnection();
        dtp.writeData();
    }

    switch (state_) {
    case AwaitingGreeting:
    case AwaitingReply: break;
    case ReplySucceeded:
    case Ready:
        state_ = Ready;
        if (!dtp.errorMessage().isEmpty()) {
            const QString message = dtp.errorMessage();
            dtp.clearError();
            Q_EMIT error(QFtp::UnknownError, message);
        }
        startNextCmd();
        break;
    case ReplyFailed:
        if (currentCmd_.startsWith(QLatin1String("EPSV"))) {
            transferConnectionExtended_ = false;
            pendingCommands_.prepend(QStringLiteral("PASV\r\n"));
        } else if (currentCmd_.startsWith(QLatin1String("EPRT"))) {
            transferConnectionExtended_ = false;
            pendingCommands_.prepend(QStringLiteral("PORT\r\n"));
        } else {
            Q_EMIT error(QFtp::UnknownError, replyText_);
        }
        if (state_ != AwaitingReply) {
            state_ = Ready;
            startNextCmd();
        }
        break;
    }
    return true;
}

bool QFtpPI::startNextCmd() {
    if (waitForDtpToConnect_)
        return true;
    if (pendingCommands_.isEmpty()) {
        currentCmd_.clear();
        Q_EMIT finished(replyText_);
        return false;
    }
    currentCmd_ = pendingCommands_.first();
    const QHostAddress local = commandSocket_.localAddress();
    if (currentCmd_.startsWith(QLatin1String("PORT"))) {
        if (local.protocol() == QAbstractSocket::IPv6Protocol && transferConnectionExtended_) {
            const int port = dtp.setupListener(local);
            currentCmd_ = QStringLiteral("EPRT |2|%1|%2|").arg(local.toString()).arg(port);
        } else if (local.protocol() == QAbstractSocket::IPv4Protocol) {
            const int port = dtp.setupListener(local);
            const quint32 ip = local.toIPv4Address();
            currentCmd_ = QStringLiteral("PORT %1,%2,%3,%4,%5,%6")
                              .arg(ip >> 24)
                              .arg((ip >> 16) & 0xff)
                              .arg((ip >> 8) & 0xff)
                              .arg(ip & 0xff)
                              .arg((port & 0xffff) / 256)
                              .arg((port & 0xffff) % 256);
        } else {
            return false;
        }
        currentCmd_ += QLatin1String("\r\n");
    } else if (currentCmd_.startsWith(QLatin1String("PASV")) &&
               local.protocol() == QAbstractSocket::IPv6Protocol && transferConnectionExtended_) {
        currentCmd_ = QStringLiteral("EPSV\r\n");
    }
    pendingCommands_.removeFirst();
    state_ = AwaitingReply;
    commandSocket_.write(currentCmd_.toUtf8());
    // Sent now rather than on the loop's next turn: each command waits on its reply.
    if (!readingReplies_)
        commandSocket_.flush();
    return true;
}

void QFtpPI::dtpConnectState(int state) {
    switch (state) {
    case QFtpDTP::DataConnected:
        waitForDtpToConnect_ = false;
        startNextCmd();
        return;
    case QFtpDTP::DataClosed:
        if (waitForDtpToClose_) {
            if (!processReply())
                return;
            clearReply();
        }
        waitForDtpToClose_ = false;
        readyRead();
        return;
    case QFtpDTP::DataHostNotFound:
    case QFtpDTP::DataConnectionRefused:
        waitForDtpToConnect_ = false;
        Q_EMIT error(QFtp::ConnectionRefused,
                     QCoreApplication::translate("QFtp", "Connection refused for data connection"));
        startNextCmd();
        return;
    case QFtpDTP::DataConnectionFailed:
        if (!waitForDtpToConnect_)
            return;
        waitForDtpToConnect_ = false;
        Q_EMIT error(QFtp::ConnectionRefused,
                     QCoreApplication::translate("QFtp", "Data connection failed or timed out"));
        startNextCmd();
        return;
    default: return;
    }
}
