/*
 * Presents a feed to Qt and QML as typed properties with change signals. Ten handles stand behind
 * the properties, one for each, and the getters and setters use them in place of a name lookup on
 * every access. The media type and the source mode can be read but not set through this class. The
 * constructor fills the handles, and postSetObjectHook() fills them anew.
 */
#pragma once
// A feed of the player ("preview" or "program"): what it plays and how.
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_type.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/playback/playbackenums.h"

#include <QtCore/QString>

namespace tessarine {

class PropertyInfo;

// The enum types carry their namespace because moc takes type names as text, and a short name
// might not match the registered one.
class VEY_EXPORT GUIFeed : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(QString media READ media WRITE setMedia NOTIFY mediaChanged)
    Q_PROPERTY(tessarine::MediaType mediaType READ mediaType NOTIFY mediaTypeChanged)
    Q_PROPERTY(
        tessarine::EndAction endAction READ endAction WRITE setEndAction NOTIFY endActionChanged)
    Q_PROPERTY(tessarine::SourceMode sourceMode READ sourceMode NOTIFY sourceModeChanged)
    Q_PROPERTY(tessarine::AudioPlaybackDevice audioDevice READ audioDevice WRITE setAudioDevice
                   NOTIFY audioDeviceChanged)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(
        double mediaPosition READ mediaPosition WRITE setMediaPosition NOTIFY mediaPositionChanged)
    Q_PROPERTY(double fps READ fps WRITE setFps NOTIFY fpsChanged)
    Q_PROPERTY(tessarine::SourcePlayState state READ state WRITE setState NOTIFY stateChanged)
public:
    explicit GUIFeed(QObject* parent = nullptr);

    // Assigns all ten handles anew, so a call leaves no mix of old and new ones.
    void cacheProperties();
    // The media URL as an identifier; a text that is no media URL gives playlist 0.
    MediaItemIdentifier mediaId() const;

    QString media() const;
    tessarine::MediaType mediaType() const;
    tessarine::EndAction endAction() const;
    tessarine::SourceMode sourceMode() const;
    tessarine::AudioPlaybackDevice audioDevice() const;
    double volume() const;
    bool muted() const;
    double mediaPosition() const;
    double fps() const;
    tessarine::SourcePlayState state() const;
    // The setters pass values on as given: setVolume(1.5) hands over 1.5, so a caller that needs a
    // range must keep to it.
    void setMedia(const QString& value);
    void setEndAction(tessarine::EndAction value);
    void setAudioDevice(tessarine::AudioPlaybackDevice value);
    void setVolume(double value);
    void setMuted(bool value);
    void setMediaPosition(double value);
    void setFps(double value);
    void setState(tessarine::SourcePlayState value);

Q_SIGNALS:
    // The signals carry no value; a receiver calls the getter to learn the new one.
    void mediaChanged();
    void mediaTypeChanged();
    void endActionChanged();
    void sourceModeChanged();
    void audioDeviceChanged();
    void volumeChanged();
    void mutedChanged();
    void mediaPositionChanged();
    void fpsChanged();
    void stateChanged();

protected:
    void postSetObjectHook() override;

private:
    // These pointers own nothing: the class frees none of them.
    const PropertyInfo* media_ = nullptr;
    const PropertyInfo* mediaType_ = nullptr;
    const PropertyInfo* endAction_ = nullptr;
    const PropertyInfo* sourceMode_ = nullptr;
    const PropertyInfo* audioDevice_ = nullptr;
    const PropertyInfo* volume_ = nullptr;
    const PropertyInfo* muted_ = nullptr;
    const PropertyInfo* mediaPosition_ = nullptr;
    const PropertyInfo* fps_ = nullptr;
    const PropertyInfo* state_ = nullptr;
};

} // namespace tessarine
