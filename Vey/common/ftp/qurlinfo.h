/*
 * Declares a value type whose fields sit in a class defined in the source file, so their layout
 * stays out of the code that includes this header. An entry starts out empty or filled by a full
 * constructor, is changed through the setters, and is compared either by one sort kind or as a
 * whole.
 */
#pragma once
// One directory entry as the FTP engine lists it: name, permissions, owner, group, size,
// times and kind. An entry without data is invalid; copies are deep.
#include "common/vey_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QMetaType>
#include <QtCore/QString>
#include <QtCore/QUrl>

class QUrlInfoPrivate;

class VEY_EXPORT QUrlInfo {
public:
    // Octal Unix mode bits, to be combined with |: 00644 is ReadOwner | WriteOwner | ReadGroup |
    // ReadOther. The readable, writable and executable flags are stored apart and are not derived
    // from these bits.
    enum PermissionSpec {
        ReadOwner = 00400,
        WriteOwner = 00200,
        ExeOwner = 00100,
        ReadGroup = 00040,
        WriteGroup = 00020,
        ExeGroup = 00010,
        ReadOther = 00004,
        WriteOther = 00002,
        ExeOther = 00001
    };

    QUrlInfo();
    QUrlInfo(const QUrlInfo& other);
    QUrlInfo(const QString& name, int permissions, const QString& owner, const QString& group,
             qint64 size, const QDateTime& lastModified, const QDateTime& lastRead, bool isDir,
             bool isFile, bool isSymLink, bool isWritable, bool isReadable, bool isExecutable);
    // Takes the name from the last part of the URL's path; the other values are stored as given.
    QUrlInfo(const QUrl& url, int permissions, const QString& owner, const QString& group,
             qint64 size, const QDateTime& lastModified, const QDateTime& lastRead, bool isDir,
             bool isFile, bool isSymLink, bool isWritable, bool isReadable, bool isExecutable);
    QUrlInfo& operator=(const QUrlInfo& other);
    virtual ~QUrlInfo();

    virtual void setName(const QString& name);
    virtual void setDir(bool dir);
    virtual void setFile(bool file);
    virtual void setSymLink(bool symLink);
    virtual void setOwner(const QString& owner);
    virtual void setGroup(const QString& group);
    virtual void setSize(qint64 size);
    virtual void setWritable(bool writable);
    virtual void setReadable(bool readable);
    virtual void setPermissions(int permissions);
    virtual void setLastModified(const QDateTime& dateTime);
    void setLastRead(const QDateTime& dateTime);

    bool isValid() const;
    QString name() const;
    int permissions() const;
    QString owner() const;
    QString group() const;
    qint64 size() const;
    QDateTime lastModified() const;
    QDateTime lastRead() const;
    bool isDir() const;
    bool isFile() const;
    bool isSymLink() const;
    bool isWritable() const;
    bool isReadable() const;
    bool isExecutable() const;

    // Sort kinds: 0 name, 1 last modified, 2 size.
    static bool greaterThan(const QUrlInfo& a, const QUrlInfo& b, int sortBy);
    static bool lessThan(const QUrlInfo& a, const QUrlInfo& b, int sortBy);
    static bool equal(const QUrlInfo& a, const QUrlInfo& b, int sortBy);

    bool operator==(const QUrlInfo& other) const;
    bool operator!=(const QUrlInfo& other) const { return !operator==(other); }

private:
    // Allocates the data when there is none, so it is for setters and not for getters.
    QUrlInfoPrivate& data();

    // Owned by this object. The copy constructor and the assignment must go on duplicating it,
    // since two entries sharing one pointer would free it twice.
    QUrlInfoPrivate* d;
};

// Lets an entry travel in a QVariant; this needs the public default constructor, copy constructor
// and destructor.
Q_DECLARE_METATYPE(QUrlInfo)
