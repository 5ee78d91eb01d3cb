/*
 * Offers two integer settings as notifying Qt properties, with no setters, and keeps a lookup
 * handle for each.
 */
#pragma once
// The discovery settings at "/device/system/discovery"; read only here, changed by the discovery
// commands.
#include "common/session/sceneobjectwrapper.h"

namespace tessarine {

class PropertyInfo;

// FINAL declares that no derived class overrides the properties.
class VEY_EXPORT GUIDiscovery : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(int portNumber READ portNumber NOTIFY portNumberChanged FINAL)
    Q_PROPERTY(int heartbeatInterval READ heartbeatInterval NOTIFY heartbeatIntervalChanged FINAL)
public:
    explicit GUIDiscovery(QObject* parent = nullptr);

    void cacheProperties();

    int portNumber() const;
    int heartbeatInterval() const;

Q_SIGNALS:
    void portNumberChanged();
    void heartbeatIntervalChanged();

protected:
    void postSetObjectHook() override;

private:
    // Null until cacheProperties() runs, which the constructor sees to itself.
    const PropertyInfo* portNumber_ = nullptr;
    const PropertyInfo* heartbeatInterval_ = nullptr;
};

} // namespace tessarine
