/*
 * Picks the cue triggers out of the client's events, turns each cue URL into a group index and a
 * cue index, and emits cueTriggered. Other events are passed over silently, while a failed cast or
 * an unreadable URL is dropped with a warning.
 */
#include "common/media/timecodeeventclient.h"

#include "common/session/eventclient.h"

#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_library_events.h"

#include <QtCore/QDebug>

namespace tessarine {

TimecodeEventClient::TimecodeEventClient(EventClient* client, QObject* parent)
    : QObject(parent), client_(client) {
    connect(client_, &EventClient::eventReceived, this, &TimecodeEventClient::onEventReceived);
}

void TimecodeEventClient::onEventReceived(std::shared_ptr<Event> event) {
    // Comparing the type name first means that a null cast below is a real mismatch and worth a
    // warning.
    if (!event || event->getInstanceType() != CueTriggerEvent::typeName)
        return;
    const auto trigger = std::dynamic_pointer_cast<CueTriggerEvent>(event);
    if (!trigger) {
        qWarning() << "Failed to cast to CueTriggerEvent";
        return;
    }
    qDebug() << "Handling cue trigger event";
    const std::string url = trigger->getCueUrl();
    const std::optional<CueIdentifier> cue = CueIdentifier::fromUrl(url);
    if (!cue) {
        qWarning() << "Invalid cue identifier URL:" << QString::fromStdString(url);
        return;
    }
    Q_EMIT cueTriggered(cue->cuegroupIndex(), cue->cueIndex());
}

} // namespace tessarine
