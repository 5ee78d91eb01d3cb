/*
 * Stores one directory entry behind a pointer that stays null until there is something to store,
 * so a null pointer is itself the mark of an invalid entry. The full constructors and the setters
 * allocate the data, the getters read it and answer with empty values when it is null, and the
 * sort comparisons go through those getters. Each object owns its data alone: copying and
 * assigning duplicate it, and the destructor frees it.
 */
#include "common/ftp/qurlinfo.h"

#include <QtCore/QFileInfo>

// The constructor that takes a name fills this aggregate by position, so the member order must
// match its brace list; swapping two of the bool members would still compile and mix up their
// values. The defaults show when a setter is the first to touch an empty entry: after setName
// alone it reports a readable, writable file of size 0.
class QUrlInfoPrivate {
public:
    QString name;
    int permissions = 0;
    QString owner;
    QString group;
    qint64 size = 0;
    QDateTime lastModified;
    QDateTime lastRead;
    bool isDir = false;
    bool isFile = true;
    bool isSymLink = false;
    bool isWritable = true;
    bool isReadable = true;
    // Has no setter; the value comes from a full constructor or from a copied entry.
    bool isExecutable = false;
};

QUrlInfo::QUrlInfo() : d(nullptr) {}

QUrlInfo::QUrlInfo(const QUrlInfo& other) : d(other.d ? new QUrlInfoPrivate(*other.d) : nullptr) {}

QUrlInfo::QUrlInfo(const QString& name, int permissions, const QString& owner, const QString& group,
                   qint64 size, const QDateTime& lastModified, const QDateTime& lastRead,
                   bool isDir, bool isFile, bool isSymLink, bool isWritable, bool isReadable,
                   bool isExecutable)
    : d(new QUrlInfoPrivate{name, permissions, owner, group, size, lastModified, lastRead, isDir,
                            isFile, isSymLink, isWritable, isReadable, isExecutable}) {}

// QFileInfo keeps what follows the last slash of the decoded path: "/pub/a%20b.txt" gives the name
// "a b.txt", and "/pub/" gives an empty name.
QUrlInfo::QUrlInfo(const QUrl& url, int permissions, const QString& owner, const QString& group,
                   qint64 size, const QDateTime& lastModified, const QDateTime& lastRead,
                   bool isDir, bool isFile, bool isSymLink, bool isWritable, bool isReadable,
                   bool isExecutable)
    : QUrlInfo(QFileInfo(url.path(QUrl::FullyDecoded)).fileName(), permissions, owner, group, size,
               lastModified, lastRead, isDir, isFile, isSymLink, isWritable, isReadable,
               isExecutable) {}

QUrlInfo& QUrlInfo::operator=(const QUrlInfo& other) {
    if (this == &other)
        return *this;
    if (!other.d) {
        delete d;
        // Null again, so that isValid() turns false and the destructor has nothing left to free.
        d = nullptr;
    } else if (d) {
        *d = *other.d;
    } else {
        d = new QUrlInfoPrivate(*other.d);
    }
    return *this;
}

QUrlInfo::~QUrlInfo() { delete d; }

// The setters go through here, so the first setter call turns an invalid entry into a valid one,
// whatever value it sets. The getters test d themselves and leave an invalid entry invalid.
QUrlInfoPrivate& QUrlInfo::data() {
    if (!d)
        d = new QUrlInfoPrivate;
    return *d;
}

void QUrlInfo::setName(const QString& name) { data().name = name; }
// The kind flags are independent: this does not touch isFile or isSymLink, so the caller sets
// those as well.
void QUrlInfo::setDir(bool dir) { data().isDir = dir; }
void QUrlInfo::setFile(bool file) { data().isFile = file; }
void QUrlInfo::setSymLink(bool symLink) { data().isSymLink = symLink; }
void QUrlInfo::setOwner(const QString& owner) { data().owner = owner; }
void QUrlInfo::setGroup(const QString& group) { data().group = group; }
void QUrlInfo::setSize(qint64 size) { data().size = size; }
void QUrlInfo::setWritable(bool writable) { data().isWritable = writable; }
void QUrlInfo::setReadable(bool readable) { data().isReadable = readable; }
void QUrlInfo::setPermissions(int permissions) { data().permissions = permissions; }
void QUrlInfo::setLastModified(const QDateTime& dateTime) { data().lastModified = dateTime; }
void QUrlInfo::setLastRead(const QDateTime& dateTime) { data().lastRead = dateTime; }

bool QUrlInfo::isValid() const { return d != nullptr; }
QString QUrlInfo::name() const { return d ? d->name : QString(); }
int QUrlInfo::permissions() const { return d ? d->permissions : 0; }
QString QUrlInfo::owner() const { return d ? d->owner : QString(); }
QString QUrlInfo::group() const { return d ? d->group : QString(); }
qint64 QUrlInfo::size() const { return d ? d->size : 0; }
QDateTime QUrlInfo::lastModified() const { return d ? d->lastModified : QDateTime(); }
QDateTime QUrlInfo::lastRead() const { return d ? d->lastRead : QDateTime(); }
bool QUrlInfo::isDir() const { return d && d->isDir; }
// False for an invalid entry, although the stored default is true.
bool QUrlInfo::isFile() const { return d && d->isFile; }
bool QUrlInfo::isSymLink() const { return d && d->isSymLink; }
bool QUrlInfo::isWritable() const { return d && d->isWritable; }
bool QUrlInfo::isReadable() const { return d && d->isReadable; }
bool QUrlInfo::isExecutable() const { return d && d->isExecutable; }

// Invalid entries take part with an empty name, a null time or size 0. Names compare by character
// code, so "a" counts as greater than "B".
bool QUrlInfo::greaterThan(const QUrlInfo& a, const QUrlInfo& b, int sortBy) {
    switch (sortBy) {
    case 0: return a.name() > b.name();
    case 1: return a.lastModified() > b.lastModified();
    case 2: return a.size() > b.size();
    default: return false;
    }
}

bool QUrlInfo::lessThan(const QUrlInfo& a, const QUrlInfo& b, int sortBy) {
    return !greaterThan(a, b, sortBy);
}

// Looks at the chosen field alone: two entries of size 10 with different names are equal for kind
// 2, yet differ under operator==.
bool QUrlInfo::equal(const QUrlInfo& a, const QUrlInfo& b, int sortBy) {
    switch (sortBy) {
    case 0: return a.name() == b.name();
    case 1: return a.lastModified() == b.lastModified();
    case 2: return a.size() == b.size();
    default: return false;
    }
}

bool QUrlInfo::operator==(const QUrlInfo& other) const {
    // Two invalid entries are equal. An invalid one differs from one with data, even when that
    // data holds nothing but defaults.
    if (!d || !other.d)
        return !d && !other.d;
    const QUrlInfoPrivate& a = *d;
    const QUrlInfoPrivate& b = *other.d;
    return a.name == b.name && a.permissions == b.permissions && a.owner == b.owner &&
           a.group == b.group && a.size == b.size && a.lastModified == b.lastModified &&
           a.lastRead == b.lastRead && a.isDir == b.isDir && a.isFile == b.isFile &&
           a.isSymLink == b.isSymLink && a.isWritable == b.isWritable &&
           a.isReadable == b.isReadable && a.isExecutable == b.isExecutable;
}
