#pragma once
// Keeps the per-media data fresh: the server's "metadata-added", "metadata-changed" and
// "metadata-removed" events have the media's data requested again or dropped.
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class Event;
class EventClient;
class MediaDataRefresher;

class VEY_EXPORT MetadataEventClient : public QObject {
    Q_OBJECT
public:
    // Neither client nor data is owned.
    MetadataEventClient(EventClient* client, MediaDataRefresher* data, QObject* parent = nullptr);

private Q_SLOTS:
    void onEventReceived(std::shared_ptr<tessarine::Event> event) const;

private:
    EventClient* client_;
    MediaDataRefresher* data_;
};

} // namespace tessarine
