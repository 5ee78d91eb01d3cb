#pragma once
// What the fuzz targets of the desktop program's own readers do with one input (see
// fuzz_checks.h), their sources compiled in from the framework library: the EDID files the
// modeline dialog imports and exports, version texts, and what the program reads from a
// server's HTTP port: its system information and its events (a websocket, through Qt's
// QWebSocket, and an event stream). The server side is a peer on 127.0.0.1 port 80, in a
// network namespace of the target's own, started once; every input is one connection a channel.
#include "fuzz_checks_client.h"
#include "fuzz_checks_edid.h"
#include "fuzz_checks_wire.h"

#include "common/media/timecodeeventclient.h"
#include "common/outputs/edidfile.h"
#include "common/session/eventclient.h"
#include "common/session/systeminformation.h"
#include "util/semanticversion.h"

#include "glimvane/event/event.h"
#include "glimvane/event/event_factory.h"
#include "glimvane/media/media_library_events.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtWebSockets/QWebSocket>

#include <nlohmann/json.hpp>

#include <array>
#include <climits>
#include <memory>
#include <set>

namespace glim_fuzz {

// The Qt application of checkers that start threads with event loops. GLib's event loop, under
// Qt's by default, keeps some of the blocks a thread's loop frees for the next thread: an input
// that starts a thread would leave a few more blocks than it freed, and libFuzzer look for a
// leak. Qt's own event loop frees them; it takes over for every thread made from here on.
inline void ensureProgramApplication() {
    static const bool ownEventLoops = qputenv("QT_NO_GLIB", "1");
    (void)ownEventLoops;
    ensureQtApplication();
}

// --- EDID files -------------------------------------------------------------------------------

// A folder for the files an input writes, made at first use and removed when the process ends.
inline QString edidFilePath(const char* name) {
    static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/fuzz_edid_file.XXXXXX"));
    GLIM_FUZZ_CHECK(folder.isValid());
    return folder.filePath(QString::fromLatin1(name));
}

// Files are written anew, never over an old one: ext4 writes a file truncated and written again
// out to its disk when it is closed, a millisecond or more a file.
inline void writeFile(const QString& path, const QByteArray& content) {
    QFile::remove(path);
    QFile file(path);
    GLIM_FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    GLIM_FUZZ_CHECK(file.write(content) == content.size());
}

inline QString upperHexOf(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toHex()).toUpper();
}

// An EDID the modeline dialog takes, read from its bytes: the header, whole 64-byte halves of a
// block (at most 256 blocks), each whole 128-byte block and a half after the last one summing
// to 0, and, with a whole base block, as many extension blocks as it announces or more. The
// decoder is not asked: an EDID it cannot read lists no formats.
inline bool acceptableEdid(const std::vector<unsigned char>& bytes) {
    static constexpr unsigned char kHeader[8] = {0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x00};
    if (bytes.size() < 64 || bytes.size() % 64 != 0 || bytes.size() > 256 * 128 ||
        !std::equal(kHeader, kHeader + 8, bytes.begin()))
        return false;
    for (size_t block = 0; block < bytes.size(); block += 128) {
        unsigned char sum = 0;
        for (size_t i = block; i < std::min(block + 128, bytes.size()); ++i)
            sum += bytes[i];
        if (sum != 0)
            return false;
    }
    return bytes.size() < 128 || size_t{bytes[126]} + 1 <= bytes.size() / 128;
}

// An imported EDID text (normalised, hexadecimal digits only) is accepted exactly when its
// bytes make an acceptable EDID; accepted, the dialog's decode of the text gives what the
// decoder gives for the bytes, and exported as a binary or a text file it is imported again as
// the same text.
inline void checkImportedEdid(const QString& text) {
    GLIM_FUZZ_CHECK(!tessarine::containsNonHexDigits(text));
    const QByteArray utf8 = text.toUtf8();
    const std::vector<unsigned char> bytes =
        tessarine::edidHexTextToBytes(std::string_view(utf8.constData(), size_t(utf8.size())));
    const QString problem = tessarine::edidHexProblem(text);
    GLIM_FUZZ_CHECK(problem.isEmpty() == (utf8.size() % 2 == 0 && acceptableEdid(bytes)));
    if (!problem.isEmpty())
        return;
    tessarine::EDID fromBytes;
    const bool parsed = fromBytes.parse(bytes);
    tessarine::EDID fromText;
    const bool read = fromText.parse(std::string_view(utf8.constData(), size_t(utf8.size())));
    GLIM_FUZZ_CHECK(readingOf(fromText, read) == readingOf(fromBytes, parsed));

    const QString binary = edidFilePath("exported.bin");
    const QString textual = edidFilePath("exported.txt");
    QFile::remove(binary);
    QFile::remove(textual);
    GLIM_FUZZ_CHECK(tessarine::writeBinaryFile(binary, text));
    GLIM_FUZZ_CHECK(tessarine::readEdidFile(binary) == text);
    GLIM_FUZZ_CHECK(tessarine::writeTextFile(textual, text));
    GLIM_FUZZ_CHECK(tessarine::readEdidFile(textual) == text);
}

// Whether every byte could belong to a hexadecimal EDID text: digits of either case, blanks,
// tabs and line ends.
inline bool inEdidTextAlphabet(const QByteArray& bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return std::isxdigit(static_cast<unsigned char>(c)) || c == ' ' || c == '\t' || c == '\r' ||
               c == '\n';
    });
}

// The bytes as hexadecimal text the way people write it: the separator after each pair (none,
// a blank, a line feed or CR LF) and digit case from style's bits, a line break every 16 pairs
// and a line end at the end when asked.
inline QByteArray edidTextOf(const QByteArray& bytes, uint8_t style) {
    static const char* const kSeparators[] = {"", " ", "\n", "\r\n"};
    const QByteArray separator(kSeparators[style & 3]);
    QByteArray text;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        text += bytes.mid(i, 1).toHex();
        if (i + 1 < bytes.size())
            text += (style & 8) && i % 16 == 15 ? QByteArray("\n") : separator;
    }
    if (style & 4)
        text = text.toUpper();
    if (style & 16)
        text += '\n';
    return text;
}

// The first byte picks the file: its bits 0-1 a form, the others the style of a text (see
// edidTextOf). Form 0: the rest is the file as it is. Forms 1 and 2: the rest, its start made
// an EDID header, are an EDID's bytes (form 1 cut to whole 64-byte halves of a block, each
// block and a half after the last with its checksum made valid), written as a binary file, as
// a text file in that style, and (form 3, as form 1) as UTF-16 text with a byte order mark.
// Whatever a file holds, the import gives hexadecimal digits, or nothing with a reason: a file
// whose text (UTF-8, unless a byte order mark says otherwise) is digits gives them, any other
// the hexadecimal form of its bytes. Every form of the same bytes gives the same text; what is
// imported is accepted as checkImportedEdid says.
inline void checkEdidFile(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    ensureProgramApplication();
    const int form = data[0] & 3;
    const uint8_t style = data[0] >> 2;
    QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const QString path = edidFilePath("imported");
    if (form == 0) {
        writeFile(path, content);
        QString problem;
        const QString text = tessarine::readEdidFile(path, &problem);
        GLIM_FUZZ_CHECK(text.isEmpty() != problem.isEmpty());
        if (inEdidTextAlphabet(content)) {
            GLIM_FUZZ_CHECK(text ==
                            tessarine::normalizedEdidHex(QString::fromLatin1(content)).toUpper());
        } else if (!content.startsWith("\xFE\xFF") && !content.startsWith("\xFF\xFE") &&
                   !content.startsWith(QByteArray("\x00\x00\xFE\xFF", 4))) {
            // Read as UTF-8 text (without a byte order mark of another encoding), the file
            // ends where its last whole character does: bytes that start a character and
            // never finish it are not text.
            QStringDecoder decoder(QStringDecoder::Utf8);
            const QString asText = tessarine::normalizedEdidHex(decoder(content));
            if (asText.isEmpty())
                GLIM_FUZZ_CHECK(text.isEmpty());
            else if (!tessarine::containsNonHexDigits(asText))
                GLIM_FUZZ_CHECK(text == asText);
            else
                GLIM_FUZZ_CHECK(text == upperHexOf(content));
        }
        if (!text.isEmpty())
            checkImportedEdid(text);
        return;
    }
    if (content.size() < 8)
        return;
    content.replace(0, 8, QByteArray("\x00\xff\xff\xff\xff\xff\xff\x00", 8));
    if (form != 2) {
        content.truncate(content.size() / 64 * 64);
        for (qsizetype block = 0; block < content.size(); block += 128) {
            const qsizetype last = std::min(block + 128, content.size()) - 1;
            unsigned char sum = 0;
            for (qsizetype i = block; i < last; ++i)
                sum += static_cast<unsigned char>(content[i]);
            content[last] = static_cast<char>(0x100 - sum);
        }
        if (content.isEmpty())
            return;
    }
    writeFile(path, content);
    const QString text = tessarine::readEdidFile(path);
    GLIM_FUZZ_CHECK(text == upperHexOf(content));
    // A file past the bound is refused unread, whatever it holds.
    const auto readsAsText = [&path, &text](const QByteArray& file) {
        writeFile(path, file);
        QString problem;
        const QString read = tessarine::readEdidFile(path, &problem);
        if (file.size() > tessarine::kMaxEdidFileSize)
            GLIM_FUZZ_CHECK(read.isEmpty() && !problem.isEmpty());
        else
            GLIM_FUZZ_CHECK(read == text);
    };
    const QByteArray written = edidTextOf(content, style);
    readsAsText(written);
    if (form == 3) {
        const QString wide = QString::fromLatin1(written);
        QByteArray utf16("\xFF\xFE");
        utf16.append(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
        readsAsText(utf16);
    }
    checkImportedEdid(text);
}

// --- version texts ------------------------------------------------------------------------------

// A version text read the plain way: white space (as Qt counts it) trimmed from both ends,
// three runs of ASCII digits separated by ".", then optionally "-" and a tag of ASCII letters,
// digits and "-". A number beyond int reads as 0.
struct VersionReading {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::optional<QString> tag;
};

inline std::optional<VersionReading> versionRules(const QString& text) {
    const QString trimmed = text.trimmed();
    qsizetype at = 0;
    const auto number = [&](std::optional<int>& value) {
        const qsizetype start = at;
        while (at < trimmed.size() && trimmed[at] >= QLatin1Char('0') &&
               trimmed[at] <= QLatin1Char('9'))
            ++at;
        if (at == start)
            return false;
        long long read = 0;
        for (qsizetype i = start; i < at && read <= INT_MAX; ++i)
            read = read * 10 + (trimmed[i].unicode() - '0');
        value = read <= INT_MAX ? int(read) : 0;
        return true;
    };
    std::optional<int> major, minor, patch;
    if (!number(major) || at == trimmed.size() || trimmed[at++] != QLatin1Char('.') ||
        !number(minor) || at == trimmed.size() || trimmed[at++] != QLatin1Char('.') ||
        !number(patch))
        return std::nullopt;
    VersionReading reading{*major, *minor, *patch, std::nullopt};
    if (at == trimmed.size())
        return reading;
    if (trimmed[at++] != QLatin1Char('-') || at == trimmed.size())
        return std::nullopt;
    const QString tag = trimmed.mid(at);
    for (const QChar c : tag)
        if (!(c.unicode() < 128 && (std::isalnum(c.unicode()) || c == QLatin1Char('-'))))
            return std::nullopt;
    reading.tag = tag;
    return reading;
}

inline tessarine::SemanticVersion checkedVersion(std::string_view bytes) {
    using tessarine::SemanticVersion;
    const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    const SemanticVersion version = SemanticVersion::parseString(text);
    const std::optional<VersionReading> rules = versionRules(text);
    GLIM_FUZZ_CHECK(version.isValid() == rules.has_value());
    if (!rules) {
        GLIM_FUZZ_CHECK(version == SemanticVersion());
        GLIM_FUZZ_CHECK(version.toString().isEmpty());
        return version;
    }
    GLIM_FUZZ_CHECK(version.major() == rules->major && version.minor() == rules->minor &&
                    version.patch() == rules->patch && version.tag() == rules->tag);
    const QString printed = version.toString();
    GLIM_FUZZ_CHECK(
        printed ==
        QStringLiteral("%1.%2.%3").arg(rules->major).arg(rules->minor).arg(rules->patch) +
            (rules->tag ? QLatin1Char('-') + *rules->tag : QString()));
    const SemanticVersion again = SemanticVersion::parseString(printed);
    GLIM_FUZZ_CHECK(again == version);
    GLIM_FUZZ_CHECK(again.toString() == printed);
    return version;
}

// The input is one version text, or two separated by a NUL byte. Each is read as the version
// rules read it (versionRules) and prints a text that reads back as itself; two versions are
// equal exactly when their printed texts are, whatever their public-release flags. Versions
// have no order: there is none to check.
inline void checkSemanticVersion(const uint8_t* data, size_t size) {
    const std::string_view input = textOf(data, size);
    const size_t nul = input.find('\0');
    const tessarine::SemanticVersion a = checkedVersion(input.substr(0, nul));
    tessarine::SemanticVersion b =
        nul == std::string_view::npos ? a : checkedVersion(input.substr(nul + 1));
    GLIM_FUZZ_CHECK(a == a && !(a != a));
    GLIM_FUZZ_CHECK((a == b) == (a.toString() == b.toString()));
    GLIM_FUZZ_CHECK((a != b) == !(a == b));
    b.setIsPublicRelease(!b.isPublicRelease());
    GLIM_FUZZ_CHECK((a == b) == (a.toString() == b.toString()));
}

// --- the server's HTTP port --------------------------------------------------------------------

// The HTTP side of a server as the program meets it: a listener on 127.0.0.1 port 80 of the
// fuzz namespace, living on its worker thread, made at first use and kept. Each connection's
// request head picks, by its path, the answer the current input set: the pieces it is written
// in, one write a turn of the event loop (a websocket's opening handshake answered first).
// Then the peer ends its sending, reads and drops what comes until the client closes, and
// forgets the connection. A path without an answer gets "404 Not Found".
class HttpPortPeer {
public:
    struct Answer {
        QList<QByteArray> pieces;
        bool websocket = false;
    };

    // On the worker thread only.
    static HttpPortPeer& instance() {
        static HttpPortPeer* const peer = new HttpPortPeer;
        return *peer;
    }

    void setAnswers(QHash<QByteArray, Answer> answers) { answers_ = std::move(answers); }
    int connections() const { return connections_; }
    // Called whenever a connection has ended; null for none.
    void setEnded(std::function<void()> ended) { ended_ = std::move(ended); }

private:
    HttpPortPeer() {
        GLIM_FUZZ_CHECK(server_.listen(QHostAddress::LocalHost, 80));
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    void serve(QTcpSocket* socket) {
        ++connections_;
        auto head = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            --connections_;
            socket->deleteLater();
            if (ended_)
                ended_();
        });
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
            if (head->endsWith("\r\n\r\n")) {
                socket->readAll();
                return;
            }
            // The head is read a byte at a time, so that nothing of the client's frames is
            // taken for it.
            while (!head->endsWith("\r\n\r\n") && socket->bytesAvailable() > 0)
                head->append(socket->read(1));
            if (head->endsWith("\r\n\r\n"))
                answer(socket, *head);
        });
    }

    void answer(QTcpSocket* socket, const QByteArray& head) {
        const QList<QByteArray> words = head.left(head.indexOf("\r\n")).split(' ');
        const auto found = answers_.constFind(words.value(1));
        QList<QByteArray> pieces;
        if (found == answers_.constEnd()) {
            pieces.append(
                "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        } else {
            if (found->websocket) {
                static const QByteArray kKeyField("\r\nsec-websocket-key:");
                const qsizetype at = head.toLower().indexOf(kKeyField);
                const qsizetype start = at < 0 ? -1 : at + kKeyField.size();
                const QByteArray key =
                    start < 0 ? QByteArray()
                              : head.mid(start, head.indexOf("\r\n", start) - start).trimmed();
                const QByteArray accept =
                    QCryptographicHash::hash(key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11",
                                             QCryptographicHash::Sha1)
                        .toBase64();
                pieces.append("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                              "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                              accept + "\r\n\r\n");
            }
            pieces += found->pieces;
        }
        writeNext(socket, std::make_shared<QList<QByteArray>>(std::move(pieces)));
    }

    static void writeNext(QTcpSocket* socket, std::shared_ptr<QList<QByteArray>> pieces) {
        if (socket->state() != QAbstractSocket::ConnectedState)
            return;
        if (pieces->isEmpty()) {
            endSending(socket);
            return;
        }
        socket->write(pieces->takeFirst());
        socket->flush();
        QTimer::singleShot(0, socket, [socket, pieces] { writeNext(socket, pieces); });
    }

    static void endSending(QTcpSocket* socket) {
        if (socket->bytesToWrite() > 0) {
            QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                if (socket->bytesToWrite() == 0)
                    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            });
            return;
        }
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }

    QTcpServer server_;
    QHash<QByteArray, Answer> answers_;
    int connections_ = 0;
    std::function<void()> ended_;
};

// Runs the event loop of the worker thread until the caller's condition holds and every
// connection of the peer has ended, for at most a minute: the caller calls check() whenever its
// condition may have come true, the peer whenever a connection ends. Afterwards, what was
// deleted later is gone.
class WorkerWait {
public:
    explicit WorkerWait(std::function<bool()> done) : done_(std::move(done)) {
        HttpPortPeer::instance().setEnded([this] { check(); });
    }
    ~WorkerWait() { HttpPortPeer::instance().setEnded(nullptr); }
    WorkerWait(const WorkerWait&) = delete;
    WorkerWait& operator=(const WorkerWait&) = delete;

    void check() {
        if (done_() && HttpPortPeer::instance().connections() == 0)
            loop_.quit();
    }
    // Whether it ended so.
    bool run() {
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, &loop_, &QEventLoop::quit);
        stuck.start(60000);
        QTimer::singleShot(0, &loop_, [this] { check(); });
        loop_.exec();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return stuck.isActive();
    }

private:
    std::function<bool()> done_;
    QEventLoop loop_;
};

// Runs job on the fuzz namespace's worker thread, with the Qt application made and the thread's
// event dispatcher in place.
template <typename Job>
void onHttpWorker(Job job) {
    ensureProgramApplication();
    NamespacedWorker::instance().run([&] {
        static const QEventLoop dispatcher;
        (void)HttpPortPeer::instance();
        job();
    });
}

// An HTTP answer whose body is written in the pieces: framed by its length (0), in chunks, one
// a piece (1), or by the end of the connection (2).
inline QList<QByteArray> httpAnswer(const QByteArray& status, const QByteArray& type,
                                    const QList<QByteArray>& body, int framing) {
    QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: " + type + "\r\n";
    QList<QByteArray> pieces;
    if (framing == 0) {
        qsizetype length = 0;
        for (const QByteArray& piece : body)
            length += piece.size();
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
        pieces = body;
    } else if (framing == 1) {
        head += "Transfer-Encoding: chunked\r\n";
        for (const QByteArray& piece : body)
            if (!piece.isEmpty())
                pieces.append(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
        pieces.append("0\r\n\r\n");
    } else {
        pieces = body;
    }
    head += "Connection: close\r\n\r\n";
    pieces.prepend(head);
    return pieces;
}

inline QList<QByteArray> bytePieces(const CutText& cut) {
    QList<QByteArray> pieces;
    for (std::string_view piece : cut.pieces())
        pieces.append(QByteArray(piece.data(), qsizetype(piece.size())));
    return pieces;
}

// --- the server's system information -----------------------------------------------------------

// Whether an object of the JSON text names a key twice (readers differ on which one holds).
inline bool repeatsKeys(const std::string& text) {
    std::vector<std::set<std::string>> open;
    bool repeated = false;
    try {
        // Only the callback's findings matter; GCC will not take a cast to void for the value.
        [[maybe_unused]] const nlohmann::json whole = nlohmann::json::parse(
            text, [&](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                if (event == nlohmann::json::parse_event_t::object_start)
                    open.emplace_back();
                else if (event == nlohmann::json::parse_event_t::object_end && !open.empty())
                    open.pop_back();
                else if (event == nlohmann::json::parse_event_t::key && !open.empty() &&
                         !open.back().insert(parsed.get<std::string>()).second)
                    repeated = true;
                return true;
            });
    } catch (const nlohmann::json::exception&) {
    }
    return repeated;
}

// What a second reader (nlohmann json) finds in a system information answer the program took
// as an object: the name as given; a firmware version of whole numbers within int, not all
// 0, and an empty tag or "-" and a tag of letters, digits and "-", shown as a text the status
// bar's version reader reads as those numbers and tag; the public-release flag when it is a
// boolean.
inline void checkSystemAnswer(const std::string& body, const tessarine::SystemInformation& shown) {
    nlohmann::json system;
    try {
        system = nlohmann::json::parse(body);
    } catch (const nlohmann::json::exception&) {
        return;
    }
    if (!system.is_object() || repeatsKeys(body))
        return;
    const auto name = system.find("name");
    if (name != system.end() && name->is_string())
        GLIM_FUZZ_CHECK(shown.name.toStdString() == name->get<std::string>());
    const auto firmware = system.find("firmwareVersion");
    if (firmware == system.end() || !firmware->is_object()) {
        GLIM_FUZZ_CHECK(!shown.isPublicRelease);
        return;
    }
    const auto release = firmware->find("isPublicRelease");
    GLIM_FUZZ_CHECK(shown.isPublicRelease ==
                    (release != firmware->end() && release->is_boolean() && release->get<bool>()));
    int parts[3] = {};
    for (int i = 0; i < 3; ++i) {
        const auto part = firmware->find(std::array{"major", "minor", "patch"}[size_t(i)]);
        if (part == firmware->end() || !part->is_number_integer() || *part < 0 || *part > INT_MAX)
            return;
        parts[i] = part->get<int>();
    }
    const auto tag = firmware->find("tag");
    if (tag == firmware->end() || !tag->is_string() || (parts[0] | parts[1] | parts[2]) == 0)
        return;
    const std::string tagText = tag->get<std::string>();
    static const std::regex kTag("-[0-9A-Za-z-]+");
    if (!tagText.empty() && !std::regex_match(tagText, kTag))
        return;
    const tessarine::SemanticVersion version =
        tessarine::SemanticVersion::parseString(shown.version);
    GLIM_FUZZ_CHECK(version.isValid());
    GLIM_FUZZ_CHECK(version.major() == parts[0] && version.minor() == parts[1] &&
                    version.patch() == parts[2]);
    GLIM_FUZZ_CHECK(version.tag() == (tagText.empty() ? std::optional<QString>()
                                                      : QString::fromStdString(tagText.substr(1))));
}

// The first byte: bits 0-1 the answer's framing (httpAnswer's, or 3: the rest is the whole
// answer, status line and all), bit 2 a "404 Not Found" status, bit 3 a body padded past the
// bound with blanks; the rest is the body (cutTextOf: the pieces it is written in). The program
// asks the peer for its system information: the answer is handed on once, and the information
// shown is the body's read whole (none for a failed, refused or overlong answer), whatever
// the pieces; checkSystemAnswer says what it holds.
inline void checkSystemInformation(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    const int framing = data[0] & 3;
    const bool refused = (data[0] & 4) != 0;
    const bool padded = (data[0] & 8) != 0;
    const std::optional<CutText> cut = cutTextOf(data + 1, size - 1);
    if (!cut)
        return;
    QList<QByteArray> pieces = bytePieces(*cut);
    QByteArray body(cut->text.data(), qsizetype(cut->text.size()));
    if (padded && framing != 3) {
        const QByteArray blanks(tessarine::kMaxSystemAnswerBytes + 1, ' ');
        body += blanks;
        pieces.append(blanks);
    }
    if (framing != 3)
        pieces =
            httpAnswer(refused ? "404 Not Found" : "200 OK", "application/json", pieces, framing);
    int answers = 0;
    tessarine::SystemInformation shown;
    onHttpWorker([&] {
        HttpPortPeer::instance().setAnswers({{"/api/core/v1/system", {pieces, false}}});
        // A network access manager of its own, as a program that has just connected has: no
        // request of an input before it is retried on its connections.
        QNetworkAccessManager manager;
        QObject receiver;
        WorkerWait wait([&] { return answers > 0; });
        tessarine::requestSystemInformation(&manager, QStringLiteral("127.0.0.1"), &receiver,
                                            [&](const QJsonObject& system) {
                                                ++answers;
                                                shown = tessarine::systemInformationOf(system);
                                                wait.check();
                                            });
        GLIM_FUZZ_CHECK(wait.run());
        HttpPortPeer::instance().setAnswers({});
    });
    GLIM_FUZZ_CHECK(answers == 1);
    if (framing == 3)
        return;
    if (refused || padded) {
        GLIM_FUZZ_CHECK(shown == tessarine::SystemInformation());
        return;
    }
    const QJsonDocument document = QJsonDocument::fromJson(body);
    GLIM_FUZZ_CHECK(shown == tessarine::systemInformationOf(document.object()));
    if (document.isObject())
        checkSystemAnswer(body.toStdString(), shown);
}

// --- the server's events ------------------------------------------------------------------------

inline void registerEventTypes() {
    static std::once_flag registered;
    std::call_once(registered, [] {
        tessarine::registerMetadataEvents();
        tessarine::registerMedialibraryEvents();
        tessarine::registerCueLibraryEvents();
    });
}

// An event as the program compares it: its type, its body and, when the envelope gave one, its
// time stamp.
struct SeenEvent {
    std::string type;
    nlohmann::json body;
    std::optional<double> timestamp;

    bool operator==(const SeenEvent& other) const {
        return type == other.type && body == other.body &&
               (!timestamp || !other.timestamp || *timestamp == *other.timestamp);
    }
};

// The event a message's JSON holds, read whole: none when it is no JSON, names no known type or
// its body does not fit it.
inline std::optional<SeenEvent> eventOf(const QByteArray& message) {
    try {
        const nlohmann::json envelope =
            nlohmann::json::parse(message.constData(), message.constData() + message.size());
        const std::shared_ptr<tessarine::Event> event =
            tessarine::EventFactory::getInstance().create(envelope);
        if (!event)
            return std::nullopt;
        std::optional<double> timestamp;
        if (envelope.is_object() && envelope.contains("timestamp") &&
            envelope["timestamp"].is_number())
            timestamp = event->getTimestamp();
        return SeenEvent{event->getInstanceType(), event->serializeBody(), timestamp};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// The websocket frames of the messages, as a server sends them: unmasked text frames, each
// message in two (at a character's start) when asked, a ping before each when asked.
inline QByteArray websocketFramesOf(const QList<QByteArray>& messages, bool fragmented,
                                    bool pings) {
    const auto frame = [](uint8_t first, const QByteArray& payload) {
        QByteArray bytes(1, char(first));
        const quint64 length = quint64(payload.size());
        if (length < 126) {
            bytes += char(length);
        } else if (length < 65536) {
            bytes += char(126);
            bytes += char(length >> 8);
            bytes += char(length & 0xff);
        } else {
            bytes += char(127);
            for (int shift = 56; shift >= 0; shift -= 8)
                bytes += char((length >> shift) & 0xff);
        }
        return bytes + payload;
    };
    QByteArray wire;
    for (const QByteArray& message : messages) {
        if (pings)
            wire += frame(0x89, "p");
        qsizetype half = message.size() / 2;
        while (half > 0 && (static_cast<uint8_t>(message[half]) & 0xC0) == 0x80)
            --half;
        if (fragmented && half > 0) {
            wire += frame(0x01, message.left(half));
            wire += frame(0x80, message.mid(half));
        } else {
            wire += frame(0x81, message);
        }
    }
    return wire;
}

// The event stream of the messages: a "data" line for each of a message's lines, a blank line
// after it; other fields and comments between events when asked.
inline QByteArray eventStreamOf(const QList<QByteArray>& messages, bool otherLines) {
    QByteArray stream;
    for (const QByteArray& message : messages) {
        if (otherLines)
            stream += ": keepalive\nevent: change\nid: 7\n";
        QByteArray lines = message;
        lines.replace("\r\n", "\n");
        lines.replace('\r', '\n');
        for (const QByteArray& line : lines.split('\n'))
            stream += "data: " + line + "\n";
        stream += "\n";
    }
    return stream;
}

// The first byte: bits 0-1 the channels that carry the messages (the websocket, the event
// stream, both, or raw bytes on the websocket), bit 2 the stream's body in chunks, bit 3 a last
// message cut short (a frame, an event without its blank line), bit 4 messages in two
// fragments, bit 5 pings between them, bit 6 other fields and comments in the stream. Then
// cutTextOf: the pieces in which both channels write, and the messages separated by NUL bytes.
// The program opens both channels to the peer. Every whole message whose JSON holds an event
// (read whole, eventOf) yields that event, once, in order, whichever channel brings it first,
// and a message cut short yields none, however the bytes are cut; messages with any other
// content yield nothing. Every event handed on reads back from its envelope as itself, and a
// cue trigger's cue reaches the timecode view.
inline void checkEventClient(const uint8_t* data, size_t size) {
    if (size < 1)
        return;
    registerEventTypes();
    const int channels = data[0] & 3;
    const bool chunked = (data[0] & 4) != 0;
    const bool cutShort = (data[0] & 8) != 0;
    const std::optional<CutText> cut = cutTextOf(data + 1, size - 1);
    if (!cut)
        return;
    const QByteArray text(cut->text.data(), qsizetype(cut->text.size()));
    const QList<QByteArray> messages = text.split('\0');

    QByteArray wire = channels == 3 ? text
                      : channels != 1
                          ? websocketFramesOf(messages, (data[0] & 16) != 0, (data[0] & 32) != 0)
                          : QByteArray();
    QByteArray stream = channels == 1 || channels == 2
                            ? eventStreamOf(messages, (data[0] & 64) != 0)
                            : QByteArray();
    if (cutShort && !messages.isEmpty() && channels != 3) {
        if (!wire.isEmpty())
            wire.chop(1);
        if (!stream.isEmpty())
            stream.chop(1);
    }
    // Both channels in the same pieces, as far as each reaches.
    const auto piecesOf = [&cut](const QByteArray& bytes) {
        QList<QByteArray> pieces;
        qsizetype start = 0;
        for (const size_t at : cut->cuts) {
            const qsizetype end = std::min(qsizetype(at), bytes.size());
            if (end > start)
                pieces.append(bytes.mid(start, end - start));
            start = std::max(start, end);
        }
        pieces.append(bytes.mid(start));
        return pieces;
    };

    std::vector<SeenEvent> handedOn;
    int cues = 0;
    int cueTriggers = 0;
    bool ended = false;
    onHttpWorker([&] {
        HttpPortPeer::instance().setAnswers(
            {{"/api/core/v1/events", {piecesOf(wire), true}},
             {"/api/core/dev/events",
              {httpAnswer("200 OK", "text/event-stream", piecesOf(stream), chunked ? 1 : 2),
               false}}});
        bool websocketEnded = false;
        bool streamEnded = false;
        // One manager for every input, as the program keeps one for its session: a manager
        // made for each input starts its thread and waits for it to end every time, which
        // under load took most of an input's time. Every connection has ended when an input
        // does, so none carries over.
        static QNetworkAccessManager* const kept = new QNetworkAccessManager;
        QNetworkAccessManager& manager = *kept;
        WorkerWait wait([&] { return websocketEnded && streamEnded; });
        const QMetaObject::Connection finished =
            QObject::connect(&manager, &QNetworkAccessManager::finished, [&](QNetworkReply*) {
                streamEnded = true;
                wait.check();
            });
        {
            tessarine::EventClient client(QStringLiteral("127.0.0.1"), &manager);
            tessarine::TimecodeEventClient timecode(&client);
            QObject::connect(&timecode, &tessarine::TimecodeEventClient::cueTriggered,
                             [&](qsizetype, qsizetype) { ++cues; });
            QObject::connect(client.webSocket(), &QWebSocket::disconnected, [&] {
                websocketEnded = true;
                wait.check();
            });
            QObject::connect(
                &client, &tessarine::EventClient::eventReceived,
                [&](std::shared_ptr<tessarine::Event> event) {
                    handedOn.push_back(
                        {event->getInstanceType(), event->serializeBody(), event->getTimestamp()});
                    if (event->getInstanceType() == tessarine::CueTriggerEvent::typeName)
                        ++cueTriggers;
                    // The envelope reads back as the same event.
                    const auto again =
                        tessarine::EventFactory::getInstance().create(event->toJson());
                    GLIM_FUZZ_CHECK(again);
                    if (again)
                        GLIM_FUZZ_CHECK(again->getInstanceType() == event->getInstanceType() &&
                                        again->serializeBody() == event->serializeBody());
                });
            ended = wait.run();
        }
        QObject::disconnect(finished);
        HttpPortPeer::instance().setAnswers({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    GLIM_FUZZ_CHECK(ended);
    GLIM_FUZZ_CHECK(cues == cueTriggers);
    if (channels == 3)
        return;
    // A text frame that is no UTF-8 ends the websocket, as it must: its messages are not
    // compared then.
    const bool websocket = channels != 1;
    if (websocket && !std::all_of(messages.begin(), messages.end(), [](const QByteArray& m) {
            return validUtf8(std::string_view(m.constData(), size_t(m.size())));
        }))
        return;
    std::vector<SeenEvent> expected;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (cutShort && i + 1 == messages.size())
            break;
        QByteArray message = messages[i];
        if (!websocket) {
            message.replace("\r\n", "\n");
            message.replace('\r', '\n');
        }
        if (const std::optional<SeenEvent> event = eventOf(message))
            expected.push_back(*event);
    }
    GLIM_FUZZ_CHECK(handedOn == expected);
}

} // namespace glim_fuzz
