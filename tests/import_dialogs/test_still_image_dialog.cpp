// The still-image dialog over a still-image model or a list of existing slots, and a picture
// of the Import media dialog.
#include "dialog_driver.h"

#include "common/widgets/colors.h"

#include <QtGui/QColor>
#include <QtGui/QImage>

#include <cmath>

namespace tessarine {
namespace {

using StillRole = StillImageCandidateModel::StillImageRoles;

// Wraps body in a StillImageDialog and creates it from that source, so a test can set properties
// in QML. A model passed in is set only once the window exists, and null leaves contentModel to
// body. The window doesn't own the model: declare the model first so that it outlives the window.
// The result may be null, so callers assert it before use.
std::unique_ptr<QQuickWindow> stillImageDialog(QObject* model = nullptr,
                                               const QByteArray& body = {}) {
    auto window =
        test::createWindow("import QtQuick\nimport ZvCommon\nStillImageDialog {\n" + body + "}\n");
    if (window && model)
        window->setProperty("contentModel", QVariant::fromValue(model));
    return window;
}

// property() gives an invalid QVariant for a name the dialog lacks, which reads as 0 here and as
// false in infiniteOf().
double durationOf(QQuickWindow* window) { return window->property("durationSeconds").toDouble(); }
bool infiniteOf(QQuickWindow* window) { return window->property("hasInfiniteDuration").toBool(); }

// The steps build on each other: the duration goes from 4 to 2.5, stays there under the infinite
// choice, then becomes 6 and at last 10.
TEST(StillImageDialog, TakesTheFirstRowsDurationAndOnlyAcceptedEdits) {
    StillImageCandidateModel model;
    model.setImageResults(
        {test::stillResult({QStringLiteral("/media/a.png"), QStringLiteral("/media/b.png")}, 4.0)});
    auto window = stillImageDialog(&model);
    ASSERT_TRUE(window);
    test::DialogDriver ui(window.get());
    ASSERT_TRUE(ui.show());
    EXPECT_EQ(durationOf(window.get()), 4.0);
    EXPECT_FALSE(infiniteOf(window.get()));
    EXPECT_EQ(ui.textOf(ui.item(QStringLiteral("stillImageDurationInput"))), QStringLiteral("4"));
    EXPECT_TRUE(ui.item(QStringLiteral("manualDurationRadioButton"))->property("checked").toBool());
    EXPECT_EQ(ui.button(QStringLiteral("Change"))->objectName(), QStringLiteral("acceptButton"));

    // Zero, an empty text and 0.2 must each leave the 4.0 from the model, so a positive number can
    // be refused as well.
    for (const QString& refused : {QStringLiteral("0"), QString(), QStringLiteral("0.2")}) {
        ui.type(QStringLiteral("stillImageDurationInput"), refused);
        EXPECT_EQ(durationOf(window.get()), 4.0) << refused.toStdString();
    }
    ui.type(QStringLiteral("stillImageDurationInput"), QStringLiteral("2.5"));
    EXPECT_EQ(durationOf(window.get()), 2.5);
    // The infinite choice is a flag beside the duration: the typed 2.5 stays underneath it.
    ui.click(QStringLiteral("infiniteDurationRadioButton"));
    EXPECT_TRUE(infiniteOf(window.get()));
    EXPECT_EQ(durationOf(window.get()), 2.5);
    ui.click(QStringLiteral("manualDurationRadioButton"));
    EXPECT_FALSE(infiniteOf(window.get()));

    // A new model sets the dialog again; none at all gives 10 s.
    ASSERT_TRUE(model.setData(model.index(0, 0), 6.0, StillRole::DurationSecondsRole));
    // The model gets its own results back, so the 6.0 written to row 0 must be part of
    // imageResults() to arrive here. The dialog last held 2.5, which tells a fresh read from a
    // kept value.
    model.setImageResults(model.imageResults());
    EXPECT_EQ(durationOf(window.get()), 6.0);
    window->setProperty("contentModel", QVariant());
    EXPECT_EQ(durationOf(window.get()), 10.0);
    EXPECT_FALSE(infiniteOf(window.get()));
}

// Existing slots come as a list with the infinite flag; an infinite one checks that choice.
TEST(StillImageDialog, ListsOfSlotsSetTheInfiniteChoice) {
    // No model is passed, so the list in the body is the only source. Its rows differ in both
    // values, and the checks below expect those of the first: 10 and infinite, not 5 and finite.
    auto window = stillImageDialog(
        nullptr,
        "  title: 'Change image duration(s)'\n"
        "  contentModel: ListModel {\n"
        "    ListElement { name: 'slot 3'; durationSeconds: 10; hasInfiniteDuration: true }\n"
        "    ListElement { name: ''; durationSeconds: 5; hasInfiniteDuration: false }\n"
        "  }\n");
    ASSERT_TRUE(window);
    test::DialogDriver ui(window.get());
    ASSERT_TRUE(ui.show());
    EXPECT_TRUE(infiniteOf(window.get()));
    EXPECT_EQ(durationOf(window.get()), 10.0);
    EXPECT_TRUE(
        ui.item(QStringLiteral("infiniteDurationRadioButton"))->property("checked").toBool());
    EXPECT_FALSE(ui.item(QStringLiteral("stillImageDurationInput"))->isEnabled());
    // A row without a name shows a dash.
    QQuickItem* list = ui.item(QStringLiteral("stillImageList"));
    ASSERT_TRUE(list);
    // Items without a text property give an empty string, so they never match the dash.
    EXPECT_TRUE(test::findItem(list, [](QQuickItem* item) {
        return item->property("text").toString() == QStringLiteral("-");
    }));
    EXPECT_TRUE(test::findItem(list, [](QQuickItem* item) {
        return item->property("text").toString() == QStringLiteral("slot 3");
    }));
}

// Compares each channel by itself and ignores alpha. The tolerance is inclusive: with 3, a red of
// 100 matches 97 to 103.
bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// The region is cut to the image because pixel() needs valid coordinates. QRect's right() and
// bottom() are the last pixels inside, hence the <= in the loops; an empty region counts 0.
int countNear(const QImage& image, QRect region, QColor colour, int tolerance) {
    const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
    region = region.intersected(rgb.rect());
    int n = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
        for (int x = region.left(); x <= region.right(); ++x)
            if (near(QColor::fromRgba(rgb.pixel(x, y)), colour, tolerance))
                ++n;
    return n;
}

// Items are measured in logical units, a grabbed picture in device pixels. At a ratio of 1.5, an
// item at x 10 and 100 wide covers 150 pixels from x 15.
QRect regionOf(QQuickItem* item, qreal ratio) {
    const QRectF scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRect(qRound(scene.x() * ratio), qRound(scene.y() * ratio),
                 qRound(scene.width() * ratio), qRound(scene.height() * ratio));
}

// The dialog as the operator sees it: the tabs with the current one underlined, the page in
// its lighter frame.
TEST(ImportDialogPicture, ShowsTheTabsAndTheSequencePage) {
    // Both models are declared before the window, which is given bare pointers to them, so they
    // are destroyed after it.
    ImageSequenceCandidateModel sequences;
    StillImageCandidateModel stills;
    const QList<images::ImagesResult> results = {
        test::sequenceResult(QStringLiteral("shots_a"), 100),
        test::stillResult({QStringLiteral("/media/a.png")})};
    sequences.setImageResults(results);
    stills.setImageResults(results);
    auto window = test::createWindow(
        "import QtQuick\nimport ZvCommon\nImportMediaDialog {\n"
        "  otherMediasModel: ListModel { ListElement { name: 'clip.mov' } }\n}\n");
    ASSERT_TRUE(window);
    window->setProperty("sequenceModel", QVariant::fromValue<QObject*>(&sequences));
    window->setProperty("stillImagesModel", QVariant::fromValue<QObject*>(&stills));
    test::DialogDriver ui(window.get());
    ASSERT_TRUE(ui.show());

    QQuickItem* frame = ui.item(QStringLiteral("importPageFrame"));
    QQuickItem* tab = ui.item(QStringLiteral("imageSequencesTab"));
    ASSERT_TRUE(frame && tab);
    const qreal ratio = window->devicePixelRatio();
    const QColor frameColour = colors::ColorHelper().color(colors::Opaque_frame_2);
    const QColor blue = colors::ColorHelper().color(colors::Zv_blue);
    QImage picture;
    // Grabs again until over 10000 pixels have the frame's colour, as an early frame may be
    // unfinished. The grab that passes stays in picture, and every later count reads it.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        picture = window->grabWindow();
        return !picture.isNull() &&
               countNear(picture, regionOf(frame, ratio), frameColour, 3) > 10000;
    }));
    // The backend is part of the file name, so a software run and another one keep separate
    // pictures. Saving comes before the colour checks, so a failed check still leaves its picture.
    const bool software = QQuickWindow::sceneGraphBackend() == QLatin1String("software");
    const QDir dir(QStringLiteral(QML_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    picture.save(dir.filePath(software ? QStringLiteral("import-dialog-software.png")
                                       : QStringLiteral("import-dialog-opengl.png")));

    // Most of the page frame shows its colour; the current tab's underline is blue, the frame
    // has none of it.
    const QRect frameRegion = regionOf(frame, ratio);
    // A third leaves room for the page's content: a frame of 600 by 300 pixels needs more than
    // 60000 in its colour.
    EXPECT_GT(countNear(picture, frameRegion, frameColour, 3),
              frameRegion.width() * frameRegion.height() / 3);
    const QRect tabRegion = regionOf(tab, ratio);
    // Half the width in pixels is what a line one pixel high along half the tab would give: over
    // 60 for a tab 120 wide.
    EXPECT_GT(countNear(picture, tabRegion, blue, 10), tabRegion.width() / 2);
    EXPECT_EQ(countNear(picture, frameRegion, blue, 10), 0);
    // Text is drawn on the tab: light pixels beside the tab's own background.
    EXPECT_GT(countNear(picture, tabRegion, QColor(Qt::white), 60), 20);
}

} // namespace
} // namespace tessarine
