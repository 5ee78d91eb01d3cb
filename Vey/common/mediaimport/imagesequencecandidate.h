#pragma once
// One image sequence found among dropped files, as the import dialogs show it and the
// collection stores it: one slot playing numbered frames.
#include "common/vey_export.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <cstddef>

class QDebug;

namespace tessarine {

struct VEY_EXPORT ImageSequenceCandidate {
    Q_GADGET
    Q_PROPERTY(QUrl id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(size_t startFrame MEMBER startFrame)
    Q_PROPERTY(size_t endFrame MEMBER endFrame)
    Q_PROPERTY(double fps MEMBER fps)
public:
    // Local-file URL of the frame-name pattern, e.g. ".../take_%04d.png".
    QUrl id;
    QString name;
    size_t startFrame = 0;
    // Inclusive.
    size_t endFrame = 0;
    double fps = 0.0;

    // 0 when the end lies before the start.
    quint64 frameCount() const;
    // 0 without a positive rate.
    double durationSeconds() const;

    bool operator==(const ImageSequenceCandidate& other) const;
    bool operator!=(const ImageSequenceCandidate& other) const { return !(*this == other); }
};

VEY_EXPORT QDebug operator<<(QDebug debug, const ImageSequenceCandidate& candidate);

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::ImageSequenceCandidate)
