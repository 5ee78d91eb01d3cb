/*
 * Keeps a picture's placement values and a flag derived from them. The setters hand the new value
 * and the property's signal to assignChanged and, on a real change, call onValuesChanged, which
 * works the flag out afresh from the stored values. The copying and SDK-typed functions go through
 * the same setters, so the flag follows however a value arrives. The property's own signal comes
 * before isModifiedChanged, so a direct listener of the former can still read the old flag.
 */
#include "common/media/geometryadjustment.h"

#include "common/media/assignchanged.h"

#include "glimvane/media/adjustments.h"

#include <QtCore/QDebug>

namespace tessarine {

GeometryAdjustment::GeometryAdjustment(QObject* parent) : QObject(parent) {}

void GeometryAdjustment::setResolution(const Vector2D& resolution) {
    // The resolution is not part of the test in onValuesChanged, so a new media size alone leaves
    // isModified as it was.
    if (assignChanged(resolution_, resolution, this, &GeometryAdjustment::resolutionChanged))
        onValuesChanged();
}

void GeometryAdjustment::setTransform(const Vector2D& transform) {
    if (assignChanged(transform_, transform, this, &GeometryAdjustment::transformChanged))
        onValuesChanged();
}

void GeometryAdjustment::setScale(const Vector2D& scale) {
    if (assignChanged(scale_, scale, this, &GeometryAdjustment::scaleChanged))
        onValuesChanged();
}

void GeometryAdjustment::setRotation(double rotation) {
    if (assignChanged(rotation_, rotation, this, &GeometryAdjustment::rotationChanged))
        onValuesChanged();
}

void GeometryAdjustment::setFlipX(bool flipX) {
    if (assignChanged(flipX_, flipX, this, &GeometryAdjustment::flipXChanged))
        onValuesChanged();
}

void GeometryAdjustment::setFlipY(bool flipY) {
    if (assignChanged(flipY_, flipY, this, &GeometryAdjustment::flipYChanged))
        onValuesChanged();
}

void GeometryAdjustment::setFitMode(FitMode fitMode) {
    if (assignChanged(fitMode_, fitMode, this, &GeometryAdjustment::fitModeChanged))
        onValuesChanged();
}

void GeometryAdjustment::setAlignment(Alignment alignment) {
    if (assignChanged(alignment_, alignment, this, &GeometryAdjustment::alignmentChanged))
        onValuesChanged();
}

void GeometryAdjustment::applyFitMode(tessarine::FitMode fitMode) {
    // Inside the class the nested enum hides the SDK's enum of the same name; they are distinct
    // types, so the value crosses over as an int.
    setFitMode(static_cast<FitMode>(static_cast<int>(fitMode)));
}

void GeometryAdjustment::applyAlignment(tessarine::Alignment alignment) {
    setAlignment(static_cast<Alignment>(static_cast<int>(alignment)));
}

void GeometryAdjustment::apply(const GeometryAdjustment& other) {
    // The flag is worked out after each changed value, so it can flip on the way. From transform
    // (10, 0) and scale (1, 1) to transform (0, 0) and scale (2, 2), the rest neutral, it turns
    // false after setTransform and true again after setScale.
    setResolution(other.resolution_);
    setTransform(other.transform_);
    setScale(other.scale_);
    setRotation(other.rotation_);
    setFlipX(other.flipX_);
    setFlipY(other.flipY_);
    setFitMode(other.fitMode_);
    setAlignment(other.alignment_);
}

bool GeometryAdjustment::operator==(const GeometryAdjustment& other) const {
    if (this == &other)
        return true;
    // The resolution counts here, unlike in isModified: two neutral placements of differently
    // sized media are unequal.
    return transform_ == other.transform_ && scale_ == other.scale_ &&
           rotation_ == other.rotation_ && flipX_ == other.flipX_ && flipY_ == other.flipY_ &&
           resolution_ == other.resolution_ && fitMode_ == other.fitMode_ &&
           alignment_ == other.alignment_;
}

void GeometryAdjustment::onValuesChanged() {
    // The media's own size is no adjustment.
    const bool modified = transform_ != Vector2D(0.0, 0.0) || scale_ != Vector2D(1.0, 1.0) ||
                          rotation_ != 0.0 || flipX_ || flipY_ || fitMode_ != Fit ||
                          alignment_ != Center;
    // Signals on a flip alone: a rotation going from 10 to 20 stops here with the flag still true.
    if (modified == isModified_)
        return;
    isModified_ = modified;
    Q_EMIT isModifiedChanged();
}

QDebug operator<<(QDebug debug, const GeometryAdjustment& geometry) {
    // Puts the caller's spacing back on return, since nospace() changes the state of the stream.
    QDebugStateSaver saver(debug);
    debug.nospace() << "<Geometry - resolution: " << geometry.resolution().x << "x"
                    << geometry.resolution().y << ", transform: " << geometry.transform().x << "x"
                    << geometry.transform().y << ", scale: " << geometry.scale().x << "x"
                    << geometry.scale().y << ", rotation: " << geometry.rotation()
                    << ", flipX: " << (geometry.flipX() ? "true" : "false")
                    << ", flipY: " << (geometry.flipY() ? "true" : "false")
                    << ", fit: " << geometry.fitMode() << ", alignment: " << geometry.alignment()
                    << ">";
    return debug;
}

} // namespace tessarine

#include "moc_geometryadjustment.cpp"
