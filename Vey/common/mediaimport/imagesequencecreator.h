#pragma once
// Finds the image sequences among dropped files and folders, and stores confirmed ones as
// slots of a collection, one undoable addition each.
#include "common/mediaimport/imagesequencecandidate.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

namespace tessarine {

class FileSystemReader;
class ImageSequenceCreatorPrivate;
class MediaCollectionManager;
class Session;
struct ImageSequenceInfo;

class VEY_EXPORT ImageSequenceCreator : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::FileSystemReader* fileSystemReader READ fileSystemReader WRITE
                   setFileSystemReader NOTIFY fileSystemReaderChanged)
public:
    ImageSequenceCreator(Session* session, MediaCollectionManager* manager,
                         QObject* parent = nullptr);
    ~ImageSequenceCreator() override;

    virtual FileSystemReader* fileSystemReader() const;
    virtual void setFileSystemReader(FileSystemReader* reader);
    virtual MediaCollectionManager* mediaCollectionManager() const;
    // A file stands for the sequence it belongs to; a path ending in "/" for every sequence
    // in that folder. The reader must answer at once.
    Q_INVOKABLE virtual QList<tessarine::ImageSequenceCandidate> fromPaths(QStringList paths);
    // Candidate i goes to slot startingSlot + i; false for an empty list and when any
    // candidate could not be stored (the others still are).
    Q_INVOKABLE virtual bool saveCandidates(QList<tessarine::ImageSequenceCandidate> candidates,
                                            int collection, int startingSlot);

Q_SIGNALS:
    void fileSystemReaderChanged();

private:
    friend class ImageSequenceCreatorPrivate;
    std::unique_ptr<ImageSequenceCreatorPrivate> d_;
};

class VEY_EXPORT ImageSequenceCreatorPrivate {
public:
    ImageSequenceCreatorPrivate(ImageSequenceCreator* owner, Session* session,
                                MediaCollectionManager* manager);
    virtual ~ImageSequenceCreatorPrivate();

    FileSystemReader* fileSystemReader() const { return reader_; }
    void setFileSystemReader(FileSystemReader* reader);
    MediaCollectionManager* mediaCollectionManager() const { return manager_; }
    Session* session() const { return session_; }

    static QList<ImageSequenceCandidate>
    createCandidates(const std::vector<ImageSequenceInfo>& infos);

private:
    ImageSequenceCreator* owner_;
    Session* session_;
    MediaCollectionManager* manager_;
    FileSystemReader* reader_ = nullptr;
};

} // namespace tessarine
