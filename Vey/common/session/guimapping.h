/*
 * Exposes a text and a colour as writable Qt properties, reached through handles that are looked
 * up beforehand.
 */
#pragma once
// One mapping of the player onto the graphics card: its target and background colour.
#include "common/session/sceneobjectwrapper.h"

#include <QtCore/QString>
#include <QtGui/QColor>

namespace tessarine {

class PropertyInfo;

class VEY_EXPORT GUIMapping : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(QString target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY
                   backgroundColorChanged)
public:
    explicit GUIMapping(QObject* parent = nullptr);

    void cacheProperties();

    QString target() const;
    // Returned by value, so changing the returned colour leaves the mapping as it is until
    // setBackgroundColor() is called.
    QColor backgroundColor() const;
    void setTarget(const QString& value);
    void setBackgroundColor(const QColor& value);

Q_SIGNALS:
    void targetChanged();
    void backgroundColorChanged();

protected:
    // Protected, as it is a hook for the base class; outside callers have cacheProperties().
    void postSetObjectHook() override;

private:
    const PropertyInfo* target_ = nullptr;
    const PropertyInfo* backgroundColor_ = nullptr;
};

} // namespace tessarine
