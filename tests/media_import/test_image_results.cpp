// The values between a drop, its background listing and the import dialogs: what makes a
// request empty, when two results are the same, durations set on every still image, and the
// log forms the drop writes.
#include "common/mediaimport/imageresults.h"

#include "framework/qt_printers.h"

#include <gtest/gtest.h>

#include <QtCore/QDebug>
#include <QtCore/QMetaEnum>
#include <QtCore/QVariant>

namespace tessarine::images {
namespace {

// Builds request and result values by hand and checks emptiness, equality, duration setting, log
// text and the trip through QVariant, without touching a disk. The small file system class answers
// its listing and metadata queries with false or Unknown, so it serves only as an address to point
// at and a name to print. still() and takes() make sample values, and logged() turns a value into
// text through its QDebug operator. Tests that need a file system declare it before the values
// holding its pointer, so the pointer stays valid throughout.
class NamedFileSystem : public FileSystem {
public:
    QString fileSystemName() const override { return QStringLiteral("Server files"); }
    QString defaultRootPath() const override { return QStringLiteral("/"); }
    bool isReady() const override { return true; }
    bool isLoading() const override { return false; }
    bool getDirectories(QString, QList<FileSystemDirectory>&) override { return false; }
    bool getFiles(QString, QList<FileSystemFile>&) override { return false; }
    ItemType getType(QString) override { return Unknown; }
    bool requestMetadata(QString, FileMetadata&) override { return false; }
    bool isValidDirectoryPath(QString) const override { return false; }
    OperationVisitor* operationVisitor() override { return nullptr; }
    void print(QDebug&) const override {}
};

// The QDebug temporary dies at the end of its statement, so the text is complete before it is
// read; trimmed() drops the space QDebug adds after a value.
template <typename T> QString logged(const T& value) {
    QString text;
    QDebug(&text) << value;
    return text.trimmed();
}

StillImage still(const char* path, double seconds = 10.0, bool infinite = false) {
    return StillImage{QString::fromUtf8(path), seconds, infinite};
}

// Every call builds a fresh value, so comparing with takes() compares contents. The literal %04d
// stays in the path, and the URL later prints its percent sign as %25.
ImageSequenceCandidate takes() {
    ImageSequenceCandidate candidate;
    candidate.id = QUrl::fromLocalFile(QStringLiteral("/media/shots/take_%04d.png"));
    candidate.name = QStringLiteral("take_");
    candidate.startFrame = 1;
    candidate.endFrame = 120;
    candidate.fps = 60.0;
    return candidate;
}

TEST(ImageRequests, EmptyOnlyWithNothingSet) {
    NamedFileSystem files;
    EXPECT_TRUE(AsyncRequest().isEmpty());
    AsyncRequest withPath;
    withPath.paths << RequestPath{QStringLiteral("/media/a.png"), FileSystem::File};
    EXPECT_FALSE(withPath.isEmpty());
    AsyncRequest withFileSystem;
    withFileSystem.fileSystem = &files;
    EXPECT_FALSE(withFileSystem.isEmpty());
    // A slot number is enough by itself, without path or file system.
    AsyncRequest withSlot;
    withSlot.slot = 3;
    EXPECT_FALSE(withSlot.isEmpty());
}

TEST(ImageResults, SameImagesWhateverTheirInfiniteFlag) {
    NamedFileSystem files, others;
    EXPECT_EQ(still("/m/a.png", 10.0, false), still("/m/a.png", 10.0, true));
    // Unlike the infinite flag, the duration takes part in the comparison.
    EXPECT_NE(still("/m/a.png", 10.0), still("/m/a.png", 5.0));
    EXPECT_EQ(still("/media/shots/take_0001.png").name(), QStringLiteral("take_0001.png"));

    // Every member is set here, so each case below can alter one thing and leave the rest equal.
    ImagesResult sequence{ImageResultType::ImageSequence, takes(),
                          {still("/m/take_0001.png"), still("/m/take_0002.png")}, &files};
    struct Case {
        const char* name;
        std::function<void(ImagesResult&)> change;
        bool equal;
    };
    // Both file systems give the same name and the same answers, so that case can differ only by
    // which object is pointed to.
    const Case cases[] = {
        {"an infinite flag", [](ImagesResult& r) { r.stillImages[0].hasInfiniteDuration = true; },
         true},
        {"the type", [](ImagesResult& r) { r.type = ImageResultType::StillImage; }, false},
        {"the file system", [&](ImagesResult& r) { r.fileSystem = &others; }, false},
        {"the candidate's rate", [](ImagesResult& r) { r.imageSequence->fps = 25.0; }, false},
        {"no candidate", [](ImagesResult& r) { r.imageSequence.reset(); }, false},
        {"one image fewer", [](ImagesResult& r) { r.stillImages.removeLast(); }, false},
        {"an image's duration", [](ImagesResult& r) { r.stillImages[1].durationSeconds = 3; },
         false},
    };
    for (const Case& c : cases) {
        // A new copy per case keeps changes from adding up: the candidate removed in one case is
        // back for the next.
        ImagesResult changed = sequence;
        c.change(changed);
        // Compared both ways round, so the operator must also be symmetric.
        EXPECT_EQ(changed == sequence, c.equal) << c.name;
        EXPECT_EQ(sequence == changed, c.equal) << c.name;
    }
    EXPECT_TRUE(sequence.hasImageSequence());
    EXPECT_EQ(*sequence.getImageSequence(), takes());
    // The candidate is handed out as a pointer, null when the result holds none.
    EXPECT_EQ(ImagesResult().getImageSequence(), nullptr);
}

TEST(ImageResults, DurationsGoToEveryStillImage) {
    ImagesResult result;
    // The first image starts out infinite, so the call without a flag has to clear it as well as
    // set 25 seconds.
    result.stillImages = {still("/m/a.png", 10.0, true), still("/m/b.png"), still("/m/c.png")};
    result.setStillImageDuration(25.0);
    for (const StillImage& image : result.stillImages) {
        EXPECT_EQ(image.durationSeconds, 25.0);
        EXPECT_FALSE(image.hasInfiniteDuration);
    }
    result.setStillImageDuration(10.0, true);
    EXPECT_TRUE(result.stillImages[2].hasInfiniteDuration);
    ImagesResult none;
    none.setStillImageDuration(25.0);
    EXPECT_TRUE(none.stillImages.isEmpty());
}

TEST(ImageResults, LogForms) {
    NamedFileSystem files;
    AsyncRequest request;
    request.paths = {RequestPath{QStringLiteral("/media/shots/"), FileSystem::Directory}};
    request.collection = 2;
    request.slot = 5;
    request.fileSystem = &files;
    EXPECT_EQ(logged(request), QStringLiteral("<AsyncRequest QList(DIR:\"/media/shots/\") "
                                              "in \"Server files\" to 2:5>"));
    // Without a candidate, the log shows a dash after "sequences:".
    ImagesResult single{ImageResultType::StillImage, std::nullopt, {still("/m/a.png")}, &files};
    EXPECT_EQ(logged(single),
              QStringLiteral("<ImageResult tessarine::images::ImageResultType::StillImage sequences: - still images: "
                             "[\"/m/a.png\":10s] file system: \"Server files\">"));
    ImagesResult sequence{ImageResultType::ImageSequence, takes(),
                          {still("/m/take_0001.png"), still("/m/take_0002.png", 2.5)}, &files};
    EXPECT_EQ(logged(sequence),
              QStringLiteral("<ImageResult tessarine::images::ImageResultType::ImageSequence sequences: <Image "
                             "sequence - id: \"file:///media/shots/take_%2504d.png\", name: "
                             "\"take_\", frames: 1 -> 120, fps: 60> still images: "
                             "[\"/m/take_0001.png\":10s, \"/m/take_0002.png\":2.5s] file "
                             "system: \"Server files\">"));
}

TEST(ImageResults, TravelAsQVariants) {
    NamedFileSystem files;
    ImagesResult result{ImageResultType::ImageSequence, takes(), {still("/m/a.png")}, &files};
    const QVariant carried = QVariant::fromValue(QList<ImagesResult>{result});
    // value(0) yields a default result if the list comes back empty, so a failed conversion shows
    // as a mismatch instead of an index out of range.
    EXPECT_EQ(carried.value<QList<ImagesResult>>().value(0), result);
    const QMetaObject& meta = staticMetaObject;
    // An unregistered enum would give index -1 and no key, and the comparison below would fail on
    // an empty string.
    const QMetaEnum type = meta.enumerator(meta.indexOfEnumerator("ImageResultType"));
    EXPECT_EQ(QString::fromLatin1(type.valueToKey(1)), QStringLiteral("ImageSequence"));
}

} // namespace
} // namespace tessarine::images
