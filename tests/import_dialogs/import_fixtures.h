#pragma once
// Image results as a drop makes them: a sequence result holds its candidate (60 fps, named
// after its folder) and its frames as still images of 10 s; a still-image result holds one
// image.
#include "common/mediaimport/imageresults.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

namespace tessarine::test {

inline images::ImagesResult sequenceResult(const QString& folder, size_t frames, double fps = 60.0,
                                           int stillImages = -1) {
    images::ImagesResult result;
    result.type = images::ImageResultType::ImageSequence;
    ImageSequenceCandidate candidate;
    candidate.id = QUrl::fromLocalFile(QStringLiteral("/media/%1/frame_%04d.png").arg(folder));
    candidate.name = folder;
    candidate.startFrame = 1;
    candidate.endFrame = frames;
    candidate.fps = fps;
    result.imageSequence = candidate;
    const qsizetype count = stillImages < 0 ? qsizetype(frames) : stillImages;
    for (qsizetype i = 1; i <= count; ++i)
        result.stillImages.append(
            {QStringLiteral("/media/%1/frame_%2.png").arg(folder).arg(i, 4, 10, QChar(u'0')), 10.0,
             false});
    return result;
}

inline images::ImagesResult stillResult(const QStringList& paths, double seconds = 10.0) {
    images::ImagesResult result;
    result.type = images::ImageResultType::StillImage;
    for (const QString& path : paths)
        result.stillImages.append({path, seconds, false});
    return result;
}

} // namespace tessarine::test
