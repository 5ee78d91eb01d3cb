/*
 * Filters the server's event stream down to the three metadata events and passes the media URL of
 * each to the data refresher. An added record is refreshed, while a changed or removed one is
 * invalidated, with a flag that tells the two apart.
 */
#include "common/media/metadataeventclient.h"

#include "common/media/mediadatarefresher.h"
#include "common/session/eventclient.h"

#include "glimvane/media/media_library_events.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

namespace tessarine {

MetadataEventClient::MetadataEventClient(EventClient* client, MediaDataRefresher* data, QObject* parent)
    : QObject(parent), client_(client), data_(data) {
    connect(client_, &EventClient::eventReceived, this, &MetadataEventClient::onEventReceived);
}

void MetadataEventClient::onEventReceived(std::shared_ptr<Event> event) const {
    if (!event)
        return;
    // The type name is compared before the cast, so that the many unrelated events leave quietly
    // and only a mismatched metadata event is logged.
    const std::string type = event->getInstanceType();
    const bool added = type == MetadataAddedEvent::typeName;
    const bool changed = type == MetadataChangedEvent::typeName;
    const bool removed = type == MetadataRemovedEvent::typeName;
    if (!added && !changed && !removed)
        return;
    const auto metadataEvent = std::dynamic_pointer_cast<MetadataEvent>(event);
    if (!metadataEvent) {
        qDebug() << "Failed to cast to MetadataEvent";
        return;
    }
    qDebug() << "Handling metadata event";
    // Tolerant parsing lets Qt repair small encoding errors, such as a stray percent sign.
    const QUrl url(QString::fromStdString(metadataEvent->getMediaUrl()), QUrl::TolerantMode);
    if (!data_)
        return;
    if (changed)
        data_->invalidateData(url, false);
    else if (removed)
        data_->invalidateData(url, true);
    else
        data_->refreshData(url);
}

} // namespace tessarine
