/*
 * Paths travel from the drop to the dialogs through these value types: RequestPath entries are
 * grouped into an AsyncRequest, and the analysis of its listing yields ImagesResult values holding
 * a sequence, stills or both. The types are gadgets with declared metatypes, so they can be stored
 * in a QVariant and read by property name. The file system pointers are borrowed and compared as
 * pointers.
 */
#pragma once
// The values that carry dropped image paths to the background listing, and the results of
// the image analysis between the drop and the import dialogs.
#include "common/filesystem/filesystem.h"
#include "common/mediaimport/imagesequencecandidate.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>

#include <optional>

namespace tessarine::images {

// Q_ENUM_NS below needs the namespace's own meta-object, which this provides.
VEY_EXPORT Q_NAMESPACE

enum class ImageResultType { StillImage = 0, ImageSequence = 1 };
Q_ENUM_NS(ImageResultType)

struct VEY_EXPORT RequestPath {
    Q_GADGET
    Q_PROPERTY(QString path MEMBER path)
    Q_PROPERTY(tessarine::FileSystem::ItemType type MEMBER type)
public:
    QString path;
    FileSystem::ItemType type = FileSystem::File;

    bool operator==(const RequestPath& other) const = default;
};

// The paths of one drop that live on one file system.
struct VEY_EXPORT AsyncRequest {
    Q_GADGET
    Q_PROPERTY(QList<tessarine::images::RequestPath> paths MEMBER paths)
    Q_PROPERTY(int collection MEMBER collection)
    Q_PROPERTY(int slot MEMBER slot)
    Q_PROPERTY(tessarine::FileSystem* fileSystem MEMBER fileSystem)
public:
    QList<RequestPath> paths;
    int collection = 0;
    int slot = 0;
    // Not deleted here, so the file system must outlive the request.
    FileSystem* fileSystem = nullptr;

    Q_INVOKABLE bool isEmpty() const;
    bool operator==(const AsyncRequest& other) const = default;
};

// One image that becomes one slot.
struct VEY_EXPORT StillImage {
    Q_GADGET
    Q_PROPERTY(QString filePath MEMBER filePath)
    Q_PROPERTY(double durationSeconds MEMBER durationSeconds)
    Q_PROPERTY(bool hasInfiniteDuration MEMBER hasInfiniteDuration)
public:
    QString filePath;
    double durationSeconds = 0.0;
    // Kept beside a finite length: for an infinite choice the sequence model stores 10 seconds and
    // sets this flag.
    bool hasInfiniteDuration = false;

    Q_INVOKABLE QString name() const;
    // The infinite flag is not compared.
    bool operator==(const StillImage& other) const;
};

struct VEY_EXPORT ImagesResult {
    Q_GADGET
    Q_PROPERTY(tessarine::images::ImageResultType type MEMBER type)
    Q_PROPERTY(QList<tessarine::images::StillImage> stillImages MEMBER stillImages)
    Q_PROPERTY(tessarine::FileSystem* fileSystem MEMBER fileSystem)
public:
    // Decides which part is used on saving. A result can hold a sequence and its frames as stills,
    // and switching the type changes one slot into one per still.
    ImageResultType type = ImageResultType::StillImage;
    std::optional<ImageSequenceCandidate> imageSequence;
    // For a sequence, the frames that were met among the dropped paths; the drop puts a lone image
    // into a result of its own.
    QList<StillImage> stillImages;
    FileSystem* fileSystem = nullptr;

    Q_INVOKABLE const tessarine::ImageSequenceCandidate* getImageSequence() const;
    Q_INVOKABLE bool hasImageSequence() const;
    Q_INVOKABLE void setStillImageDuration(double durationSeconds, bool isInfinite = false);
    bool operator==(const ImagesResult& other) const;
};

VEY_EXPORT QDebug operator<<(QDebug debug, const RequestPath& path);
VEY_EXPORT QDebug operator<<(QDebug debug, const AsyncRequest& request);
VEY_EXPORT QDebug operator<<(QDebug debug, const ImagesResult& result);

} // namespace tessarine::images

Q_DECLARE_METATYPE(tessarine::images::RequestPath)
Q_DECLARE_METATYPE(tessarine::images::AsyncRequest)
Q_DECLARE_METATYPE(tessarine::images::StillImage)
Q_DECLARE_METATYPE(tessarine::images::ImagesResult)
