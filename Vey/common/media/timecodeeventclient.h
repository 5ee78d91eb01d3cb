#pragma once
// Reports the cues that the server's timecode engine triggered ("cueTrigger" events).
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class Event;
class EventClient;

class VEY_EXPORT TimecodeEventClient : public QObject {
    Q_OBJECT
public:
    // The client is not owned.
    explicit TimecodeEventClient(EventClient* client, QObject* parent = nullptr);

Q_SIGNALS:
    void cueTriggered(qsizetype cueGroupIndex, qsizetype cueIndex);

private Q_SLOTS:
    void onEventReceived(std::shared_ptr<tessarine::Event> event);

private:
    EventClient* client_;
};

} // namespace tessarine
