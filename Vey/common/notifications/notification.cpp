/*
 * Holds the values of one notification and hands it to its manager without the creator having to
 * do so. The constructor starts a zero timer, and handOver then passes a shared pointer to the
 * notification itself to addNotification. This needs a running event loop, a manager that is still
 * alive and a notification held by a QSharedPointer; otherwise it is not listed this way. The
 * setters tell views about changes through one signal per property.
 */
#include "common/notifications/notification.h"

#include "common/notifications/notificationmanager.h"

#include <QtCore/QTimer>

namespace tessarine {

class NotificationPrivate {
public:
    // Does not own the manager and turns null when that is destroyed, which handOver checks.
    QPointer<NotificationManager> manager;
    Notification::MessageType type = Notification::MessageType::InfoMessage;
    QString title;
    QString details;
    QDateTime dateTime = QDateTime::currentDateTime();
    bool isAccepted = false;
    QTimer* handOverTimer = nullptr;
};

Notification::Notification(NotificationManager* manager, QObject* parent)
    : Notification(manager, MessageType::InfoMessage, QString(), QString(), parent) {}

Notification::Notification(NotificationManager* manager, MessageType type, const QString& title,
                           const QString& details, QObject* parent)
    : QObject(parent), d(std::make_unique<NotificationPrivate>()) {
    d->manager = manager;
    d->type = type;
    d->title = title;
    d->details = details;
    // A child timer: it never fires for a notification destroyed before it runs.
    d->handOverTimer = new QTimer(this);
    d->handOverTimer->setSingleShot(true);
    connect(d->handOverTimer, &QTimer::timeout, this, &Notification::handOver);
    // Handing over right here is not possible: no shared pointer holds the object while its
    // constructor runs. By the next pass of the event loop the creator has had time to wrap it.
    d->handOverTimer->start(0);
}

// Defaulted here and not in the header, because the unique_ptr can delete NotificationPrivate only
// where that type is complete.
Notification::~Notification() = default;

void Notification::handOver() {
    // Null when no QSharedPointer holds this notification, which then stays unlisted.
    const QSharedPointer<Notification> self = sharedFromThis();
    if (d->manager && self)
        d->manager->addNotification(self);
}

// Has no effect once the timer has fired.
void Notification::cancelHandOver() { d->handOverTimer->stop(); }

Notification::MessageType Notification::type() const { return d->type; }
QString Notification::title() const { return d->title; }
QString Notification::details() const { return d->details; }
QDateTime Notification::dateTime() const { return d->dateTime; }
bool Notification::isAccepted() const { return d->isAccepted; }

// Like the other setters, signals only a real change, so a binding that writes the same value back
// does not start another round of updates.
void Notification::setType(MessageType type) {
    if (d->type == type)
        return;
    d->type = type;
    Q_EMIT typeChanged();
}

void Notification::setTitle(const QString& title) {
    if (d->title == title)
        return;
    d->title = title;
    Q_EMIT titleChanged();
}

void Notification::setDetails(const QString& details) {
    if (d->details == details)
        return;
    d->details = details;
    Q_EMIT detailsChanged();
}

void Notification::setDateTime(const QDateTime& dateTime) {
    if (d->dateTime == dateTime)
        return;
    d->dateTime = dateTime;
    Q_EMIT dateTimeChanged();
}

void Notification::setIsAccepted(bool accepted) {
    if (d->isAccepted == accepted)
        return;
    d->isAccepted = accepted;
    Q_EMIT isAcceptedChanged();
}

// Turns "<b>" into "&lt;b&gt;". Apply it once only: a second pass would escape the ampersands
// again and show the entities as text.
QString Notification::plainText(const QString& text) { return text.toHtmlEscaped(); }

QDebug operator<<(QDebug stream, Notification::MessageType type) {
    // Stays in place for a value outside the enumeration.
    const char* text = "???";
    switch (type) {
    case Notification::MessageType::InfoMessage:
        text = "INFO";
        break;
    case Notification::MessageType::CheckedMessage:
        text = "CHECKED";
        break;
    case Notification::MessageType::WarningMessage:
        text = "WARNING";
        break;
    case Notification::MessageType::ErrorMessage:
        text = "ERROR";
        break;
    }
    stream.noquote() << text;
    stream.quote();
    return stream;
}

QDebug operator<<(QDebug stream, const Notification& notification) {
    const QDebugStateSaver saver(stream);
    // A warning titled Disk with details full prints as <Notification WARNING: "Disk" - "full",
    // "12:00:00.000">, with the time but not the date.
    stream.nospace() << "<Notification " << notification.type() << ": " << notification.title()
                     << " - " << notification.details() << ", "
                     << notification.dateTime().time().toString(QStringLiteral("HH:mm:ss.zzz")) << ">";
    return stream;
}

} // namespace tessarine
