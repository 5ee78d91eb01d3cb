#pragma once
// What the fuzz targets of the desktop program's own readers of server bytes do with one input
// (see fuzz_checks.h): the event stream, the FTP engine's replies and listing lines. Their
// sources are compiled in from the framework library (Qt only, no widgets). The FTP replies go
// through real sockets, in a network namespace of the target's own: the data connections that
// the replies name reach nothing of the machine's.
#include "fuzz_checks.h"

#include "common/ftp/qftp.h"
#include "common/ftp/qftpdtp.h"
#include "common/ftp/qftppi.h"
#include "common/ftp/qurlinfo.h"
#include "common/network/ssestreamparser.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <condition_variable>
#include <functional>
#include <future>
#include <thread>

#include "fuzz_namespace.h"

namespace glim_fuzz {

// --- the event stream ---------------------------------------------------------------------

struct EventStreamReading {
    QList<QByteArray> events;
    QList<QByteArray> otherFields;

    bool operator==(const EventStreamReading&) const = default;
};

// The event-stream rules read the plain way: the whole stream cut into lines at CRLF, CR or LF
// (an unended last line is no line), a byte order mark dropped from the first.
inline EventStreamReading eventStreamRules(QByteArray stream) {
    EventStreamReading reading;
    if (stream.startsWith("\xEF\xBB\xBF"))
        stream.remove(0, 3);
    QByteArray data;
    bool hasData = false;
    qsizetype at = 0;
    for (;;) {
        qsizetype end = at;
        while (end < stream.size() && stream[end] != '\r' && stream[end] != '\n')
            ++end;
        if (end == stream.size())
            break;
        const QByteArray line = stream.mid(at, end - at);
        at = end +
             (stream[end] == '\r' && end + 1 < stream.size() && stream[end + 1] == '\n' ? 2 : 1);
        if (line.isEmpty()) {
            if (hasData) {
                data.chop(1);
                reading.events.append(data);
            }
            data.clear();
            hasData = false;
            continue;
        }
        if (line.startsWith(':'))
            continue;
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = colon < 0 ? line : line.left(colon);
        if (name != "data") {
            reading.otherFields.append(line);
            continue;
        }
        QByteArray value = colon < 0 ? QByteArray() : line.mid(colon + 1);
        if (value.startsWith(' '))
            value.remove(0, 1);
        data += value + '\n';
        hasData = true;
    }
    return reading;
}

inline EventStreamReading readEventStream(const std::vector<std::string_view>& pieces,
                                          bool emptyReadsBetween) {
    tessarine::SseStreamParser parser(1 << 20);
    EventStreamReading reading;
    for (std::string_view piece : pieces) {
        const auto result = parser.feed(QByteArray(piece.data(), qsizetype(piece.size())));
        GLIM_FUZZ_CHECK(!result.overflowed);
        reading.events += result.events;
        reading.otherFields += result.otherFields;
        if (emptyReadsBetween)
            GLIM_FUZZ_CHECK(parser.feed(QByteArray()).events.isEmpty());
    }
    return reading;
}

// The stream (cutTextOf) read in pieces, with and without empty reads between them, gives the
// events and fields it gives read whole, and those the event-stream rules give. Past a small
// bound the parser drops what it holds, and holds no more than the bound and one piece.
inline void checkEventStream(const uint8_t* data, size_t size) {
    const std::optional<CutText> stream = cutTextOf(data, size);
    if (!stream)
        return;
    const EventStreamReading whole = readEventStream({stream->text}, false);
    GLIM_FUZZ_CHECK(
        whole == eventStreamRules(QByteArray(stream->text.data(), qsizetype(stream->text.size()))));
    GLIM_FUZZ_CHECK(readEventStream(stream->pieces(), false) == whole);
    GLIM_FUZZ_CHECK(readEventStream(stream->pieces(), true) == whole);

    tessarine::SseStreamParser bounded(64);
    for (std::string_view piece : stream->pieces()) {
        const auto result = bounded.feed(QByteArray(piece.data(), qsizetype(piece.size())));
        GLIM_FUZZ_CHECK(bounded.heldBytes() <= 64 + qsizetype(piece.size()));
        if (result.overflowed)
            GLIM_FUZZ_CHECK(bounded.heldBytes() == 0);
    }
}

// --- FTP listing lines --------------------------------------------------------------------

inline QString permissionLetters(int permissions) {
    QString letters;
    for (int bit = 8; bit >= 0; --bit)
        letters += (permissions >> bit & 1) ? QLatin1Char("xwr"[bit % 3]) : QLatin1Char('-');
    return letters;
}

// An entry as a Unix listing prints it; a missing owner or group leaves its blank.
inline QByteArray unixLineOf(const QUrlInfo& info) {
    const QChar type = info.isSymLink() ? QLatin1Char('l')
                       : info.isDir()   ? QLatin1Char('d')
                                        : QLatin1Char('-');
    QDate day(2001, 2, 3);
    if (info.lastModified().isValid() && info.lastModified().date().year() >= 1 &&
        info.lastModified().date().year() <= 9999)
        day = info.lastModified().date();
    const QString date = QLocale::c().toString(day, QStringLiteral("MMM dd  yyyy"));
    return (type + permissionLetters(info.permissions()) + QStringLiteral(" 1 ") + info.owner() +
            QLatin1Char(' ') + info.group() + QLatin1Char(' ') + QString::number(info.size()) +
            QLatin1Char(' ') + date + QLatin1Char(' ') + info.name() + QStringLiteral("\r\n"))
        .toUtf8();
}

inline QByteArray dosLineOf(const QUrlInfo& info) {
    const QString size = info.isDir() ? QStringLiteral("<DIR>") : QString::number(info.size());
    return (QStringLiteral("02-03-01  04:05PM       ") + size + QLatin1Char(' ') + info.name() +
            QStringLiteral("\r\n"))
        .toUtf8();
}

// A listing line that reads as an entry prints (in its own form) a line that reads as the same
// entry: name, kind, size and, for Unix lines, owner, group, permissions and day. A name never
// holds a line end. (A line reads in time linear in its length: libFuzzer's time limit.)
inline void checkListingLine(std::string_view text) {
    const QByteArray line(text.data(), qsizetype(text.size()));
    QUrlInfo info;
    if (!QFtpDTP::parseDir(line, QString(), &info))
        return;
    GLIM_FUZZ_CHECK(!info.name().contains(QLatin1Char('\n')));
    const bool unix = line.startsWith('-') || line.startsWith('d') || line.startsWith('l');
    if (unix)
        GLIM_FUZZ_CHECK(!info.name().contains(QLatin1Char('\r')));
    // Without owner and group, a name of several words can read as the fields that come
    // first: the form itself is ambiguous there.
    if (unix && info.owner().isEmpty() && info.group().isEmpty())
        return;
    QUrlInfo back;
    GLIM_FUZZ_CHECK(QFtpDTP::parseDir(unix ? unixLineOf(info) : dosLineOf(info), QString(), &back));
    GLIM_FUZZ_CHECK(back.name() == info.name());
    GLIM_FUZZ_CHECK(back.isDir() == info.isDir());
    GLIM_FUZZ_CHECK(back.isFile() == info.isFile());
    GLIM_FUZZ_CHECK(back.isSymLink() == info.isSymLink());
    GLIM_FUZZ_CHECK(back.size() == info.size());
    if (!unix)
        return;
    GLIM_FUZZ_CHECK(back.owner() == info.owner());
    GLIM_FUZZ_CHECK(back.group() == info.group());
    GLIM_FUZZ_CHECK(back.permissions() == info.permissions());
    if (info.lastModified().isValid() && info.lastModified().date().year() >= 1 &&
        info.lastModified().date().year() <= 9999)
        GLIM_FUZZ_CHECK(back.lastModified().date() == info.lastModified().date());
}

// --- FTP replies ------------------------------------------------------------------------------

// One Qt application for the process, made by the first caller (libFuzzer's thread, or the
// test's) and kept.
inline void ensureQtApplication() {
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    (void)application;
    // The engine warns of every connection a server drops: thousands a second here.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
}

struct FtpReply {
    int code;
    QString text;

    bool operator==(const FtpReply&) const = default;
};

// The replies in the bytes, read by the reply rules (a second reader): a reply starts with a
// line of three digits (1-5, 0-5, 0-9); it ends at a line that starts with its code and a
// blank, the lines before it joined, those that start with the code and "-" without those
// four characters; the text loses its final CRLF. A line that starts no reply is skipped.
inline QList<FtpReply> ftpReplyRules(const QByteArray& bytes) {
    QList<FtpReply> replies;
    QList<QString> lines;
    for (qsizetype start = 0;;) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        lines.append(QString::fromUtf8(bytes.mid(start, end + 1 - start)));
        start = end + 1;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString& first = lines[i];
        if (first.size() < 3)
            continue;
        const int digits[3] = {first.at(0).digitValue(), first.at(1).digitValue(),
                               first.at(2).digitValue()};
        if (digits[0] < 1 || digits[0] > 5 || digits[1] < 0 || digits[1] > 5 || digits[2] < 0 ||
            digits[2] > 9)
            continue;
        const int code = digits[0] * 100 + digits[1] * 10 + digits[2];
        const QString end = QString::number(code) + QLatin1Char(' ');
        const QString more = QString::number(code) + QLatin1Char('-');
        QString text;
        qsizetype at = i;
        while (at < lines.size() && !lines[at].startsWith(end)) {
            text += lines[at].startsWith(more) ? lines[at].mid(4) : lines[at];
            ++at;
        }
        if (at == lines.size())
            break;
        text += lines[at].mid(4);
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        replies.append({code, text});
        i = at;
    }
    return replies;
}

// The input is all an FTP server says, at once, before it closes: the greeting and the
// replies to the commands the engine sends on (a login, SIZE, PASV, EPSV, LIST, RETR and QUIT),
// which it reads as they come. The engine's control connection reports, of these bytes,
// replies the reply rules read too, in their order, none longer than its bound, and ends.
inline void checkFtpReplies(const uint8_t* data, size_t size) {
    ensureQtApplication();
    const QByteArray written(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<FtpReply> reported;
    bool ended = false;
    NamespacedWorker::instance().run([&] {
        // Sockets need the thread's event dispatcher, which an event loop makes.
        static const QEventLoop dispatcher;
        QTcpServer server;
        GLIM_FUZZ_CHECK(server.listen(QHostAddress::LocalHost, 0));
        bool answered = false;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = server.nextPendingConnection()) {
                // Data connections aimed at this port are refused.
                if (!answered) {
                    socket->write(written);
                    socket->disconnectFromHost();
                    answered = true;
                } else {
                    socket->abort();
                }
            }
        });

        QFtpPI pi;
        pi.dtp.setConnectTimeout(200);
        QEventLoop loop;
        bool commandsSent = false;
        QObject::connect(&pi, &QFtpPI::finished, [&] {
            if (commandsSent)
                return;
            commandsSent = true;
            pi.sendCommands({QStringLiteral("USER a\r\n"), QStringLiteral("PASS b\r\n"),
                             QStringLiteral("SIZE f\r\n"), QStringLiteral("PASV\r\n"),
                             QStringLiteral("EPSV\r\n"), QStringLiteral("LIST\r\n"),
                             QStringLiteral("RETR f\r\n"), QStringLiteral("QUIT\r\n")});
        });
        QObject::connect(&pi, &QFtpPI::rawFtpReply, [&](int code, const QString& text) {
            reported.append({code, text});
        });
        QObject::connect(&pi, &QFtpPI::connectState, [&](int state) {
            if (state == QFtp::Unconnected)
                loop.quit();
        });
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, &loop, &QEventLoop::quit);
        stuck.start(60000);
        pi.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        loop.exec();
        ended = stuck.isActive();
    });
    GLIM_FUZZ_CHECK(ended);
    const QList<FtpReply> rules = ftpReplyRules(written);
    qsizetype at = 0;
    for (const FtpReply& reply : reported) {
        GLIM_FUZZ_CHECK(reply.text.size() <= QFtpPI::kMaxReplyBytes);
        while (at < rules.size() && !(rules[at] == reply))
            ++at;
        GLIM_FUZZ_CHECK(at < rules.size());
        ++at;
    }
}

} // namespace glim_fuzz
