/*
 * Turns dropped paths into sequence candidates, and confirmed candidates into slots of a
 * collection. fromPaths passes the paths and a folder-listing callback to ImgSeqAnalyzer, and
 * createCandidates converts what it finds. saveCandidates then stores one slot per candidate
 * through the manager and asks the session's aggregator, where there is one, for metadata. A
 * reader must be set before fromPaths is called; MediaDropPrivate lends its own for the length of
 * one analysis. Session, manager and reader are borrowed pointers, not deleted here.
 */
#include "common/mediaimport/imagesequencecreator.h"

#include "common/filesystem/filesystemreader.h"
#include "common/media/guimediaslot.h"
#include "common/media/mediadataaggregator.h"
#include "common/models/mediacollectionmanager.h"
#include "common/session/session.h"

#include "glimvane/media/image_sequence.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

// The rate each new candidate starts with; the operator can change it later through the model's
// FpsRole.
constexpr double kDefaultFps = 60.0;

// The folder or file-name stem the frames share: "take_" for .../take_0001.png, the folder's
// name for frames named by their number alone.
QString nameFromPrefix(const std::string& prefix) {
    QString text = QString::fromStdString(prefix);
    // The format doubles every "%" of the names; the slot's name is the name as written.
    text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    // The final "/" goes first, so that the last piece of the path is a name: ".../shots/" gives
    // "shots", while ".../shots/take_" gives "take_".
    if (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.mid(slash + 1);
}

} // namespace

ImageSequenceCreatorPrivate::ImageSequenceCreatorPrivate(ImageSequenceCreator* owner,
                                                         Session* session,
                                                         MediaCollectionManager* manager)
    : owner_(owner), session_(session), manager_(manager) {}

ImageSequenceCreatorPrivate::~ImageSequenceCreatorPrivate() = default;

void ImageSequenceCreatorPrivate::setFileSystemReader(FileSystemReader* reader) {
    // Setting the current reader again emits nothing. Null is accepted; fromPaths then finds
    // nothing and warns.
    if (reader == reader_)
        return;
    reader_ = reader;
    Q_EMIT owner_->fileSystemReaderChanged();
}

QList<ImageSequenceCandidate>
ImageSequenceCreatorPrivate::createCandidates(const std::vector<ImageSequenceInfo>& infos) {
    QList<ImageSequenceCandidate> candidates;
    candidates.reserve(static_cast<qsizetype>(infos.size()));
    for (const ImageSequenceInfo& info : infos) {
        ImageSequenceCandidate candidate;
        // fromLocalFile encodes the "%" of the frame pattern, so toLocalFile later returns the
        // pattern unchanged. Parsed as URL text, "%04" could be taken for an encoded character.
        candidate.id = QUrl::fromLocalFile(QString::fromStdString(info.format.toString()));
        candidate.fps = kDefaultFps;
        candidate.name = nameFromPrefix(info.format.prefix);
        candidate.startFrame = info.start;
        candidate.endFrame = info.end;
        candidates << candidate;
    }
    return candidates;
}

ImageSequenceCreator::ImageSequenceCreator(Session* session, MediaCollectionManager* manager,
                                           QObject* parent)
    : QObject(parent),
      d_(std::make_unique<ImageSequenceCreatorPrivate>(this, session, manager)) {}

ImageSequenceCreator::~ImageSequenceCreator() = default;

FileSystemReader* ImageSequenceCreator::fileSystemReader() const { return d_->fileSystemReader(); }

void ImageSequenceCreator::setFileSystemReader(FileSystemReader* reader) {
    d_->setFileSystemReader(reader);
}

MediaCollectionManager* ImageSequenceCreator::mediaCollectionManager() const {
    return d_->mediaCollectionManager();
}

QList<ImageSequenceCandidate> ImageSequenceCreator::fromPaths(QStringList paths) {
    qDebug().noquote() << "Trying to fetch image sequences from paths: [" +
                              paths.join(QStringLiteral(", ")) + "]";
    FileSystemReader* reader = fileSystemReader();
    // The empty list looks the same to the caller as finding no sequence; only the warning tells
    // them apart.
    if (!reader) {
        qWarning() << "Failed to requests image sequences from paths since file system reader "
                      "doesn't exist";
        return {};
    }
    ImgSeqAnalyzer::Paths converted;
    converted.reserve(static_cast<size_t>(paths.size()));
    for (const QString& path : std::as_const(paths))
        converted.emplace_back(path.toStdString());
    // The reader current at each listing: a drop may hand over another one meanwhile.
    const auto list = [this](const std::filesystem::path& folder) {
        FileSystemReader* current = fileSystemReader();
        // With its final separator: a folder named "shots.v2" would otherwise pass for a file.
        return current ? current->getFileSystemPaths(folder / "") : ImgSeqAnalyzer::Paths{};
    };
    const QList<ImageSequenceCandidate> candidates =
        ImageSequenceCreatorPrivate::createCandidates(ImgSeqAnalyzer().findSequences(converted, list));
    qDebug() << "Found" << candidates.size() << "image sequence(s):" << candidates << "for path(s)"
             << paths;
    return candidates;
}

bool ImageSequenceCreator::saveCandidates(QList<ImageSequenceCandidate> candidates,
                                          int collection, int startingSlot) {
    // An empty list counts as not saved, so a caller cannot take it for a success.
    if (candidates.isEmpty())
        return false;
    MediaCollectionManager* manager = mediaCollectionManager();
    // Without a manager nothing can be stored: saying so beats reporting a save that never was.
    if (!manager) {
        qWarning() << "Unable to save image sequences without a media collection manager";
        return false;
    }
    // Optional: without a session or aggregator the slots are still stored, only no metadata is
    // requested.
    MediaDataAggregator* aggregator = d_->session() ? d_->session()->mediaDataAggregator() : nullptr;
    bool allStored = true;
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const ImageSequenceCandidate& candidate = candidates.at(i);
        // The slot follows from the position in the list, not from how many were stored. Starting
        // at 5, the third candidate goes to slot 7 even if the second one failed.
        const int slotNumber = startingSlot + int(i);
        qDebug().nospace() << "Saving image sequence " << candidate << " to " << collection << ":"
                           << slotNumber;
        GuiMediaSlot slot;
        // The URL is the pattern of the frame names, not one file, so the slot also needs the
        // first and last frame numbers set below.
        slot.setUrl(candidate.id);
        slot.setName(candidate.name);
        slot.setDuration(candidate.durationSeconds());
        slot.setFrameRate(candidate.fps);
        slot.setFirstFrameNumber(candidate.startFrame);
        slot.setLastFrameNumber(candidate.endFrame);
        if (!manager->addMedia(collection, slotNumber, slot)) {
            qWarning() << "Unable to save image sequence" << candidate.name << "to" << collection
                       << ":" << slotNumber;
            // Remembers the failure but carries on, so one refused slot does not hold back the
            // rest.
            allStored = false;
            continue;
        }
        // Reached only for a stored slot. Old data for the pattern is invalidated before new data
        // is requested, as the same URL may have been used before.
        if (aggregator) {
            qDebug() << "Requesting metadata for image sequence" << slot.getUrl();
            aggregator->invalidateData(candidate.id, false);
            aggregator->refreshData(candidate.id);
        }
    }
    return allStored;
}

} // namespace tessarine

#include "moc_imagesequencecreator.cpp"
