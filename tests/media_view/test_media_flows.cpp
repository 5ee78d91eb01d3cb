// Drops on the MEDIA page through the program's own media slot drop handler, with the import
// dialogs the page opens, checked in the server's library: folders of numbered frames become
// sequences, loose images become stills, and rejecting a dialog writes nothing.
#include "media_view_fixture.h"

#include "common/media/guimediaslot.h"
#include "common/mediaimport/mediaslotdrophandler.h"
#include "common/shell/qmlmanager.h"

// The SDK's media collection has a member named like the Qt keyword.
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_slot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

namespace tessarine::test {
namespace {

// The tests put empty files in a temporary folder, describe them as JSON drag entries and hand
// them to the program's drop handler for collection 1. The page answers with a QML dialog, which
// is found among the top-level windows and driven by mouse clicks. The outcome is then read back
// from the server's library. Drops start at slot 6 because the demo fills slots 1 to 4. A test
// that expects nothing written calls settle() before it looks, since an absent slot means little
// while a command may still be on its way.
class MediaPageFlows : public MediaViewTest {
protected:
    // Looked up afresh on each call, since the context property belongs to the page of the current
    // test. The cast gives null when the property is unset or holds another type; dropOn checks
    // for that, while settle() relies on a dropOn before it.
    MediaSlotDropHandler* handler() const {
        QObject* object = QMLManager::instance()
                              ->engine()
                              ->rootContext()
                              ->contextProperty("mediaSlotDropHandler")
                              .value<QObject*>();
        return qobject_cast<MediaSlotDropHandler*>(object);
    }
    QString local(const QString& name) const {
        return QString::fromStdString(tempDir_.file("local/" + name.toStdString()));
    }
    // Empty files named "frame_" + the number in four digits, 1 to count.
    QString frames(const QString& name, int count) const {
        const QString folder = local(name);
        QDir().mkpath(folder);
        // The number is padded to four digits, so frame 7 becomes frame_0007.png and frame 100
        // becomes frame_0100.png.
        for (int frame = 1; frame <= count; ++frame)
            touch(folder + QStringLiteral("/frame_%1.png").arg(frame, 4, 10, QLatin1Char('0')));
        return folder;
    }
    QString image(const QString& name) const {
        // An empty name gives the "local/" folder itself. It is made here because opening a file
        // for writing does not create its folder, and a test may call image() without frames().
        QDir().mkpath(local(QString()));
        const QString path = local(name);
        touch(path);
        return path;
    }
    // Opening for writing creates the file, and the QFile closes it on leaving. The files stay at
    // zero bytes, so the import has only names and folders to go by.
    static void touch(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    static QJsonObject entry(const QString& path, bool isDirectory) {
        // The name is what follows the last slash: ".../local/intro" gives "intro". A path ending
        // in a slash would give an empty name.
        return QJsonObject{{"path", path},
                           {"fileSystem", "local"},
                           {"name", path.section(QLatin1Char('/'), -1)},
                           {"duration", 0.0},
                           {"isDirectory", isDirectory},
                           {"isPlayable", false}};
    }
    // Drops the entries on the slot of collection 1 as the scene hands a drag over.
    void dropOn(int slot, const QJsonArray& entries) {
        MediaSlotDropHandler* drops = handler();
        ASSERT_TRUE(drops) << "the page has no media slot drop handler";
        // A failed check here leaves only this helper, not the test; the test then stops at its
        // own check that a dialog appeared.
        const QVariantMap mime{
            {"application/type", QStringLiteral("media")},
            {"application/json", QJsonDocument(entries).toJson(QJsonDocument::Compact)}};
        ASSERT_TRUE(drops->dropMimeData(mime, 1, slot));
    }
    // The shown QML window whose type is named so (ImportMediaDialog, StillImageDialog).
    static QQuickWindow* qmlDialog(const char* type) {
        // The class name of a type written in QML carries a generated suffix, so only its
        // beginning is compared. Hidden windows are passed over, or a dialog already closed could
        // be taken for the new one.
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            auto* quick = qobject_cast<QQuickWindow*>(window);
            if (quick && quick->isVisible() &&
                QByteArray(quick->metaObject()->className()).startsWith(type))
                return quick;
        }
        return nullptr;
    }
    static QQuickWindow* waitForDialog(const char* type) {
        QQuickWindow* found = nullptr;
        // The result of the wait is dropped on purpose: after a timeout the last lookup has left
        // null in found, and the callers check for that.
        waitFor([&] { return (found = qmlDialog(type)) != nullptr; });
        return found;
    }
    static QQuickItem* buttonOf(QQuickWindow* dialog, const QString& text) {
        return findButton(dialog->contentItem(), text);
    }
    // Searches depth first and returns the first match; the base item itself is not tested. The
    // walk follows the visual children, because an item's QObject parent can differ from the item
    // it is shown in.
    static QQuickItem* findButton(QQuickItem* base, const QString& text) {
        for (QQuickItem* child : base->childItems()) {
            if (child->inherits("QQuickAbstractButton") && child->property("text") == text &&
                child->isVisible())
                return child;
            if (QQuickItem* found = findButton(child, text))
                return found;
        }
        return nullptr;
    }
    static QQuickItem* findNamed(QQuickItem* base, const QString& name) {
        for (QQuickItem* child : base->childItems()) {
            if (child->objectName() == name && child->isVisible())
                return child;
            if (QQuickItem* found = findNamed(child, name))
                return found;
        }
        return nullptr;
    }
    // This overload hides the fixture's press() for widget dialogs inside this class. The click
    // goes to the button's centre in window coordinates: a button of 80 by 30 at (100, 200) is
    // clicked at (140, 215).
    static void press(QQuickWindow* dialog, const QString& text) {
        QQuickItem* button = buttonOf(dialog, text);
        ASSERT_TRUE(button) << text.toStdString();
        QTest::mouseClick(
            dialog, Qt::LeftButton, {},
            button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    }
    // Whether the replica, which follows the server, holds the slot of collection 1. The
    // provider's slot objects are no witness: one stays, emptied, once its address was seen,
    // by an earlier test of the program as well.
    static bool replicaHolds(int slot) {
        return MediaLibraryUtils::findSlot(
                   std::as_const(Session::instance()->getMediaLibrary()->collections), 1, slot) !=
               nullptr;
    }
    static QString slotNameOnServer(int slot) {
        const auto found = library()->slot(SlotIdentifier{1, slot});
        // A missing slot and a nameless one both give an empty string, so this suits waiting for a
        // name. Absence is checked with replicaHolds().
        return found ? found->getName() : QString();
    }
    // The drop ended and a later command reached the server: whatever the drop sent came first.
    void settle() {
        // Good for one call per test: the demo has two collections, so the third shows that the
        // later command arrived. On a second call it would be there already.
        ASSERT_TRUE(waitFor([&] { return handler()->pendingDropCount() == 0; }));
        click(item("newCollectionButton"));
        ASSERT_TRUE(waitFor([&] { return library()->collection(3) != nullptr; }));
    }
};

TEST_F(MediaPageFlows, FolderOfHundredFramesBecomesOneSequenceNamedAfterItsFolder) {
    dropOn(6, {entry(frames("countdown", 100), true)});
    QQuickWindow* dialog = waitForDialog("ImportMediaDialog");
    ASSERT_TRUE(dialog) << "no import dialog";
    EXPECT_EQ(dialog->property("sequenceCount").toInt(), 1);
    EXPECT_EQ(dialog->property("stillImageCount").toInt(), 0);
    EXPECT_EQ(dialog->property("otherMediaCount").toInt(), 0);
    press(dialog, QStringLiteral("Import"));
    // The server's library is checked first and the page's own row after it, so a failure tells
    // which side missed the name.
    ASSERT_TRUE(waitFor([&] { return slotNameOnServer(6) == QStringLiteral("countdown"); }))
        << "slot 6: " << slotNameOnServer(6).toStdString();
    EXPECT_TRUE(waitFor([&] { return slotName(6) == QStringLiteral("countdown"); }));
    // One slot for the whole folder.
    settle();
    EXPECT_FALSE(replicaHolds(7));
}

TEST_F(MediaPageFlows, ImportDialogShowsTabCountsAndAcceptingWritesTheSlots) {
    // The order of the entries decides the slots: the folder goes to slot 6 and the image to slot
    // 7. The sequence takes its folder's name, while the still keeps its file name with the
    // extension.
    dropOn(6, {entry(frames("intro", 60), true), entry(image("poster.png"), false)});
    QQuickWindow* dialog = waitForDialog("ImportMediaDialog");
    ASSERT_TRUE(dialog) << "no import dialog";
    EXPECT_EQ(dialog->property("sequenceCount").toInt(), 1);
    EXPECT_EQ(dialog->property("stillImageCount").toInt(), 1);
    press(dialog, QStringLiteral("Import"));
    ASSERT_TRUE(waitFor([&] {
        return slotNameOnServer(6) == QStringLiteral("intro") &&
               slotNameOnServer(7) == QStringLiteral("poster.png");
    })) << "slots 6, 7: "
        << slotNameOnServer(6).toStdString() << ", " << slotNameOnServer(7).toStdString();
}

TEST_F(MediaPageFlows, RejectingTheImportDialogLeavesTheLibraryUnchanged) {
    dropOn(6, {entry(frames("outro", 60), true), entry(image("logo.png"), false)});
    QQuickWindow* dialog = waitForDialog("ImportMediaDialog");
    ASSERT_TRUE(dialog) << "no import dialog";
    press(dialog, QStringLiteral("Cancel"));
    settle();
    EXPECT_FALSE(replicaHolds(6));
    EXPECT_FALSE(replicaHolds(7));
}

// The demo's collection 2 holds two stills: "Edit duration..." on both makes them infinite.
TEST_F(MediaPageFlows, EditDurationMakesTheSelectedStillsInfinite) {
    view_->selectCollection(2);
    // The rows must belong to collection 2 before they are clicked, or the clicks would select
    // slots of collection 1.
    ASSERT_TRUE(waitFor([&] { return slotName(1) == QStringLiteral("Logo"); }));
    click(slotRow(1));
    QTest::mouseClick(quick(), Qt::LeftButton, Qt::ControlModifier, centreOf(slotRow(2)));
    ASSERT_TRUE(waitFor([&] { return browser()->property("onlyStillImagesSelected").toBool(); }))
        << "the demo's stills are not known as still images";
    // The right click lands on a row that is already selected, so the menu acts on both stills.
    click(slotRow(2), Qt::RightButton);
    QQuickItem* edit = nullptr;
    ASSERT_TRUE(waitFor([&] { return (edit = item("editDurationMenuItem")) != nullptr; }));
    ASSERT_TRUE(edit->isEnabled());
    // Invoking a signal by name emits it, so the entry's handler runs without a click on the menu.
    QMetaObject::invokeMethod(edit, "triggered");
    QQuickWindow* dialog = waitForDialog("StillImageDialog");
    ASSERT_TRUE(dialog) << "no still-image dialog";
    EXPECT_EQ(dialog->property("title").toString(), "Change image duration(s)");
    QQuickItem* infinite = findNamed(dialog->contentItem(), "infiniteDurationRadioButton");
    ASSERT_TRUE(infinite);
    QTest::mouseClick(
        dialog, Qt::LeftButton, {},
        infinite->mapToScene(QPointF(infinite->width() / 2, infinite->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return dialog->property("hasInfiniteDuration").toBool(); }));
    press(dialog, QStringLiteral("Change"));
    for (int slot : {1, 2})
        EXPECT_TRUE(waitFor([&] {
            // The slot is fetched anew on each poll and may be null, so it is tested before its
            // duration type is read.
            const auto still = library()->slot(SlotIdentifier{2, slot});
            return still && still->getDurationType() == MediaDurationType::infinite;
        })) << "slot "
            << slot;
}

// The parameter is true to accept the dialog and false to reject it.
class MediaPageStills : public MediaPageFlows, public ::testing::WithParamInterface<bool> {};

TEST_P(MediaPageStills, LooseImagesGoThroughTheStillImageDialog) {
    const bool accept = GetParam();
    dropOn(6, {entry(image("one.png"), false), entry(image("two.jpg"), false)});
    QQuickWindow* dialog = waitForDialog("StillImageDialog");
    ASSERT_TRUE(dialog) << "no still-image dialog";
    EXPECT_EQ(dialog->property("title").toString(), "Create still image(s)");
    // The test sets no duration, so ten seconds is what the dialog offers by itself.
    EXPECT_DOUBLE_EQ(dialog->property("durationSeconds").toDouble(), 10.0);
    if (!accept) {
        press(dialog, QStringLiteral("Cancel"));
        settle();
        EXPECT_FALSE(replicaHolds(6));
        EXPECT_FALSE(replicaHolds(7));
        return;
    }
    press(dialog, QStringLiteral("Create"));
    ASSERT_TRUE(waitFor([&] {
        return slotNameOnServer(6) == QStringLiteral("one.png") &&
               slotNameOnServer(7) == QStringLiteral("two.jpg");
    })) << "slots 6, 7: "
        << slotNameOnServer(6).toStdString() << ", " << slotNameOnServer(7).toStdString();
}

// The names replace the default /0 and /1, so a failure reads as accepted or rejected.
INSTANTIATE_TEST_SUITE_P(, MediaPageStills, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "accepted" : "rejected"; });

} // namespace
} // namespace tessarine::test
