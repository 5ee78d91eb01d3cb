/*
 * Runs the FTP data connection for QFtpPI: it opens a socket passively through connectToHost or
 * actively through the listener, moves the bytes of a transfer and parses listings. Both ways end
 * in connectSocket, which wires the new socket_ to the slots; these pick where bytes go from pi_'s
 * current command and the data_ union. writeData starts an upload and the socket's bytesWritten
 * signal keeps it going, while listing lines pass through readListing and parseDir to listInfo.
 * connectState tells QFtpPI when it may send its next command or finish a reply it held. Once the
 * socket closes, leftover bytes move to bytesFromSocket_, which read and readAll then serve.
 */
#include "common/ftp/qftpdtp.h"

#include "common/ftp/qftppi.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>

#include <optional>

namespace {

// Large enough that a gigabyte is not tens of thousands of turns of the event loop, each with
// its progress report.
constexpr qint64 kUploadBlockBytes = 256 * 1024;

// A listed name with a "/" would lead out of the listed folder.
bool isSafeEntryName(const QString& name) { return !name.contains(QLatin1Char('/')); }

// Tries the formats in turn and stops at the first that parses. Text that fits none of them leaves
// the date in info untouched.
void parseUnixDate(const QString& text, QUrlInfo* info) {
    // The order matters: entries 1 and 3 are the ones with a time and no year, and the loop below
    // tells them by index.
    static const char* const formats[] = {"MMM dd  yyyy", "MMM dd hh:mm", "MMM  d  yyyy",
                                          "MMM  d hh:mm", "MMM  d yyyy",  "MMM dd yyyy"};
    QString dateText = text;
    if (!dateText.isEmpty())
        dateText[0] = dateText[0].toUpper();
    // The C locale reads English month names whatever language the user's system is set to.
    const QLocale c = QLocale::c();
    for (int i = 0; i < 6; ++i) {
        QDateTime dateTime = c.toDateTime(dateText, QString::fromLatin1(formats[i]));
        if (!dateTime.isValid())
            continue;
        // On 10 March 2024 at noon, "Dec 24 18:30" first becomes December 2024, far more than
        // 86400 seconds ahead, and so ends as December 2023. "Mar 11 09:00" is only 75600 seconds
        // ahead and keeps 2024, which leaves room for a server whose clock or time zone runs
        // ahead.
        if (i == 1 || i == 3) {
            // No year: this year, unless that lies more than a day ahead.
            const QDateTime now = QDateTime::currentDateTime();
            dateTime.setDate(
                QDate(now.date().year(), dateTime.date().month(), dateTime.date().day()));
            if (now.secsTo(dateTime) > 86400)
                dateTime.setDate(
                    QDate(now.date().year() - 1, dateTime.date().month(), dateTime.date().day()));
        }
        // Setting the year can give a day that this year does not have; info then keeps the date
        // it had.
        if (dateTime.isValid())
            info->setLastModified(dateTime);
        return;
    }
}

// owner and group stay empty where the line leaves them out. size holds digits only, and date
// spans its three words with the blanks between them.
struct UnixListingFields {
    QString owner, group, size, date, name;
};

struct DosListingFields {
    // "<DIR>" or the size in digits.
    QString date, size, name;
};

// Reads the two forms of a listing line, counting each character it examines. Every run of
// blanks, digits or other characters is taken whole, and the few ways the fields may stand are
// each tried once: however long its runs, a line is read in time linear in its length. (A
// backtracking reader could split a long run of blanks between the fields in quadratically
// many ways, and take seconds for one line.)
class ListingLineScanner {
public:
    // Only a reference is kept, so the line must outlive the scanner; a temporary string would
    // leave it dangling.
    explicit ListingLineScanner(const QString& line) : line_(line) {}

    // Never reset, so after unixFields and dosFields have both run it is the sum of the two.
    qint64 examined() const { return examined_; }

    // "-rw-r--r-- 1 owner group 1234 Jan 01  2020 name": the type letter, nine permission
    // letters, the link count, owner and group (either or both may be missing where the run of
    // blanks is long enough to hold its place), the size, a date of three words, one blank and
    // the name up to the line end.
    std::optional<UnixListingFields> unixFields() {
        // A heading such as "total 12" already fails here, because "t" is not one of the three
        // type letters.
        if (line_.size() < 10 || !is(0, [](QChar c) {
                return c == QLatin1Char('-') || c == QLatin1Char('d') || c == QLatin1Char('l');
            }))
            return std::nullopt;
        // Any ASCII letter passes, not just r, w and x, so lines with the special bits "s" and "t"
        // are still read.
        for (qsizetype i = 1; i < 10; ++i)
            if (!is(i, [](QChar c) {
                    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
                           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
                           c == QLatin1Char('-');
                }))
                return std::nullopt;
        // The run helpers return the index they started from when they match nothing. So links ==
        // 10 means no blank after the permissions, and afterLinks == links means no link count.
        const qsizetype links = blanks(10);
        const qsizetype afterLinks = digits(links);
        if (links == 10 || afterLinks == links)
            return std::nullopt;
        const qsizetype at = afterLinks;
        // The four readings below go from most to fewest columns, and the first that fits wins.
        // With one name between wide gaps on both sides, as in "1   staff   1234 Jan 01  2020 a",
        // the name is taken as the owner, since that reading comes before the one for a lone
        // group.
        UnixListingFields fields;
        // Owner and group.
        const qsizetype owner = blanks(at);
        const qsizetype ownerEnd = nonBlanks(owner);
        if (owner > at && ownerEnd > owner) {
            const qsizetype group = blanks(ownerEnd);
            const qsizetype groupEnd = nonBlanks(group);
            if (group > ownerEnd && groupEnd > group && tail(groupEnd, &fields)) {
                fields.owner = line_.sliced(owner, ownerEnd - owner);
                fields.group = line_.sliced(group, groupEnd - group);
                return fields;
            }
            // An owner, and a blank to hold the place of the group.
            if (isBlank(ownerEnd) && isBlank(ownerEnd + 1) && tail(ownerEnd + 1, &fields)) {
                fields.owner = line_.sliced(owner, ownerEnd - owner);
                return fields;
            }
        }
        // With a single blank after the link count there is no room for a missing owner, so
        // neither of the remaining readings can apply.
        if (!isBlank(at) || !isBlank(at + 1))
            return std::nullopt;
        // A blank to hold the place of the owner, and a group.
        const qsizetype group = blanks(at + 1);
        const qsizetype groupEnd = nonBlanks(group);
        if (groupEnd > group && tail(groupEnd, &fields)) {
            fields.group = line_.sliced(group, groupEnd - group);
            return fields;
        }
        // Blanks to hold the places of both.
        if (isBlank(at + 2) && tail(at + 2, &fields))
            return fields;
        return std::nullopt;
    }

    // "04-15-23  09:05PM       <DIR> name", or a size in place of <DIR>: the date with a
    // year of two to four digits, two blanks, the time, then the name up to the line's end
    // (which may be one line feed).
    std::optional<DosListingFields> dosFields() {
        const auto digit = [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        };
        const auto isChar = [this](qsizetype i, char wanted) {
            return is(i, [wanted](QChar c) { return c == QLatin1Char(wanted); });
        };
        if (!is(0, digit) || !is(1, digit) || !isChar(2, '-') || !is(3, digit) || !is(4, digit) ||
            !isChar(5, '-'))
            return std::nullopt;
        // In "04-15-23" the digits from index 6 end at 8, giving a year of two digits. All later
        // positions are counted from this end, so they shift along with a longer year.
        const qsizetype year = digits(6);
        if (year - 6 < 2 || year - 6 > 4)
            return std::nullopt;
        if (!isChar(year, ' ') || !isChar(year + 1, ' ') || !is(year + 2, digit) ||
            !is(year + 3, digit) || !isChar(year + 4, ':') || !is(year + 5, digit) ||
            !is(year + 6, digit) ||
            !is(year + 7, [](QChar c) { return c == QLatin1Char('A') || c == QLatin1Char('P'); }) ||
            !isChar(year + 8, 'M'))
            return std::nullopt;
        // For "04-15-23  09:05PM" year is 8 and dateEnd is 17, just past the "M".
        const qsizetype dateEnd = year + 9;
        const qsizetype size = blanks(dateEnd);
        if (size == dateEnd)
            return std::nullopt;
        const char dir[] = "<DIR>";
        qsizetype sizeEnd = size;
        // The length test comes first and keeps the index into dir within its five characters.
        while (sizeEnd - size < 5 && isChar(sizeEnd, dir[sizeEnd - size]))
            ++sizeEnd;
        // A partial match such as "<DI" is dropped and the field read again as digits; finding
        // none leaves sizeEnd at size, which is refused below.
        if (sizeEnd - size < 5)
            sizeEnd = digits(size);
        const qsizetype name = blanks(sizeEnd);
        // Line ends count as blanks, so a line with nothing but blanks after the size runs through
        // to its end and is refused for lack of a name.
        if (sizeEnd == size || name == sizeEnd || name == line_.size())
            return std::nullopt;
        // Without a line feed the run ends at the line's size, with a closing one at size - 1.
        // Anything smaller means a line feed inside the text. A carriage return stays in the name,
        // and parseDir strips it.
        const qsizetype lineFeed = runOf(name, [](QChar c) { return c != QLatin1Char('\n'); });
        if (lineFeed < line_.size() - 1)
            return std::nullopt;
        return DosListingFields{line_.first(dateEnd), line_.sliced(size, sizeEnd - size),
                                line_.sliced(name, lineFeed - name)};
    }

private:
    // The range from tab to carriage return also takes in the line feed, so a run of blanks can
    // cross the line end.
    static bool blank(QChar c) {
        return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
    }

    // An index past the end fails the test instead of reading outside the line. This is what stops
    // every run at the line end and lets callers probe ahead without checking the length. Such
    // probes are counted too.
    template <class Test>
    bool is(qsizetype i, Test test) {
        ++examined_;
        return i < line_.size() && test(line_.at(i));
    }
    bool isBlank(qsizetype i) { return is(i, blank); }

    // The end of the run of characters from `from` that pass the test.
    template <class Test>
    qsizetype runOf(qsizetype from, Test test) {
        qsizetype end = from;
        while (is(end, test))
            ++end;
        return end;
    }
    qsizetype blanks(qsizetype from) { return runOf(from, blank); }
    qsizetype nonBlanks(qsizetype from) {
        return runOf(from, [](QChar c) { return !blank(c); });
    }
    qsizetype digits(qsizetype from) {
        return runOf(from, [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
    }

    // What follows owner and group: blanks, the size, blanks, three words, one blank, the name.
    bool tail(qsizetype at, UnixListingFields* fields) {
        const qsizetype size = blanks(at);
        const qsizetype sizeEnd = digits(size);
        if (size == at || sizeEnd == size)
            return false;
        // For " 1234 Jan 01  2020 name" the three turns take "Jan", "01" and "2020"; date then
        // starts at "Jan" and runs to the end of "2020", inner blanks included.
        qsizetype wordEnd = sizeEnd;
        const qsizetype date = blanks(wordEnd);
        for (int word = 0; word < 3; ++word) {
            const qsizetype start = blanks(wordEnd);
            if (start == wordEnd)
                return false;
            wordEnd = nonBlanks(start);
            if (wordEnd == start)
                return false;
        }
        // Exactly one blank is skipped: further ones belong to the name, which may itself begin
        // with a blank.
        if (!isBlank(wordEnd))
            return false;
        const qsizetype nameEnd = runOf(
            wordEnd + 1, [](QChar c) { return c != QLatin1Char('\r') && c != QLatin1Char('\n'); });
        // Written only after the last check, so a failed attempt leaves the fields empty for the
        // next reading in unixFields.
        fields->size = line_.sliced(size, sizeEnd - size);
        fields->date = line_.sliced(date, wordEnd - date);
        fields->name = line_.sliced(wordEnd + 1, nameEnd - wordEnd - 1);
        return true;
    }

    const QString& line_;
    qint64 examined_ = 0;
};

} // namespace

// pi is only stored: QFtpPI creates this object while it is itself still being constructed, so
// nothing may be called on it here.
QFtpDTP::QFtpDTP(QFtpPI* pi, QObject* parent) : QObject(parent), pi_(pi) {
    listener_.setObjectName(QStringLiteral("QFtpDTP active state server"));
    connect(&listener_, &QTcpServer::newConnection, this, &QFtpDTP::setupSocket);
    connectTimer_.setSingleShot(true);
    connect(&connectTimer_, &QTimer::timeout, this, &QFtpDTP::connectTimedOut);
}

// The array is not copied. It must stay alive until writeData has passed it to the socket or
// clearData has dropped it.
void QFtpDTP::setData(QByteArray* data) {
    isByteArray_ = true;
    data_.ba = data;
}

void QFtpDTP::setDevice(QIODevice* device) {
    isByteArray_ = false;
    data_.dev = device;
}

// isByteArray_ says which member of the union is valid, so both are set together. A null device
// stands for no source or target at all.
void QFtpDTP::clearData() {
    isByteArray_ = false;
    data_.dev = nullptr;
}

void QFtpDTP::setBytesTotal(qint64 bytes) {
    bytesTotal_ = bytes;
    bytesDone_ = 0;
    Q_EMIT dataTransferProgress(bytesDone_, bytesTotal_);
}

// Expects a new socket in socket_, since a second call for the same one would connect every slot
// twice. The listing counters start over here, so the bounds hold for each data connection
// separately.
void QFtpDTP::connectSocket() {
    listedEntries_ = 0;
    listingBytes_ = 0;
    escapingNames_ = 0;
    listingCut_ = false;
    connect(socket_, &QTcpSocket::connected, this, &QFtpDTP::socketConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &QFtpDTP::socketReadyRead);
    connect(socket_, &QTcpSocket::errorOccurred, this, &QFtpDTP::socketError);
    connect(socket_, &QTcpSocket::disconnected, this, &QFtpDTP::socketConnectionClosed);
    connect(socket_, &QTcpSocket::bytesWritten, this, &QFtpDTP::socketBytesWritten);
}

void QFtpDTP::connectToHost(const QString& host, quint16 port) {
    bytesFromSocket_.clear();
    if (socket_) {
        delete socket_;
        socket_ = nullptr;
    }
    socket_ = new QTcpSocket(this);
    socket_->setObjectName(QStringLiteral("QFtpDTP Passive state socket"));
    connectSocket();
    // A data connection that never opens must not hold the command for good.
    connectTimer_.start(connectTimeoutMs_);
    socket_->connectToHost(host, port);
}

// Port 0 lets the system pick a free port, which QFtpPI then announces in PORT or EPRT. A listener
// that is already open keeps its address and port. Returns -1 if listening fails.
int QFtpDTP::setupListener(const QHostAddress& address) {
    if (!listener_.isListening() && !listener_.listen(address, 0))
        return -1;
    return listener_.serverPort();
}

// The zero timeout makes this a poll. QFtpPI calls it just before writeData, so that a connection
// which has already arrived goes through setupSocket first; without a socket writeData does
// nothing.
void QFtpDTP::waitForConnection() {
    if (listener_.isListening())
        listener_.waitForNewConnection(0);
}

// QFtpPI holds back a 226 reply until this is unconnected; having no socket counts as that.
QAbstractSocket::SocketState QFtpDTP::state() const {
    return socket_ ? socket_->state() : QAbstractSocket::UnconnectedState;
}

qint64 QFtpDTP::bytesAvailable() const {
    if (!socket_ || socket_->state() != QAbstractSocket::ConnectedState)
        return bytesFromSocket_.size();
    return socket_->bytesAvailable();
}

// Reads from the socket while it is connected, and afterwards from the bytes that
// socketConnectionClosed saved.
qint64 QFtpDTP::read(char* data, qint64 maxlen) {
    qint64 read;
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        read = socket_->read(data, maxlen);
    } else {
        read = qMin(maxlen, qint64(bytesFromSocket_.size()));
        memcpy(data, bytesFromSocket_.constData(), static_cast<size_t>(read));
        bytesFromSocket_.remove(0, read);
    }
    bytesDone_ += read;
    return read;
}

QByteArray QFtpDTP::readAll() {
    QByteArray tmp;
    if (socket_ && socket_->state() == QAbstractSocket::ConnectedState) {
        tmp = socket_->readAll();
        bytesDone_ += tmp.size();
    } else {
        tmp = bytesFromSocket_;
        bytesFromSocket_.clear();
    }
    return tmp;
}

// Called when the server accepts STOR, and again each time the socket reports bytes written. A
// device goes out one block per call, so a large file is never held in memory whole.
void QFtpDTP::writeData() {
    if (!socket_)
        return;
    if (isByteArray_) {
        if (data_.ba->isEmpty())
            Q_EMIT dataTransferProgress(0, bytesTotal_);
        else
            socket_->write(*data_.ba);
        // Closing still sends what is waiting in the socket's buffer. In FTP the end of the data
        // connection is also what tells the server that the file is complete.
        socket_->close();
        clearData();
        return;
    }
    if (!data_.dev)
        return;
    callWriteData_ = false;
    // The block is this connection's own: engines on other threads upload at the same time.
    if (uploadBlock_.size() != kUploadBlockBytes)
        uploadBlock_.resize(kUploadBlockBytes);
    // A file of 600 KiB goes out in blocks of 256, 256 and 88 KiB; a further call then finds the
    // end and closes the socket.
    const qint64 read = data_.dev->read(uploadBlock_.data(), kUploadBlockBytes);
    if (read > 0) {
        socket_->write(uploadBlock_.constData(), read);
        callWriteData_ = true;
    } else if (read == 0 && (data_.dev->isSequential() || !data_.dev->atEnd())) {
        // A sequential device announces more through dataReadyRead.
        callWriteData_ = true;
    } else {
        // An empty file writes nothing, so no bytesWritten signal would ever report its progress.
        if (bytesDone_ == 0 && socket_->bytesToWrite() == 0)
            Q_EMIT dataTransferProgress(0, bytesTotal_);
        socket_->close();
        clearData();
        callWriteData_ = false;
    }
}

void QFtpDTP::dataReadyRead() { writeData(); }

// The transfer state is cleared before the socket is aborted, because abort can signal
// disconnected at once and the slots it runs must find neither a device nor an upload to continue.
void QFtpDTP::abortConnection() {
    callWriteData_ = false;
    clearData();
    connectTimer_.stop();
    if (socket_)
        socket_->abort();
}

// QFtpPI holds its next command after a passive reply until DataConnected arrives.
void QFtpDTP::socketConnected() {
    connectTimer_.stop();
    bytesDone_ = 0;
    Q_EMIT connectState(DataConnected);
}

void QFtpDTP::socketReadyRead() {
    if (!socket_)
        return;
    if (pi_->currentCommand().isEmpty()) {
        socket_->close();
        Q_EMIT connectState(DataClosed);
        return;
    }
    // After ABOR, bytes still on their way are read and thrown away so they do not reach the
    // device or a listing.
    if (pi_->abortState() == QFtpPI::AbortSent) {
        socket_->readAll();
        return;
    }
    if (pi_->currentCommand().startsWith(QLatin1String("LIST"))) {
        readListing();
        return;
    }
    if (!isByteArray_ && data_.dev) {
        while (socket_->bytesAvailable() > 0) {
            const QByteArray bytes = socket_->read(socket_->bytesAvailable());
            if (bytes.isEmpty())
                return;
            bytesDone_ += bytes.size();
            // Slots run by the progress signal below can abort the transfer and clear the device,
            // so it is checked again on every turn.
            if (data_.dev)
                data_.dev->write(bytes);
            Q_EMIT dataTransferProgress(bytesDone_, bytesTotal_);
        }
        return;
    }
    // Here the bytes stay in the socket until the receiver of readyRead fetches them. With 1000
    // bytes already read and 500 waiting, the report says 1500.
    Q_EMIT dataTransferProgress(bytesDone_ + socket_->bytesAvailable(), bytesTotal_);
    Q_EMIT readyRead();
}

// Takes only whole lines; an unfinished one stays in the socket until more arrives.
void QFtpDTP::readListing() {
    if (listingCut_) {
        socket_->readAll();
        return;
    }
    while (socket_->canReadLine()) {
        QUrlInfo info;
        // The read is capped, so an overlong line comes back without its line feed, which the
        // check below looks for.
        const QByteArray line = socket_->readLine(kMaxListingLineBytes + 1);
        listingBytes_ += line.size();
        if (!line.endsWith('\n')) {
            cutListing("a line is longer than its bound");
            return;
        }
        if (listingBytes_ > kMaxListingBytes) {
            cutListing("it is longer than its bound");
            return;
        }
        if (parseDir(line, QString(), &info)) {
            if (!isSafeEntryName(info.name())) {
                if (++escapingNames_ <= kReportedEscapingNames)
                    qWarning() << "Leaving out a listed name that leads out of its folder:"
                               << info.name().left(256);
                continue;
            }
            // A folder's "." and ".." are listed beside its entries but are none of them.
            const bool selfOrParent =
                info.name() == QLatin1String(".") || info.name() == QLatin1String("..");
            // "." and ".." are still passed on through listInfo but do not use up the bound. The
            // entry that would exceed it is not passed on.
            if (!selfOrParent && ++listedEntries_ > kMaxListedEntries) {
                cutListing("it has more entries than its bound");
                return;
            }
            Q_EMIT listInfo(info);
        } else if (line.endsWith("No such file or directory\r\n")) {
            // Some servers send this message as listing text. It is kept here, and QFtpPI turns it
            // into an error when a later reply succeeds.
            errorText_ = QString::fromUtf8(line);
        }
    }
    // An unfinished line never satisfies canReadLine, so without this check it could grow in the
    // socket without limit.
    if (socket_->bytesAvailable() > kMaxListingLineBytes)
        cutListing("a line is longer than its bound");
}

// What was read stays listed; the rest is not read, and the data connection is closed so that
// a listing without end ends.
void QFtpDTP::cutListing(const char* reason) {
    // Set before the abort, whose signals run slots at once; from here on readListing discards
    // whatever it is given. Callers must return straight after this call.
    listingCut_ = true;
    qWarning().nospace() << "Listing cut after " << listedEntries_ << " entries: " << reason << " ("
                         << kMaxListingLineBytes << " bytes a line, " << kMaxListedEntries
                         << " entries, " << kMaxListingBytes << " bytes)";
    socket_->abort();
}

// A running connectTimer_ means the connection has not opened yet. Once it has, other errors are
// not reported from here, since a server closing the connection after a transfer also arrives as
// an error.
void QFtpDTP::socketError(QAbstractSocket::SocketError error) {
    if (error == QAbstractSocket::HostNotFoundError) {
        connectTimer_.stop();
        Q_EMIT connectState(DataHostNotFound);
    } else if (error == QAbstractSocket::ConnectionRefusedError) {
        connectTimer_.stop();
        Q_EMIT connectState(DataConnectionRefused);
    } else if (connectTimer_.isActive()) {
        // Any other failure before the connection opened ends the wait for it.
        connectTimer_.stop();
        Q_EMIT connectState(DataConnectionFailed);
    }
}

// The socket may have opened just as the timer ran out, in which case it is left alone.
void QFtpDTP::connectTimedOut() {
    if (!socket_ || socket_->state() == QAbstractSocket::ConnectedState)
        return;
    socket_->abort();
    Q_EMIT connectState(DataConnectionFailed);
}

// The order matters: the remaining bytes go to the device, the device is let go, what is still
// unread is saved for read and readAll, and only then is DataClosed sent, on which QFtpPI may
// finish its reply and start the next command.
void QFtpDTP::socketConnectionClosed() {
    // What the socket still holds belongs to the download, not to whoever reads next.
    if (!isByteArray_ && data_.dev && socket_->bytesAvailable() > 0 &&
        !pi_->currentCommand().startsWith(QLatin1String("LIST")))
        socketReadyRead();
    if (!isByteArray_ && data_.dev)
        clearData();
    bytesFromSocket_ = socket_->bytesAvailable() > 0 ? socket_->readAll() : QByteArray();
    Q_EMIT connectState(DataClosed);
}

void QFtpDTP::socketBytesWritten(qint64 bytes) {
    bytesDone_ += bytes;
    Q_EMIT dataTransferProgress(bytesDone_, bytesTotal_);
    if (callWriteData_)
        writeData();
}

// The accepted socket is already open, so DataConnected is not sent, and QFtpPI waits for it only
// in passive mode. Closing the listener limits it to one data connection; the next PORT or EPRT
// opens it again.
void QFtpDTP::setupSocket() {
    socket_ = listener_.nextPendingConnection();
    socket_->setObjectName(QStringLiteral("QFtpDTP Active state socket"));
    connectSocket();
    listener_.close();
}

// Tries the Unix form first, then the DOS form. info is changed only when one of them fits; for
// other lines the result is false.
bool QFtpDTP::parseDir(const QByteArray& buffer, const QString& userName, QUrlInfo* info,
                       qint64* examined) {
    if (buffer.isEmpty())
        return false;
    const QString line = QString::fromUtf8(buffer);
    ListingLineScanner scan(line);
    const std::optional<UnixListingFields> unix = scan.unixFields();
    // Set again after the DOS attempt, when the count covers both readings.
    if (examined)
        *examined = scan.examined();
    if (unix) {
        const QString type = line.left(1);
        if (type == QLatin1String("d")) {
            info->setDir(true);
            info->setFile(false);
            info->setSymLink(false);
        } else if (type == QLatin1String("l")) {
            // The line does not say what kind of thing a link points to, so it is marked as a
            // directory and a link, never as a file.
            info->setDir(true);
            info->setFile(false);
            info->setSymLink(true);
        } else {
            info->setDir(false);
            info->setFile(true);
            info->setSymLink(false);
        }
        QString name = unix->name;
        if (info->isSymLink()) {
            // "lib -> /usr/lib" becomes "lib". As the target is cut off here, its slashes do not
            // make readListing leave the link out.
            const qsizetype arrow = name.indexOf(QLatin1String(" ->"));
            if (arrow >= 0)
                name.truncate(arrow);
        }
        info->setName(name);
        info->setOwner(unix->owner);
        info->setGroup(unix->group);
        // The text is all digits, but a number too large for 64 bits converts to 0.
        info->setSize(unix->size.toLongLong());
        parseUnixDate(unix->date, info);

        const QString bits = line.mid(1, 9);
        static const int masks[9] = {0400, 0200, 0100, 040, 020, 010, 04, 02, 01};
        static const char letters[3] = {'r', 'w', 'x'};
        int permissions = 0;
        // Each position counts only if it holds its own letter: "rw-r--r--" gives 0400, 0200, 040
        // and 04, together 0644.
        for (int i = 0; i < 9; ++i)
            if (bits.at(i) == QLatin1Char(letters[i % 3]))
                permissions |= masks[i];
        info->setPermissions(permissions);
        const bool mine = info->owner() == userName;
        // Only the owner's and the others' bits are used, as the user's groups are not known here.
        // With 0640 the owner may read and write, and anyone else neither.
        info->setReadable((mine && (permissions & 0400)) || (permissions & 04));
        info->setWritable((mine && (permissions & 0200)) || (permissions & 02));
        return true;
    }

    const std::optional<DosListingFields> dos = scan.dosFields();
    if (examined)
        *examined = scan.examined();
    if (dos) {
        QString name = dos->name;
        while (name.endsWith(QLatin1Char('\n')) || name.endsWith(QLatin1Char('\r')))
            name.chop(1);
        info->setName(name);
        info->setSymLink(name.toLower().endsWith(QLatin1String(".lnk")));
        if (dos->size == QLatin1String("<DIR>")) {
            info->setFile(false);
            info->setDir(true);
        } else {
            info->setFile(true);
            info->setDir(false);
            info->setSize(dos->size.toLongLong());
        }
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        const QString extension = dot >= 0 ? name.mid(dot + 1) : QString();
        const bool executable =
            dot >= 0 && (extension == QLatin1String("exe") || extension == QLatin1String("bat") ||
                         extension == QLatin1String("com"));
        // This form carries no permissions, so they are derived from the extension after the last
        // dot: "setup.v2.exe" counts as executable.
        info->setPermissions(executable ? 0777 : 0666);
        info->setReadable(true);
        info->setWritable(info->isFile());
        QDateTime dateTime =
            QLocale::c().toDateTime(dos->date, QStringLiteral("MM-dd-yy  hh:mmAP"));
        // Two-digit years are read as 19xx: "23" comes out as 1923 and moves to 2023, while "98"
        // stays 1998. The years that result run from 1971 to 2070.
        if (dateTime.date().year() <= 1970)
            dateTime = dateTime.addYears(100);
        info->setLastModified(dateTime);
        return true;
    }
    return false;
}
