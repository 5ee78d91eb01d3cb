#pragma once
// One media slot of the library as the views see it: what it plays, its points and duration,
// and its picture and sound adjustments as objects of their own that QML binds to. Slot
// objects live as long as their address in the library and are updated in place. The adjustment
// objects are made when first asked for (a library holds tens of thousands of slots, few of
// which are ever edited); until then the slot keeps their values, and once made they keep
// their identity for the slot's whole life.
#include "common/media/coloradjustment.h"
#include "common/media/compacturl.h"
#include "common/media/geometryadjustment.h"
#include "common/media/guimediaitem.h"
#include "common/media/volumeadjustment.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/adjustments.h"
#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_type.h"
#endif

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <cstddef>
#include <memory>
#include <optional>

namespace tessarine {

class MediaSlot;
enum class MediaDurationType : int32_t;

class VEY_EXPORT GuiMediaSlot : public GuiMediaItem {
    Q_OBJECT
    Q_PROPERTY(tessarine::SlotIdentifier id READ getId WRITE setId NOTIFY idChanged FINAL)
    Q_PROPERTY(QUrl url READ getUrl WRITE setUrl NOTIFY urlChanged FINAL)
    Q_PROPERTY(QString name READ getName WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(double inpoint READ getInpoint WRITE setInpoint NOTIFY inpointChanged FINAL)
    Q_PROPERTY(std::optional<double> outpoint READ getOutpoint WRITE setOutpoint NOTIFY
                   outpointChanged FINAL)
    Q_PROPERTY(double duration READ getDuration WRITE setDuration NOTIFY durationChanged FINAL)
    Q_PROPERTY(
        bool isPlayable READ getIsPlayable WRITE setIsPlayable NOTIFY isPlayableChanged FINAL)
    Q_PROPERTY(tessarine::MediaDurationType durationType READ getDurationType WRITE setDurationType
                   NOTIFY durationTypeChanged FINAL)
    Q_PROPERTY(std::optional<qreal> frameRate READ getFrameRate WRITE setFrameRate NOTIFY
                   frameRateChanged FINAL)
    Q_PROPERTY(std::optional<size_t> firstFrameNumber READ getFirstFrameNumber WRITE
                   setFirstFrameNumber NOTIFY firstFrameNumberChanged FINAL)
    Q_PROPERTY(std::optional<size_t> lastFrameNumber READ getLastFrameNumber WRITE
                   setLastFrameNumber NOTIFY lastFrameNumberChanged FINAL)
    Q_PROPERTY(std::optional<tessarine::MediaType> mediaType READ getMediaType WRITE setMediaType
                   NOTIFY mediaTypeChanged FINAL)
    Q_PROPERTY(tessarine::GeometryAdjustment* geometry READ geometry NOTIFY geometryChanged FINAL)
    Q_PROPERTY(tessarine::ColorAdjustment* colors READ colors NOTIFY colorsChanged FINAL)
    Q_PROPERTY(tessarine::VolumeAdjustment* volume READ volume NOTIFY volumeChanged FINAL)
public:
    // The empty slot at 0/0.
    GuiMediaSlot();
    GuiMediaSlot(SlotIdentifier id, const MediaSlot& slot);
    GuiMediaSlot(const GuiMediaSlot& other);
    ~GuiMediaSlot() override;

    SlotIdentifier getId() const { return id_; }
    void setId(const SlotIdentifier& id);
    QUrl getUrl() const;
    // The URL as held: cheap to copy and compare, and what the library's URL index keys on.
    const CompactUrl& compactUrl() const { return url_; }
    void setUrl(const QUrl& url);
    QString getName() const { return name_; }
    void setName(const QString& name);
    double getInpoint() const { return inpoint_; }
    void setInpoint(double inpoint);
    std::optional<double> getOutpoint() const { return outpoint_; }
    void setOutpoint(std::optional<double> outpoint);
    // The media's own duration when known, else the operator's.
    double getDuration() const { return duration_; }
    void setDuration(double duration);
    bool getIsPlayable() const { return isPlayable_; }
    void setIsPlayable(bool isPlayable);
    MediaDurationType getDurationType() const { return durationType_; }
    void setDurationType(MediaDurationType durationType);
    std::optional<qreal> getFrameRate() const { return frameRate_; }
    void setFrameRate(std::optional<qreal> frameRate);
    std::optional<size_t> getFirstFrameNumber() const { return firstFrameNumber_; }
    void setFirstFrameNumber(std::optional<size_t> frame);
    std::optional<size_t> getLastFrameNumber() const { return lastFrameNumber_; }
    void setLastFrameNumber(std::optional<size_t> frame);
    std::optional<MediaType> getMediaType() const { return mediaType_; }
    void setMediaType(std::optional<MediaType> mediaType);

    GeometryAdjustment* geometry() const;
    ColorAdjustment* colors() const;
    VolumeAdjustment* volume() const;

    // The object and its adjustment objects; called on the thread they live in.
    void moveWithAdjustmentsToThread(QThread* thread);

    // Field by field, each changed one signalled.
    void apply(const GuiMediaSlot& other);
    GuiMediaSlot& operator=(const GuiMediaSlot& other);

    QJsonObject toJson() const;
    bool fromJson(const QJsonObject& json) override;
    bool validateJson(const QJsonObject& json) const;
    MediaSlot toSdkMediaSlot() const;

Q_SIGNALS:
    void idChanged();
    void urlChanged();
    void nameChanged();
    void inpointChanged();
    void outpointChanged();
    void durationChanged();
    void scaleModeChanged();
    void isPlayableChanged();
    void durationTypeChanged();
    void frameRateChanged();
    void firstFrameNumberChanged();
    void lastFrameNumberChanged();
    void mediaTypeChanged();
    void geometryChanged();
    void colorsChanged();
    void volumeChanged();

private:
    SlotIdentifier id_;
    QString name_;
    CompactUrl url_;
    double inpoint_ = 0.0;
    std::optional<double> outpoint_;
    double duration_ = 0.0;
    bool isPlayable_ = false;
    MediaDurationType durationType_{};
    std::optional<qreal> frameRate_;
    std::optional<size_t> firstFrameNumber_;
    std::optional<size_t> lastFrameNumber_;
    std::optional<MediaType> mediaType_;

    // The adjustments as the objects would hold them (the volume in decibels).
    struct AdjustmentValues {
        GeometryAdjustments geometry;
        ColorAdjustments color;
        double volumeDecibels = 0.0;
        bool muted = false;
        double resolutionWidth = 0.0;
        double resolutionHeight = 0.0;
    };
    // The objects' values when they are made, else the values kept.
    AdjustmentValues adjustmentValues() const;
    // Makes the three objects from the values kept; nothing when they exist.
    void makeAdjustmentObjects() const;
    void applyAdjustments(const AdjustmentValues& values) const;

    AdjustmentValues adjustmentValues_;
    // Members, not children: once made they never change identity, so connections to them
    // stay good.
    mutable std::unique_ptr<GeometryAdjustment> geometry_;
    mutable std::unique_ptr<ColorAdjustment> colors_;
    mutable std::unique_ptr<VolumeAdjustment> volume_;
};

using SlotPtr = std::shared_ptr<GuiMediaSlot>;

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::SlotIdentifier)
