/*
 * Presents the show configuration as Qt properties backed by a scene object, so that QML and C++
 * read and write the same values. Only PropertyInfo pointers are stored; the values stay with the
 * object. Six of the eight properties can be written through Qt's property system, while the other
 * two have setters that only C++ callers can use.
 */
#pragma once
// The show configuration at "/device/showConfiguration": auto save, the show the server starts
// with, and its timecode.
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/timecode/timecode_enums.h"

#include <QtCore/QString>

namespace tessarine {

class PropertyInfo;

// autoStartPlayState and autoStartShowList have no WRITE clause, so assigning them from QML or
// with setProperty() does not reach their setters.
class VEY_EXPORT GUIShowConfiguration : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(bool autoSave READ autoSave WRITE setAutoSave NOTIFY autoSaveChanged)
    Q_PROPERTY(
        QString autoStartShow READ autoStartShow WRITE setAutoStartShow NOTIFY autoStartShowChanged)
    Q_PROPERTY(QString autoStartPlayState READ autoStartPlayState NOTIFY autoStartPlayStateChanged)
    Q_PROPERTY(QString autoStartShowList READ autoStartShowList NOTIFY autoStartShowListChanged)
    Q_PROPERTY(bool timecodeEnabled READ timecodeEnabled WRITE setTimecodeEnabled NOTIFY
                   timecodeEnabledChanged)
    Q_PROPERTY(bool triggeringEnabled READ triggeringEnabled WRITE setTriggeringEnabled NOTIFY
                   triggeringEnabledChanged)
    Q_PROPERTY(QString timecodeSource READ timecodeSource WRITE setTimecodeSource NOTIFY
                   timecodeSourceChanged)
    Q_PROPERTY(tessarine::TimecodeFormat timecodeFormat READ timecodeFormat WRITE setTimecodeFormat
                   NOTIFY timecodeFormatChanged)
public:
    explicit GUIShowConfiguration(QObject* parent = nullptr);

    // Fills the pointers below from the property names and overwrites earlier results, so it can
    // be called repeatedly.
    void cacheProperties();

    bool autoSave() const;
    QString autoStartShow() const;
    QString autoStartPlayState() const;
    QString autoStartShowList() const;
    bool timecodeEnabled() const;
    bool triggeringEnabled() const;
    QString timecodeSource() const;
    tessarine::TimecodeFormat timecodeFormat() const;
    void setAutoSave(bool value);
    void setAutoStartShow(const QString& value);
    // Not named in the Q_PROPERTY line and neither a slot nor invokable: reachable from C++ only,
    // as is setAutoStartShowList().
    void setAutoStartPlayState(const QString& value);
    void setAutoStartShowList(const QString& value);
    void setTimecodeEnabled(bool value);
    void setTriggeringEnabled(bool value);
    void setTimecodeSource(const QString& value);
    void setTimecodeFormat(const tessarine::TimecodeFormat& value);

Q_SIGNALS:
    // None of the setters emits these signals itself, so a caller should not expect one before the
    // setter returns.
    void autoSaveChanged();
    void autoStartShowChanged();
    void autoStartPlayStateChanged();
    void autoStartShowListChanged();
    void timecodeEnabledChanged();
    void timecodeSourceChanged();
    void timecodeFormatChanged();
    void triggeringEnabledChanged();

protected:
    // Runs cacheProperties() again so that the accessors do not keep using pointers looked up for
    // an earlier object.
    void postSetObjectHook() override;

private:
    // Null until the constructor's lookup has run; not owned, as nothing here deletes them.
    const PropertyInfo* autoSave_ = nullptr;
    const PropertyInfo* autoStartShow_ = nullptr;
    const PropertyInfo* autoStartPlayState_ = nullptr;
    const PropertyInfo* autoStartShowList_ = nullptr;
    const PropertyInfo* timecodeEnabled_ = nullptr;
    const PropertyInfo* triggeringEnabled_ = nullptr;
    const PropertyInfo* timecodeSource_ = nullptr;
    const PropertyInfo* timecodeFormat_ = nullptr;
};

} // namespace tessarine
