#pragma once
// One operator notification: a type, a title, details and its creation time. It stays in
// its manager's list once accepted, but no longer counts as pending.
#include "common/vey_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QEnableSharedFromThis>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>

#include <memory>

namespace tessarine {

class NotificationManager;
class NotificationManagerImpl;
class NotificationPrivate;

class VEY_EXPORT Notification : public QObject, public QEnableSharedFromThis<Notification> {
    Q_OBJECT
public:
    // Ordered by severity.
    enum class MessageType { InfoMessage = 0, CheckedMessage = 1, WarningMessage = 2, ErrorMessage = 3 };
    Q_ENUM(MessageType)

private:
    Q_PROPERTY(tessarine::Notification::MessageType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString details READ details WRITE setDetails NOTIFY detailsChanged)
    Q_PROPERTY(QDateTime dateTime READ dateTime WRITE setDateTime NOTIFY dateTimeChanged)
    Q_PROPERTY(bool isAccepted READ isAccepted WRITE setIsAccepted NOTIFY isAcceptedChanged)

public:
    // A notification wrapped in a shared pointer joins its manager's list on the next pass
    // of the event loop, unless a manager has listed it by then.
    explicit Notification(NotificationManager* manager, QObject* parent = nullptr);
    Notification(NotificationManager* manager, MessageType type, const QString& title,
                 const QString& details, QObject* parent = nullptr);
    ~Notification() override;

    MessageType type() const;
    QString title() const;
    QString details() const;
    QDateTime dateTime() const;
    bool isAccepted() const;

    void setType(MessageType type);
    void setTitle(const QString& title);
    void setDetails(const QString& details);
    void setDateTime(const QDateTime& dateTime);
    void setIsAccepted(bool accepted);

    // Text that did not come from the program itself (server messages, file names) shows
    // as plain text: the views render titles and details as rich text.
    static QString plainText(const QString& text);

Q_SIGNALS:
    void typeChanged();
    void titleChanged();
    void detailsChanged();
    void dateTimeChanged();
    void isAcceptedChanged();

private:
    friend class NotificationManagerImpl;
    void handOver();
    void cancelHandOver();

    std::unique_ptr<NotificationPrivate> d;
};

VEY_EXPORT QDebug operator<<(QDebug stream, Notification::MessageType type);
VEY_EXPORT QDebug operator<<(QDebug stream, const Notification& notification);

} // namespace tessarine

Q_DECLARE_METATYPE(QSharedPointer<tessarine::Notification>)
Q_DECLARE_METATYPE(QList<QSharedPointer<tessarine::Notification>>)
