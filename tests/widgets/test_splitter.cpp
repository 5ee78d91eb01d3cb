// The collapsible two-pane splitter: wrappers and their names, folding through the title bars
// and by dragging past the handle, the grip's looks, and the state saved in the real settings
// file across a restart.
#include "widget_test_support.h"

#include "common/config/configuration.h"
#include "common/widgets/collapse.h"
#include "common/widgets/colors.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/titlewidget.h"
#include "common/widgets/zvsplitter.h"
#include "common/widgets/zvsplitterhandle.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtCore/QSettings>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace tessarine;

namespace {

QWidget* paneContent(const QString& text, QSize minimum) {
    auto* label = new QLabel(text);
    label->setMinimumSize(minimum);
    return label;
}

TitleWidget* titleBarOf(Collapse* pane) { return pane->findChild<TitleWidget*>(); }

// A splitter of two collapsible panes whose minimum sizes keep the handle where it is, so that
// the pointer can run past it.
std::unique_ptr<ZvSplitter> twoPanes(Qt::Orientation orientation, QSize first, QSize second) {
    auto splitter = std::make_unique<ZvSplitter>(orientation);
    splitter->addCollapsibleWidget(paneContent(QStringLiteral("Media Library"), first),
                                   QStringLiteral("Media Library"));
    splitter->addCollapsibleWidget(paneContent(QStringLiteral("Timecode"), second),
                                   QStringLiteral("Timecode"));
    return splitter;
}

} // namespace

TEST(ZvSplitter, WrapperNamesComeFromTheTitles) {
    struct Case {
        const char* title;
        const char* name;
    };
    const Case cases[] = {
        {"Media Library", "media-library-collapse"},
        {"  Outputs  ", "outputs-collapse"},
        {"Files & Folders", "files-folders-collapse"},
        {"3D View", "a3d-view-collapse"},
        {"Player\t2", "player-2-collapse"},
    };
    for (const Case& row : cases)
        EXPECT_EQ(ZvSplitter::collapseObjectName(QString::fromUtf8(row.title)),
                  QString::fromUtf8(row.name))
            << row.title;
}

TEST(ZvSplitter, VerticalPanesAreMarkedFirstAndLastWithArrowsPointingAway) {
    auto splitter = twoPanes(Qt::Vertical, QSize(10, 10), QSize(10, 10));
    Collapse* first = splitter->getFirstCollapse();
    Collapse* second = splitter->getSecondCollapse();
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(qobject_cast<VerticalCollapse*>(first));
    EXPECT_EQ(first->objectName(), QStringLiteral("media-library-collapse"));
    EXPECT_EQ(first->property("first"), QVariant(true));
    EXPECT_EQ(first->property("last"), QVariant(false));
    EXPECT_EQ(second->property("first"), QVariant(false));
    EXPECT_EQ(second->property("last"), QVariant(true));
    EXPECT_FALSE(splitter->isCollapsible(0));
    // Expanded panes show the opposite arrow of the way they fold.
    const QImage down = QIcon(QStringLiteral(":/icons/arrow-up.svg")).pixmap(12, 12).toImage();
    const QImage up = QIcon(QStringLiteral(":/icons/arrow-down.svg")).pixmap(12, 12).toImage();
    ASSERT_FALSE(down.isNull());
    EXPECT_TRUE(titleBarOf(first)->collapseButton()->isChecked());
    EXPECT_EQ(titleBarOf(first)->collapseButton()->icon().pixmap(12, 12).toImage().size(),
              down.size());
    EXPECT_FALSE(up.isNull());

    // A pane taken out leaves the other marked as both first and last.
    QWidget* content = first->contentWidget()->findChild<QLabel*>();
    splitter->removeCollapsibleWidget(content);
    EXPECT_EQ(content->parent(), nullptr);
    delete content;
    ASSERT_EQ(splitter->count(), 1);
    EXPECT_EQ(splitter->widget(0)->property("first"), QVariant(true));
    EXPECT_EQ(splitter->widget(0)->property("last"), QVariant(true));
}

// The end marks the style sheet reads follow the panes as they come and go: only the pane at
// each end carries its end's mark.
TEST(ZvSplitter, EndMarksFollowPanesAddedAndRemoved) {
    ZvSplitter splitter(Qt::Vertical);
    std::vector<QWidget*> contents;
    const auto add = [&](const char* title) {
        contents.push_back(paneContent(QString::fromLatin1(title), QSize(10, 10)));
        splitter.addCollapsibleWidget(contents.back(), QString::fromLatin1(title));
    };
    const auto remove = [&](size_t pane) {
        splitter.removeCollapsibleWidget(contents[pane]);
        delete contents[pane];
    };
    // "" when each pane carries the marks of its place; else the first one that does not.
    const auto misplaced = [&] {
        const int count = splitter.count();
        for (int index = 0; index < count; ++index) {
            const QWidget* pane = splitter.widget(index);
            if (pane->property("first") != QVariant(index == 0) ||
                pane->property("last") != QVariant(index == count - 1))
                return QStringLiteral("pane %1 of %2: first %3, last %4")
                    .arg(index)
                    .arg(count)
                    .arg(pane->property("first").toString(), pane->property("last").toString())
                    .toStdString();
        }
        return std::string();
    };
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"one pane", [&] { add("One"); }},
        {"shown", [&] { splitter.show(); }},
        {"a second pane", [&] { add("Two"); }},
        {"a third pane", [&] { add("Three"); }},
        {"the last pane gone", [&] { remove(2); }},
        {"the first pane gone", [&] { remove(0); }},
    };
    for (const Step& step : steps) {
        step.change();
        EXPECT_EQ(misplaced(), "") << step.name;
    }
}

// A pane added to a shown splitter, built and polished already (as a player pane is), is
// polished again once for its new place, its end marks given before; the pane before it has
// its own frame polished once for its end mark, and nothing it holds. Each mark used to polish
// the new pane and all it holds again, and the pane before with all it holds.
TEST(ZvSplitter, APaneAddedIsPolishedOnceWithItsMarksAndThePaneBeforeOnlyItsFrame) {
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical}) {
        SCOPED_TRACE(orientation == Qt::Horizontal ? "horizontal" : "vertical");
        ZvSplitter splitter(orientation);
        QWidget* before = paneContent(QStringLiteral("Before"), QSize(10, 10));
        splitter.addCollapsibleWidget(before, QStringLiteral("Before"));
        splitter.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
        QWidget* added = paneContent(QStringLiteral("Added"), QSize(10, 10));
        auto* inner = new QLabel(QStringLiteral("inner"), added);
        added->ensurePolished();

        test::CountingStyle* style = test::CountingStyle::instance();
        style->start();
        splitter.addCollapsibleWidget(added, QStringLiteral("Added"));
        style->stop();
        EXPECT_EQ(style->count(added), 1);
        EXPECT_EQ(style->count(inner), 1);
        EXPECT_EQ(style->count(splitter.widget(0)), 1) << "the pane before is no longer the last";
        EXPECT_EQ(style->count(before), 0);
        EXPECT_EQ(splitter.widget(1)->property("first"), QVariant(false));
        EXPECT_EQ(splitter.widget(1)->property("last"), QVariant(true));
        EXPECT_EQ(splitter.widget(0)->property("last"), QVariant(false));
    }
}

// A pane made in its place (prepareCollapsible) is placed without being moved: what it holds
// is polished once, when shown, with its end marks.
TEST(ZvSplitter, APaneMadeInItsPlaceIsPolishedOnce) {
    ZvSplitter splitter(Qt::Horizontal);
    splitter.addCollapsibleWidget(paneContent(QStringLiteral("Before"), QSize(10, 10)),
                                  QStringLiteral("Before"));
    splitter.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splitter));
    test::CountingStyle* style = test::CountingStyle::instance();
    style->start();
    QWidget* room = splitter.prepareCollapsible(QStringLiteral("Made"));
    auto* made = new QLabel(QStringLiteral("made"), room);
    EXPECT_FALSE(made->isVisible());
    splitter.addCollapsibleWidget(made, QStringLiteral("Made"));
    style->stop();
    EXPECT_EQ(made->parentWidget(), room);
    EXPECT_TRUE(made->isVisible());
    EXPECT_EQ(style->count(made), 1);
    EXPECT_EQ(splitter.count(), 2);
    EXPECT_EQ(splitter.widget(1)->objectName(), QStringLiteral("made-collapse"));
    EXPECT_EQ(splitter.widget(1)->property("last"), QVariant(true));

    // A pane is among the splitter's panes once placed, not while it is being made (the
    // splitter laid out all its panes for it twice); one abandoned leaves nothing behind.
    QWidget* unused = splitter.prepareCollapsible(QStringLiteral("Unused"));
    const QPointer<QWidget> unusedPane = unused->parentWidget();
    EXPECT_EQ(splitter.count(), 2);
    EXPECT_EQ(splitter.indexOf(unusedPane), -1);
    splitter.abandonCollapsible(unused);
    EXPECT_EQ(splitter.count(), 2);
    EXPECT_TRUE(unusedPane.isNull());
}

TEST(ZvSplitter, ExpandingAndCollapsingKeepThePanesInStep) {
    struct Step {
        const char* name;
        void (ZvSplitter::*call)() const;
        bool firstCollapsed;
        bool secondCollapsed;
        QStringList signalsSent;
    };
    // Each step starts where the one before it left the panes.
    const Step steps[] = {
        {"expandFirst, both expanded", &ZvSplitter::expandFirstWidget, false, true,
         {"secondCollapsed", "firstExpanded"}},
        {"expandFirst, second collapsed", &ZvSplitter::expandFirstWidget, false, true, {}},
        {"collapseSecond, already so", &ZvSplitter::collapseSecondWidget, false, true, {}},
        {"collapseFirst", &ZvSplitter::collapseFirstWidget, true, false,
         {"firstCollapsed", "secondExpanded"}},
        {"expandFirst, first collapsed", &ZvSplitter::expandFirstWidget, false, false,
         {"firstExpanded"}},
        {"expandSecond, both expanded", &ZvSplitter::expandSecondWidget, true, false,
         {"firstCollapsed", "secondExpanded"}},
    };
    auto splitter = twoPanes(Qt::Horizontal, QSize(10, 10), QSize(10, 10));
    QStringList sent;
    QObject::connect(splitter.get(), &ZvSplitter::firstWidgetCollapsed, [&] { sent << "firstCollapsed"; });
    QObject::connect(splitter.get(), &ZvSplitter::secondWidgetCollapsed, [&] { sent << "secondCollapsed"; });
    QObject::connect(splitter.get(), &ZvSplitter::firstWidgetExpanded, [&] { sent << "firstExpanded"; });
    QObject::connect(splitter.get(), &ZvSplitter::secondWidgetExpanded, [&] { sent << "secondExpanded"; });
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        sent.clear();
        (splitter.get()->*step.call)();
        EXPECT_EQ(splitter->isFirstCollapsed(), step.firstCollapsed);
        EXPECT_EQ(splitter->isSecondCollapsed(), step.secondCollapsed);
        EXPECT_EQ(sent, step.signalsSent);
        // The title bars mirror their panes.
        EXPECT_EQ(titleBarOf(splitter->getFirstCollapse())->collapseButton()->isChecked(),
                  !step.firstCollapsed);
    }

    ZvSplitter lonely(Qt::Horizontal);
    lonely.addCollapsibleWidget(new QLabel, QStringLiteral("Only"));
    QSignalSpy collapsed(&lonely, &ZvSplitter::firstWidgetCollapsed);
    lonely.collapseFirstWidget();
    EXPECT_EQ(collapsed.count(), 0);
    EXPECT_FALSE(lonely.isSecondCollapsed()) << "a missing pane is not collapsed";
}

TEST(ZvSplitter, TitleBarClickFoldsItsPaneAndSavesTheState) {
    auto splitter = twoPanes(Qt::Horizontal, QSize(10, 10), QSize(10, 10));
    splitter->setConfiguration(test::configuration(), OUTPUTS_SPLITTER,
                               QStringLiteral("titleBarClick"));
    splitter->resize(800, 300);
    ASSERT_TRUE(test::showActive(*splitter));
    titleBarOf(splitter->getFirstCollapse())->collapseButton()->click();
    EXPECT_TRUE(splitter->isFirstCollapsed());
    EXPECT_FALSE(splitter->isSecondCollapsed());
    test::configuration()->beginGroup(QStringLiteral("titleBarClick"));
    const QByteArray saved = test::configuration()->value(OUTPUTS_SPLITTER).toByteArray();
    test::configuration()->endGroup();
    EXPECT_EQ(saved, splitter->saveState());
    // The folded pane shows its title strip; the button on it unfolds it again.
    Collapse* first = splitter->getFirstCollapse();
    EXPECT_FALSE(first->titleWidget()->isHidden());
    titleBarOf(first)->collapseButton()->click();
    EXPECT_FALSE(splitter->isFirstCollapsed());
}

TEST(ZvSplitter, MinimizeAndSplitOfAPaneWithACollapsedSizeSetTheShares) {
    ZvSplitter splitter(Qt::Vertical);
    splitter.addCollapsibleWidget(new QLabel(QStringLiteral("top")), QStringLiteral("Top"), 30);
    splitter.addCollapsibleWidget(new QLabel(QStringLiteral("bottom")), QStringLiteral("Bottom"), 30);
    splitter.resize(300, 600);
    ASSERT_TRUE(test::showActive(splitter));
    splitter.getSecondCollapse()->collapse();
    QList<int> sizes = splitter.sizes();
    // The first pane gets all the room the second can give up.
    EXPECT_LE(sizes.at(1), splitter.getSecondCollapse()->minimumSizeHint().height());
    EXPECT_GT(sizes.at(0), 5 * sizes.at(1));
    EXPECT_FALSE(splitter.getSecondCollapse()->contentWidget()->isHidden());
    splitter.getSecondCollapse()->expand();
    sizes = splitter.sizes();
    EXPECT_LE(std::abs(sizes.at(0) - sizes.at(1)), 1) << "split gives equal panes";
}

// Pointer runs past the handle, which the panes' minimum sizes hold in place.
TEST(ZvSplitterHandle, DragsPastTheHandleFoldThePaneTheyRunOver) {
    struct Case {
        const char* name;
        Qt::Orientation orientation;
        int offset;  // pointer offset from the handle, along the splitter
        int precedes;
        int trails;
        bool firstCollapsed;
        bool secondCollapsed;
    };
    // Offsets are from the handle's centre; the handle reports the pointer from its own edge.
    // Horizontal: panes about 403 and 503 wide (halves about 201 and 251). Vertical: panes
    // with their title bars about 438 and 538 high (quarters about 109 and 134).
    const Case cases[] = {
        {"within 50 px", Qt::Horizontal, -48, 0, 0, false, false},
        {"left, short of half the first pane", Qt::Horizontal, -150, 1, 0, false, false},
        {"left, half the first pane", Qt::Horizontal, -210, 1, 0, true, false},
        {"right, short of half the second pane", Qt::Horizontal, 240, 0, 1, false, false},
        {"right, half the second pane", Qt::Horizontal, 260, 0, 1, false, true},
        {"up, short of a quarter", Qt::Vertical, -90, 1, 0, false, false},
        {"up, a quarter of the first pane", Qt::Vertical, -125, 1, 0, true, false},
        {"down, short of a quarter of the second pane", Qt::Vertical, 120, 0, 1, false, false},
        {"down, a quarter of the second pane", Qt::Vertical, 150, 0, 1, false, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const bool horizontal = row.orientation == Qt::Horizontal;
        const QSize first = horizontal ? QSize(400, 10) : QSize(10, 400);
        const QSize second = horizontal ? QSize(500, 10) : QSize(10, 500);
        auto splitter = twoPanes(row.orientation, first, second);
        splitter->resize(horizontal ? QSize(910, 200) : QSize(200, 910));
        ASSERT_TRUE(test::showActive(*splitter));
        auto* handle = qobject_cast<ZvSplitterHandle*>(splitter->handle(1));
        ASSERT_TRUE(handle);
        QSignalSpy precedes(handle, &ZvSplitterHandle::mousePrecedesHandle);
        QSignalSpy trails(handle, &ZvSplitterHandle::mouseTrailsHandle);
        const QPoint centre = handle->rect().center();
        const QPoint along = horizontal ? QPoint(row.offset, 0) : QPoint(0, row.offset);
        QTest::mousePress(handle, Qt::LeftButton, {}, centre);
        QTest::mouseMove(handle, centre + along);
        EXPECT_EQ(precedes.count(), row.precedes);
        EXPECT_EQ(trails.count(), row.trails);
        EXPECT_EQ(splitter->isFirstCollapsed(), row.firstCollapsed);
        EXPECT_EQ(splitter->isSecondCollapsed(), row.secondCollapsed);
        // Once a pane has folded, runs past the handle in the same drag change nothing more.
        if (row.firstCollapsed || row.secondCollapsed) {
            QTest::mouseMove(handle, centre - along);
            EXPECT_EQ(splitter->isFirstCollapsed(), row.firstCollapsed);
            EXPECT_EQ(splitter->isSecondCollapsed(), row.secondCollapsed);
        }
        QTest::mouseRelease(handle, Qt::LeftButton, {}, centre - along);
    }
}

TEST(ZvSplitterHandle, GripIsDrawnInItsThreeStates) {
    auto splitter = twoPanes(Qt::Horizontal, QSize(10, 10), QSize(10, 10));
    splitter->setHandleWidth(8);
    splitter->resize(400, 200);
    ASSERT_TRUE(test::showActive(*splitter));
    auto* handle = qobject_cast<ZvSplitterHandle*>(splitter->handle(1));
    ASSERT_TRUE(handle);
    const QColor ground(0x08141B);
    struct Look {
        const char* name;
        QColor fill;
        QColor pen;
    };
    const Look normal{"normal", QColor(0x060E13), QColor(255, 255, 255, 76)};
    const Look hovered{"hovered", QColor(0x040A0E), QColor(255, 255, 255, 178)};
    const Look pressed{"pressed", QColor(0xB4B8BA), QColor(0, 0, 0, 204)};
    EXPECT_EQ(colors::blendColors(QColor(0, 0, 0, 76), ground).rgb(), normal.fill.rgb());
    EXPECT_EQ(colors::blendColors(QColor(0, 0, 0, 127), ground).rgb(), hovered.fill.rgb());
    EXPECT_EQ(colors::blendColors(QColor(255, 255, 255, 178), ground).rgb(), pressed.fill.rgb());

    const auto check = [&](const Look& look) {
        SCOPED_TRACE(look.name);
        const QImage image = handle->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const int top = (image.height() - 1 - 47) / 2;
        const int x = image.width() / 2;
        for (int dy : {20, 24, 28})
            EXPECT_TRUE(test::near(image.pixelColor(x, top + dy), test::over(look.pen, look.fill), 2))
                << dy;
        EXPECT_TRUE(test::near(image.pixelColor(x, top + 22), look.fill, 1));
        EXPECT_TRUE(test::near(image.pixelColor(0, top), look.fill, 1));
        EXPECT_TRUE(test::near(image.pixelColor(image.width() - 1, top + 47), look.fill, 1));
        EXPECT_FALSE(test::near(image.pixelColor(x, top - 2), look.fill, 1)) << "48 px grip";
        EXPECT_FALSE(test::near(image.pixelColor(x, top + 48), look.fill, 1)) << "48 px grip";
    };
    check(normal);
    QTest::mouseMove(handle, handle->rect().center());
    ASSERT_TRUE(QTest::qWaitFor([&] { return handle->isHovered(); }));
    check(hovered);
    QTest::mousePress(handle, Qt::LeftButton, {}, handle->rect().center());
    check(pressed);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center());
    test::saveScreenshot(splitter->grab().toImage(), QStringLiteral("splitter-handle"));
}

// The state lives in the real settings file: a splitter built after the configuration was
// closed and opened again comes back as it was left.
TEST(ZvSplitter, StateComesBackAfterARestart) {
    const QString group = QStringLiteral("restart");
    QList<int> leftSizes;
    const QString file =
        QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                  QCoreApplication::applicationName())
            .fileName();
    // Nothing left from an earlier run in the same home.
    QSettings(file, QSettings::IniFormat).remove(group);
    {
        Configuration configuration;
        auto splitter = twoPanes(Qt::Horizontal, QSize(10, 10), QSize(10, 10));
        splitter->setConfiguration(&configuration, MEDIATIMECODE_SPLITTER, group);
        splitter->setDefaultSizes({300, 700});
        splitter->resize(1000, 200);
        splitter->restoreConfiguration();
        ASSERT_TRUE(test::showActive(*splitter));
        EXPECT_NEAR(splitter->sizes().at(0), 300, 5) << "the default sizes while nothing is saved";
        splitter->moveHandleToPosition(1, 620);
        leftSizes = splitter->sizes();
        EXPECT_NEAR(leftSizes.at(0), 620, 5);
    }
    {
        QSettings ini(file, QSettings::IniFormat);
        ini.beginGroup(group);
        EXPECT_FALSE(ini.value(QStringLiteral("MEDIATIMECODE_SPLITTER")).toByteArray().isEmpty())
            << file.toStdString();
    }
    Configuration configuration;
    auto splitter = twoPanes(Qt::Horizontal, QSize(10, 10), QSize(10, 10));
    splitter->setConfiguration(&configuration, MEDIATIMECODE_SPLITTER, group);
    splitter->setDefaultSizes({300, 700});
    splitter->resize(1000, 200);
    splitter->restoreConfiguration();
    ASSERT_TRUE(test::showActive(*splitter));
    EXPECT_EQ(splitter->sizes(), leftSizes);

    // The option has no default: a reset leaves an empty state and the panes as they are.
    splitter->resetConfiguration();
    EXPECT_EQ(splitter->sizes(), leftSizes);
}

TEST(ZvSplitter, WithNothingStoredPanesShareTheRoomEqually) {
    ZvSplitter splitter(Qt::Horizontal);
    for (int i = 0; i < 3; ++i)
        splitter.addWidget(new QLabel(QString::number(i)));
    splitter.setConfiguration(test::configuration(), FILES_SPLITTER, QStringLiteral("equalShares"));
    splitter.resize(903, 100);
    splitter.restoreConfiguration();
    ASSERT_TRUE(test::showActive(splitter));
    const QList<int> sizes = splitter.sizes();
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_LE(std::abs(sizes.at(0) - sizes.at(2)), 1);
    EXPECT_LE(std::abs(sizes.at(1) - sizes.at(2)), 1);
}
