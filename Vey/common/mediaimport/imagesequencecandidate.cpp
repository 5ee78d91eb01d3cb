/*
 * Works out a sequence's length from its frame range and rate, and compares and prints candidates
 * field by field.
 */
#include "common/mediaimport/imagesequencecandidate.h"

#include <QtCore/QDebug>

namespace tessarine {

quint64 ImageSequenceCandidate::frameCount() const {
    // Keeps the unsigned subtraction from wrapping round: 1 to 100 gives 100 frames, 5 to 5 one, 5
    // to 4 none.
    if (endFrame < startFrame)
        return 0;
    return quint64(endFrame) - quint64(startFrame) + 1;
}

double ImageSequenceCandidate::durationSeconds() const {
    // 120 frames at 60 fps last 2 seconds; a NaN rate also fails the test and gives 0.
    return fps > 0.0 ? double(frameCount()) / fps : 0.0;
}

bool ImageSequenceCandidate::operator==(const ImageSequenceCandidate& other) const {
    return id == other.id && name == other.name && startFrame == other.startFrame &&
           endFrame == other.endFrame && fps == other.fps;
}

QDebug operator<<(QDebug debug, const ImageSequenceCandidate& candidate) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<Image sequence - id: " << candidate.id.toString()
                    << ", name: " << candidate.name << ", frames: " << candidate.startFrame
                    << " -> " << candidate.endFrame << ", fps: " << candidate.fps << ">";
    return debug;
}

} // namespace tessarine

#include "moc_imagesequencecandidate.cpp"
