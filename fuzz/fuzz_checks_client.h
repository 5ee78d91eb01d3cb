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
#include <QtCore/QRegularExpression>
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
#include "../tests/support/tcp_bytes_taken.h"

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

// The listing line forms written as patterns (a second reader of a line): the Unix form, where
// owner and group may each be missing where a run of blanks is long enough to hold its place,
// and the DOS form. Every run of the Unix pattern is taken whole (possessively), so that the
// patterns read a line in time linear in its length too.
struct ListingLineRules {
    bool unix = false;
    QString type, permissions, owner, group, size, name;
};

inline std::optional<ListingLineRules> listingLineRules(const QByteArray& bytes) {
    static const QRegularExpression unixPattern(
        QStringLiteral("^([\\-dl])([a-zA-Z\\-]{9})\\s++\\d++"
                       "(?|\\s++(\\S++)\\s++(\\S++)|\\s++(\\S++)\\s(?=\\s)()"
                       "|\\s(?=\\s)()\\s++(\\S++)|\\s(?=\\s)()\\s(?=\\s)())"
                       "\\s++(\\d++)\\s++(\\S++\\s++\\S++\\s++\\S++)\\s([^\\r\\n]*+)"));
    static const QRegularExpression dosPattern(QStringLiteral(
        "^(\\d\\d-\\d\\d-\\d\\d\\d?\\d?\\ \\ \\d\\d:\\d\\d[AP]M)\\s+(<DIR>|\\d+)\\s+(\\S.*)$"));
    if (bytes.isEmpty())
        return std::nullopt;
    const QString line = QString::fromUtf8(bytes);
    if (const QRegularExpressionMatch unix = unixPattern.match(line); unix.hasMatch())
        return ListingLineRules{true,
                                unix.captured(1),
                                unix.captured(2),
                                unix.captured(3),
                                unix.captured(4),
                                unix.captured(5),
                                unix.captured(7)};
    if (const QRegularExpressionMatch dos = dosPattern.match(line); dos.hasMatch())
        return ListingLineRules{false, {}, {}, {}, {}, dos.captured(2), dos.captured(3)};
    return std::nullopt;
}

// A listing line reads as an entry when the patterns read it, with the fields they find; it
// is read in steps linear in its length. What reads as an entry prints (in its own form) a
// line that reads as the same entry: name, kind, size and, for Unix lines, owner, group,
// permissions and day. A name never holds a line end.
inline void checkListingLine(std::string_view text) {
    const QByteArray line(text.data(), qsizetype(text.size()));
    QUrlInfo info;
    qint64 examined = 0;
    const bool entry = QFtpDTP::parseDir(line, QString(), &info, &examined);
    GLIM_FUZZ_CHECK(examined <= 10 * line.size() + 100);
    const std::optional<ListingLineRules> rules = listingLineRules(line);
    GLIM_FUZZ_CHECK(entry == rules.has_value());
    if (!entry)
        return;
    QString ruleName = rules->name;
    if (rules->unix) {
        if (rules->type == QLatin1String("l") && ruleName.contains(QLatin1String(" ->")))
            ruleName.truncate(ruleName.indexOf(QLatin1String(" ->")));
        GLIM_FUZZ_CHECK(info.owner() == rules->owner);
        GLIM_FUZZ_CHECK(info.group() == rules->group);
        GLIM_FUZZ_CHECK(info.isSymLink() == (rules->type == QLatin1String("l")));
        GLIM_FUZZ_CHECK(info.isDir() == (rules->type != QLatin1String("-")));
        // A letter counts only in its own place: r, w, x, r, w, x, r, w, x.
        QString letters = rules->permissions;
        for (qsizetype i = 0; i < letters.size(); ++i)
            if (letters[i] != QLatin1Char("rwx"[i % 3]))
                letters[i] = QLatin1Char('-');
        GLIM_FUZZ_CHECK(permissionLetters(info.permissions()) == letters);
        GLIM_FUZZ_CHECK(info.size() == rules->size.toLongLong());
    } else {
        while (ruleName.endsWith(QLatin1Char('\n')) || ruleName.endsWith(QLatin1Char('\r')))
            ruleName.chop(1);
        GLIM_FUZZ_CHECK(info.isDir() == (rules->size == QLatin1String("<DIR>")));
        if (!info.isDir())
            GLIM_FUZZ_CHECK(info.size() == rules->size.toLongLong());
    }
    GLIM_FUZZ_CHECK(info.name() == ruleName);

    GLIM_FUZZ_CHECK(!info.name().contains(QLatin1Char('\n')));
    const bool unix = rules->unix;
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

// One stretch of what an FTP server says, as the reply rules read it: a reply (its lines from
// the one that starts it to the one that ends it), a line that starts no reply, or the rest of
// the bytes when no line ends the reply begun there (or no line ends at all).
struct FtpReplyUnit {
    enum Kind { aReply, strayLine, unended } kind;
    qsizetype begin = 0;
    qsizetype end = 0;
    FtpReply reply{0, {}};

    // Longer than a reply may be: the engine closes the connection when it reads it.
    bool overlong() const { return end - begin > QFtpPI::kMaxReplyBytes; }
};

// The reply rules (a second reader): a reply starts with a line of three digits (1-5, 0-5,
// 0-9); it ends at a line that starts with its code and a blank, the lines before it joined,
// those that start with the code and "-" without those four characters; the text loses its
// final CRLF. A line that starts no reply is skipped.
inline QList<FtpReplyUnit> ftpReplyUnits(const QByteArray& bytes) {
    QList<FtpReplyUnit> units;
    QList<qsizetype> lineStarts;
    for (qsizetype start = 0;;) {
        lineStarts.append(start);
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        start = end + 1;
    }
    // lineStarts.last() begins what no line end closes (maybe nothing).
    const qsizetype lines = lineStarts.size() - 1;
    const auto lineAt = [&](qsizetype i) {
        return QString::fromUtf8(bytes.mid(lineStarts[i], lineStarts[i + 1] - lineStarts[i]));
    };
    qsizetype i = 0;
    while (i < lines) {
        const QString first = lineAt(i);
        int digits[3] = {-1, -1, -1};
        for (int d = 0; d < 3 && d < first.size(); ++d)
            digits[d] = first.at(d).digitValue();
        if (digits[0] < 1 || digits[0] > 5 || digits[1] < 0 || digits[1] > 5 || digits[2] < 0 ||
            digits[2] > 9) {
            units.append({FtpReplyUnit::strayLine, lineStarts[i], lineStarts[i + 1]});
            ++i;
            continue;
        }
        const int code = digits[0] * 100 + digits[1] * 10 + digits[2];
        const QString end = QString::number(code) + QLatin1Char(' ');
        const QString more = QString::number(code) + QLatin1Char('-');
        QString text;
        qsizetype at = i;
        while (at < lines && !lineAt(at).startsWith(end)) {
            const QString line = lineAt(at);
            text += line.startsWith(more) ? line.mid(4) : line;
            ++at;
        }
        if (at == lines)
            break;
        text += lineAt(at).mid(4);
        if (text.endsWith(QLatin1String("\r\n")))
            text.chop(2);
        units.append({FtpReplyUnit::aReply, lineStarts[i], lineStarts[at + 1], {code, text}});
        i = at + 1;
    }
    if (lineStarts[i] < bytes.size())
        units.append({FtpReplyUnit::unended, lineStarts[i], bytes.size()});
    return units;
}

// The input's text with its cuts (cutTextOf), where a byte 0x7F and the byte n after it stand
// for n x 1024 bytes "a", so that short inputs reach the bounds of long lines, whole or in
// pieces. The text grows to 512 KiB at most; the cuts are taken against it.
struct ExpandedCutText {
    QByteArray text;
    std::vector<qsizetype> cuts;
};

inline std::optional<ExpandedCutText> expandedCutTextOf(const uint8_t* data, size_t size) {
    constexpr qsizetype kLongest = 512 << 10;
    const std::optional<CutText> cut = cutTextOf(data, size);
    if (!cut)
        return std::nullopt;
    ExpandedCutText result;
    const std::string_view text = cut->text;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '\x7F' || at + 1 == text.size()) {
            result.text.append(text[at]);
            continue;
        }
        const qsizetype run = qsizetype(uint8_t(text[++at])) * 1024;
        result.text.append(std::max<qsizetype>(0, std::min(run, kLongest - result.text.size())),
                           'a');
    }
    for (size_t i = 0; i < cut->cuts.size(); ++i) {
        const size_t raw = data[1 + 2 * i] | size_t{data[2 + 2 * i]} << 8;
        result.cuts.push_back(qsizetype(raw % size_t(result.text.size() + 1)));
    }
    std::sort(result.cuts.begin(), result.cuts.end());
    return result;
}

// The stretch from..to of the text in the pieces its cuts make of it.
inline QList<QByteArray> piecesOf(const ExpandedCutText& input, qsizetype from, qsizetype to) {
    QList<QByteArray> pieces;
    qsizetype start = from;
    for (qsizetype cut : input.cuts) {
        if (cut <= start || cut >= to)
            continue;
        pieces.append(input.text.sliced(start, cut - start));
        start = cut;
    }
    if (to > start)
        pieces.append(input.text.sliced(start, to - start));
    return pieces;
}

// A peer's end of one connection that writes its bytes in pieces, each once the reader has
// taken the last from the kernel (so that the reader reads each in a read of its own), and
// closes when asked to after the last.
class PieceWriter {
public:
    void take(QTcpSocket* connection) {
        socket = connection;
        // Each piece leaves at once, not when the last is acknowledged.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    }

    QTcpSocket* socket = nullptr;
    QList<QByteArray> pieces;
    bool closeWhenWritten = false;

    // One step of writing; true while a piece waits to be taken.
    bool step() {
        if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
            pieces.clear();
            writing_ = false;
            return false;
        }
        if (writing_ && (socket->bytesToWrite() > 0 ||
                         !tessarine::testing::tcpBytesTaken(int(socket->socketDescriptor()))))
            return true;
        writing_ = false;
        if (!pieces.isEmpty()) {
            socket->write(pieces.takeFirst());
            socket->flush();
            writing_ = true;
            return true;
        }
        if (closeWhenWritten)
            socket->disconnectFromHost();
        return false;
    }

private:
    bool writing_ = false;
};

// Runs the thread's events, the writers writing meanwhile, until finished() holds; false when
// it did not within 20 s.
inline bool runPeers(QEventLoop& dispatcher, std::initializer_list<PieceWriter*> writers,
                     const std::function<bool()>& finished) {
    QTimer stuck;
    stuck.setSingleShot(true);
    stuck.start(20000);
    while (!finished()) {
        if (!stuck.isActive())
            return false;
        bool writing = false;
        for (PieceWriter* writer : writers)
            writing = writer->step() || writing;
        dispatcher.processEvents(writing ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The input is all an FTP server has to say, sent as a server sends it: the greeting first (up
// to the first reply that starts with 2), then for each command the engine sends the replies
// up to the first that is not preliminary (1yz), each stretch in the pieces the input cuts it
// into, a piece once the engine has read the last. Every data connection that the replies name
// is refused. The engine logs in and sends SIZE, PASV, EPSV, LIST, RETR and QUIT.
// It reports every reply that answers a command, in order, and nothing else, up to a reply (or
// a line) longer than its bound, at which it closes the connection; it never stalls.
inline void checkFtpReplies(const uint8_t* data, size_t size) {
    ensureQtApplication();
    const std::optional<ExpandedCutText> input = expandedCutTextOf(data, size);
    if (!input)
        return;
    const QList<FtpReplyUnit> units = ftpReplyUnits(input->text);
    QList<FtpReply> reported;
    QList<FtpReply> answered;
    bool ended = false;
    NamespacedWorker::instance().run([&] {
        // Sockets need the thread's event dispatcher, which an event loop makes.
        static QEventLoop dispatcher;
        QTcpServer server;
        GLIM_FUZZ_CHECK(server.listen(QHostAddress::LocalHost, 0));
        PieceWriter control;
        bool overlongSent = false;
        qsizetype next = 0;
        // The units from next on, up to the first reply that ends the stretch.
        const auto send = [&](bool (*ends)(const FtpReply&), bool answers) {
            const qsizetype from = next < units.size() ? units[next].begin : input->text.size();
            bool ended = false;
            while (next < units.size() && !ended) {
                const FtpReplyUnit& unit = units[next++];
                overlongSent = overlongSent || unit.overlong();
                if (unit.kind != FtpReplyUnit::aReply)
                    continue;
                if (answers && !overlongSent)
                    answered.append(unit.reply);
                ended = ends(unit.reply);
            }
            const qsizetype to = next < units.size() ? units[next].begin : input->text.size();
            control.pieces += piecesOf(*input, from, to);
            control.closeWhenWritten = control.closeWhenWritten || !ended;
        };
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            control.take(server.nextPendingConnection());
            // No data connection finds a listener.
            server.close();
            send([](const FtpReply& reply) { return reply.code / 100 == 2; }, false);
            QObject::connect(control.socket, &QTcpSocket::readyRead, [&] {
                while (control.socket->canReadLine()) {
                    control.socket->readLine();
                    send([](const FtpReply& reply) { return reply.code / 100 != 1; }, true);
                }
            });
        });

        QFtpPI pi;
        pi.dtp.setConnectTimeout(200);
        bool commandsSent = false;
        QObject::connect(&pi, &QFtpPI::finished, [&] {
            if (std::exchange(commandsSent, true)) {
                control.closeWhenWritten = true;
                return;
            }
            pi.sendCommands({QStringLiteral("USER a\r\n"), QStringLiteral("PASS b\r\n"),
                             QStringLiteral("SIZE f\r\n"), QStringLiteral("PASV\r\n"),
                             QStringLiteral("EPSV\r\n"), QStringLiteral("LIST\r\n"),
                             QStringLiteral("RETR f\r\n"), QStringLiteral("QUIT\r\n")});
        });
        QObject::connect(&pi, &QFtpPI::rawFtpReply, [&](int code, const QString& text) {
            reported.append({code, text});
        });
        bool closed = false;
        QObject::connect(&pi, &QFtpPI::connectState, [&](int state) {
            if (state == QFtp::Unconnected)
                closed = true;
        });
        // A data connection that opens after all (the kernel may connect a socket to itself)
        // is closed at once, as by a server with nothing to send on it.
        QObject::connect(&pi.dtp, &QFtpDTP::connectState, [&](int state) {
            if (state == QFtpDTP::DataConnected)
                pi.dtp.abortConnection();
        });
        pi.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        ended = runPeers(dispatcher, {&control}, [&] { return closed; });
    });
    GLIM_FUZZ_CHECK(ended);
    for (const FtpReply& reply : reported)
        GLIM_FUZZ_CHECK(reply.text.size() <= QFtpPI::kMaxReplyBytes);
    GLIM_FUZZ_CHECK(reported == answered);
}

// --- FTP listing streams -------------------------------------------------------------------

// What a listing gives by the listing rules (a second reader of the stream): the lines up to
// and including their line feed, each read as a directory entry; names with a slash left out
// (each of the first ten logged); a line longer than its bound, more bytes or more entries than
// theirs cut the listing there (logged once); a line that is no entry and ends "No such file or
// directory" CRLF is the error the listing ends with (the last such line). What no line feed
// ends is not read, though a cut comes of it when it is longer than a line may be.
struct ListingReading {
    QList<QUrlInfo> entries;
    QString error;
    int escapingNames = 0;
    bool cut = false;
};

inline ListingReading listingRules(const QByteArray& stream) {
    ListingReading reading;
    qint64 bytes = 0;
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = stream.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArray line = stream.sliced(start, end + 1 - start);
        start = end + 1;
        bytes += line.size();
        if (line.size() > QFtpDTP::kMaxListingLineBytes || bytes > QFtpDTP::kMaxListingBytes) {
            reading.cut = true;
            return reading;
        }
        QUrlInfo info;
        if (!QFtpDTP::parseDir(line, QString(), &info)) {
            if (line.endsWith("No such file or directory\r\n"))
                reading.error = QString::fromUtf8(line);
            continue;
        }
        if (info.name().contains(QLatin1Char('/'))) {
            ++reading.escapingNames;
            continue;
        }
        if (reading.entries.size() == QFtpDTP::kMaxListedEntries) {
            reading.cut = true;
            return reading;
        }
        reading.entries.append(info);
    }
    reading.cut = stream.size() - start > QFtpDTP::kMaxListingLineBytes;
    return reading;
}

// The input (expandedCutTextOf) is a listing that a server sends on the data connection of a
// LIST, in the pieces the input cuts it into, a piece once the engine has read the last; the
// server then closes it and says 226. The engine lists what the listing rules read of the
// whole stream, logs its cut and its names left out as they say, reports the error they find,
// and ends the listing.
inline void checkListingStream(const uint8_t* data, size_t size) {
    ensureQtApplication();
    const std::optional<ExpandedCutText> input = expandedCutTextOf(data, size);
    if (!input)
        return;
    QList<QUrlInfo> listed;
    QStringList errors;
    bool ended = false;
    static int cuts = 0;
    static int leftOut = 0;
    cuts = leftOut = 0;
    const QtMessageHandler quiet =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s\n", qPrintable(text));
            if (text.startsWith(QLatin1String("Listing cut after")))
                ++cuts;
            if (text.startsWith(QLatin1String("Leaving out a listed name")))
                ++leftOut;
        });
    NamespacedWorker::instance().run([&] {
        static QEventLoop dispatcher;
        QTcpServer server;
        QTcpServer dataServer;
        GLIM_FUZZ_CHECK(server.listen(QHostAddress::LocalHost, 0));
        GLIM_FUZZ_CHECK(dataServer.listen(QHostAddress::LocalHost, 0));
        PieceWriter control;
        PieceWriter listing;
        bool listingAsked = false;
        QObject::connect(&server, &QTcpServer::newConnection, [&] {
            control.take(server.nextPendingConnection());
            control.pieces.append("220 ready\r\n");
            QObject::connect(control.socket, &QTcpSocket::readyRead, [&] {
                while (control.socket->canReadLine()) {
                    const QByteArray command = control.socket->readLine();
                    if (command.startsWith("PASV")) {
                        const quint16 port = dataServer.serverPort();
                        control.pieces.append(QStringLiteral("227 (127,0,0,1,%1,%2)\r\n")
                                                  .arg(port / 256)
                                                  .arg(port % 256)
                                                  .toLatin1());
                    } else {
                        control.pieces.append("150 here\r\n");
                        listingAsked = true;
                    }
                }
            });
        });
        QObject::connect(&dataServer, &QTcpServer::newConnection,
                         [&] { listing.take(dataServer.nextPendingConnection()); });

        QFtpPI pi;
        bool commandsSent = false;
        bool finished = false;
        QObject::connect(&pi, &QFtpPI::finished, [&] {
            if (std::exchange(commandsSent, true))
                finished = true;
            else
                pi.sendCommands({QStringLiteral("PASV\r\n"), QStringLiteral("LIST\r\n")});
        });
        QObject::connect(&pi, qOverload<int, const QString&>(&QFtpPI::error),
                         [&](int, const QString& text) { errors.append(text); });
        QObject::connect(&pi.dtp, &QFtpDTP::listInfo,
                         [&](const QUrlInfo& info) { listed.append(info); });
        bool dataClosed = false;
        QObject::connect(&pi.dtp, &QFtpDTP::connectState, [&](int state) {
            if (state == QFtpDTP::DataClosed)
                dataClosed = true;
        });
        bool closed = false;
        QObject::connect(&pi, &QFtpPI::connectState, [&](int state) {
            if (state == QFtp::Unconnected)
                closed = true;
        });
        pi.connectToHost(QStringLiteral("127.0.0.1"), server.serverPort());
        // The listing once the LIST is answered and its data connection taken; then its end.
        const auto bothWrite = [&](const std::function<bool()>& finished) {
            return runPeers(dispatcher, {&control, &listing}, finished);
        };
        if (!bothWrite([&] { return listingAsked && listing.socket; }))
            return;
        listing.pieces = piecesOf(*input, 0, input->text.size());
        listing.closeWhenWritten = true;
        // Closed by the server when all was written, or by the engine when it cut the listing.
        if (!bothWrite([&] { return dataClosed; }))
            return;
        control.pieces.append("226 done\r\n");
        // Finished as it should, not by losing its connection.
        ended = bothWrite([&] { return finished || closed; }) && finished;
    });
    qInstallMessageHandler(quiet);
    GLIM_FUZZ_CHECK(ended);
    const ListingReading rules = listingRules(input->text);
    GLIM_FUZZ_CHECK(listed == rules.entries);
    GLIM_FUZZ_CHECK(cuts == (rules.cut ? 1 : 0));
    GLIM_FUZZ_CHECK(leftOut == std::min(rules.escapingNames, QFtpDTP::kReportedEscapingNames));
    GLIM_FUZZ_CHECK(errors == (rules.error.isEmpty() ? QStringList() : QStringList{rules.error}));
}

} // namespace glim_fuzz
