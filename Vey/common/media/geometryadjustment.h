/*
 * Holds placement values that C++ and QML both read and write, with a change signal for each
 * property so that bindings stay current. Writes go through the setters, which also bring the
 * derived isModified flag up to date; a value stored past them would leave the flag stale. The
 * SDK's fit mode and alignment come in through the two apply functions that take the SDK's enums,
 * and a whole placement through apply.
 */
#pragma once
// Where a slot's picture goes on the output, as QML-bindable properties; isModified tells
// whether anything differs from the neutral placement (the media's own size does not count).
#include "common/media/adjustmentvalues.h"
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <cstdint>

class QDebug;

namespace tessarine {

// Declared with their underlying type, the SDK enums can be passed by value here without the SDK
// header. The type must match the one in their definitions.
enum class FitMode : int32_t;
enum class Alignment : int32_t;

class VEY_EXPORT GeometryAdjustment : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::Vector2D resolution READ resolution NOTIFY resolutionChanged FINAL)
    Q_PROPERTY(tessarine::Vector2D transform READ transform WRITE setTransform NOTIFY
                   transformChanged FINAL)
    Q_PROPERTY(tessarine::Vector2D scale READ scale WRITE setScale NOTIFY scaleChanged FINAL)
    Q_PROPERTY(double rotation READ rotation WRITE setRotation NOTIFY rotationChanged FINAL)
    Q_PROPERTY(bool flipX READ flipX WRITE setFlipX NOTIFY flipXChanged FINAL)
    Q_PROPERTY(bool flipY READ flipY WRITE setFlipY NOTIFY flipYChanged FINAL)
    Q_PROPERTY(tessarine::GeometryAdjustment::FitMode fitMode READ fitMode WRITE setFitMode NOTIFY
                   fitModeChanged FINAL)
    Q_PROPERTY(tessarine::GeometryAdjustment::Alignment alignment READ alignment WRITE setAlignment
                   NOTIFY alignmentChanged FINAL)
    Q_PROPERTY(bool isModified READ isModified NOTIFY isModifiedChanged FINAL)
public:
    // The values equal those of the SDK's fit mode and alignment.
    enum FitMode { Fit = 0, Cover = 1, Stretch = 2, Native = 3 };
    // Registers the names with Qt's meta-object system, so QML can use them and QDebug prints the
    // name instead of the number.
    Q_ENUM(FitMode)
    enum Alignment {
        // The numbers are part of the contract: applyAlignment casts an SDK value straight to this
        // enum, with no table in between, so renumbering one side alone would shift the picture.
        Center = 0,
        CenterLeft = 1,
        CenterRight = 2,
        CenterTop = 3,
        CenterBottom = 4,
        TopLeft = 5,
        TopRight = 6,
        BottomLeft = 7,
        BottomRight = 8,
    };
    Q_ENUM(Alignment)

    explicit GeometryAdjustment(QObject* parent = nullptr);

    Vector2D resolution() const { return resolution_; }
    Vector2D transform() const { return transform_; }
    Vector2D scale() const { return scale_; }
    double rotation() const { return rotation_; }
    bool flipX() const { return flipX_; }
    bool flipY() const { return flipY_; }
    FitMode fitMode() const { return fitMode_; }
    Alignment alignment() const { return alignment_; }
    bool isModified() const { return isModified_; }

    // The property has no WRITE, so QML can read the resolution but only C++ sets it.
    void setResolution(const Vector2D& resolution);
    void setTransform(const Vector2D& transform);
    void setScale(const Vector2D& scale);
    void setRotation(double rotation);
    void setFlipX(bool flipX);
    void setFlipY(bool flipY);
    void setFitMode(FitMode fitMode);
    void setAlignment(Alignment alignment);
    // The SDK's values, stored by value.
    void applyFitMode(tessarine::FitMode fitMode);
    void applyAlignment(tessarine::Alignment alignment);

    void apply(const GeometryAdjustment& other);
    // The values, isModified aside.
    bool operator==(const GeometryAdjustment& other) const;

Q_SIGNALS:
    void transformChanged();
    void scaleChanged();
    void rotationChanged();
    void flipXChanged();
    void flipYChanged();
    void resolutionChanged();
    void fitModeChanged();
    void alignmentChanged();
    void isModifiedChanged();

private Q_SLOTS:
    // Works isModified_ out from the current values, so it has to run after the new value is
    // stored.
    void onValuesChanged();

private:
    // These defaults are the neutral placement that onValuesChanged tests against, which is why
    // isModified_ can start as false. A changed default here needs the same change there.
    Vector2D transform_{0.0, 0.0};
    Vector2D scale_{1.0, 1.0};
    double rotation_ = 0.0;
    bool flipX_ = false;
    bool flipY_ = false;
    Vector2D resolution_{0.0, 0.0};
    FitMode fitMode_ = Fit;
    Alignment alignment_ = Center;
    bool isModified_ = false;
};

VEY_EXPORT QDebug operator<<(QDebug debug, const GeometryAdjustment& geometry);

} // namespace tessarine
