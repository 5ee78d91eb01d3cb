/*
 * Offers the facts about one storage volume as Qt properties that have getters and change signals
 * but no setters. The class keeps pointers to property descriptions and no values, so each getter
 * call reads from the wrapped object.
 */
#pragma once
// One storage volume of the server; read only.
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/storage/storage_enums.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

namespace tessarine {

class PropertyInfo;

// Without a WRITE clause on any property, QML can bind to these values but not assign them.
class VEY_EXPORT GUIStorage : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(QString devFile READ devFile NOTIFY devFileChanged)
    Q_PROPERTY(QString name READ name NOTIFY nameChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY deviceNameChanged)
    Q_PROPERTY(QString filesystem READ filesystem NOTIFY filesystemChanged)
    Q_PROPERTY(tessarine::StorageDeviceType deviceType READ deviceType NOTIFY deviceTypeChanged)
    Q_PROPERTY(qint64 availableSize READ availableSize NOTIFY availableSizeChanged)
    Q_PROPERTY(qint64 totalSize READ totalSize NOTIFY totalSizeChanged)
    Q_PROPERTY(bool supported READ supported NOTIFY supportedChanged)
    Q_PROPERTY(QString ingestionJob READ ingestionJob NOTIFY ingestionJobChanged)
public:
    explicit GUIStorage(QObject* parent = nullptr);

    // Must run again whenever the wrapped object changes; postSetObjectHook() takes care of that.
    void cacheProperties();

    QString devFile() const;
    QString name() const;
    QString deviceName() const;
    QString filesystem() const;
    tessarine::StorageDeviceType deviceType() const;
    // Sizes need 64 bits: a 32-bit int ends at 2,147,483,647, which is just under 2 GiB when
    // counted in bytes.
    qint64 availableSize() const;
    qint64 totalSize() const;
    bool supported() const;
    QString ingestionJob() const;

Q_SIGNALS:
    void devFileChanged();
    void nameChanged();
    void deviceNameChanged();
    void filesystemChanged();
    // A receiver that calls deviceType() may get internal as the fallback, not only as a reported
    // kind.
    void deviceTypeChanged();
    void availableSizeChanged();
    void totalSizeChanged();
    void supportedChanged();
    void ingestionJobChanged();

protected:
    void postSetObjectHook() override;

private:
    // Borrowed pointers, replaced as a set by cacheProperties().
    const PropertyInfo* devFile_ = nullptr;
    const PropertyInfo* name_ = nullptr;
    const PropertyInfo* deviceName_ = nullptr;
    const PropertyInfo* filesystem_ = nullptr;
    const PropertyInfo* deviceType_ = nullptr;
    const PropertyInfo* availableSize_ = nullptr;
    const PropertyInfo* totalSize_ = nullptr;
    const PropertyInfo* supported_ = nullptr;
    const PropertyInfo* ingestionJob_ = nullptr;
};

} // namespace tessarine
