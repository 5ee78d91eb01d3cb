// Navigation bars, the segmented choice and the status indicator: tab marks and selection
// signals, the main bar's logo that gives way when the bar is narrow, the segments' first,
// middle and last looks (checked on screenshots at the four text sizes), values, heights per
// text size, and the indicator that keeps its presses.
#include "widget_test_support.h"

#include "common/widgets/iconbutton.h"
#include "common/widgets/mainnavigationbar.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/statusindicator.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvframe.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {
namespace {

using test::kGround;
using test::TextSizeScope;
// The accent expected on selected tabs and checked segments, compared both with palettes and with
// pixels of the screenshots.
const QColor kAccent(0x2185D0);

PushButton* tabButton(const QString& caption) {
    // Made without a parent: the bar it is added to has to adopt it, which mapTo(&bar, ...) below
    // relies on.
    return new PushButton(QString(), caption, nullptr);
}

// Returns the variant and not a string, so a property that was never set or was removed, an
// invalid variant, can be told from an empty one.
QVariant positionOf(const QWidget* button) { return button->property("position"); }

// ---- Main navigation bar
// --------------------------------------------------------------------------

TEST(MainNavigationBar, MarksTheSelectedTabAndReportsEverySelection) {
    MainNavigationBar bar;
    PushButton* tabs[] = {tabButton(QStringLiteral("OUTPUTS")), tabButton(QStringLiteral("FILES")),
                          tabButton(QStringLiteral("MEDIA"))};
    for (int id = 0; id < 3; ++id)
        bar.addTab(id, tabs[id]);
    // Connected after the tabs are added, so nothing that adding might report enters the counts.
    QSignalSpy selected(&bar, &MainNavigationBar::tabSelected);
    bar.setActiveTab(2);
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toInt(), 2);
    EXPECT_EQ(bar.activeTab(), 2);
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(tabs[id]->property("class").toString(), QStringLiteral("NavButton"));
        // An unset property would be an invalid variant and differ from QVariant(false), so the
        // tabs not chosen must carry an explicit false for the style sheet to match.
        EXPECT_EQ(tabs[id]->property("selected"), QVariant(id == 2));
    }
    ASSERT_TRUE(test::showActive(bar));
    // Two clicks on the same tab: the first changes the selection and the second does not. With
    // the call above that makes 1 + 2 = 3 signals.
    QTest::mouseClick(tabs[0], Qt::LeftButton);
    QTest::mouseClick(tabs[0], Qt::LeftButton);
    ASSERT_EQ(selected.count(), 3) << "the active tab clicked again is reported again";
    EXPECT_EQ(selected.at(2).at(0).toInt(), 0);
    EXPECT_EQ(tabs[0]->property("selected"), QVariant(true));
    EXPECT_EQ(tabs[2]->property("selected"), QVariant(false));
    // The style sheet fills the selected tab with the accent at once.
    EXPECT_EQ(tabs[0]->palette().color(QPalette::Button), kAccent);

    // An unknown id takes the mark from the old tab and gives it to none, so the bar can stand
    // without a selection.
    bar.setActiveTab(9);
    for (PushButton* tab : tabs)
        EXPECT_EQ(tab->property("selected"), QVariant(false)) << "no tab has that id";
    // The argument is a tab id, unlike the bool of QWidget::setDisabled: here 1 means the second
    // tab and not "true".
    bar.setDisabled(1);
    EXPECT_FALSE(tabs[1]->isEnabled());
    bar.setEnabled(1);
    EXPECT_TRUE(tabs[1]->isEnabled());
}

TEST(MainNavigationBar, PlacesMenuTabsLogoAndButtons) {
    MainNavigationBar bar;
    auto* first = tabButton(QStringLiteral("OUTPUTS"));
    auto* second = tabButton(QStringLiteral("FILES"));
    bar.addTab(0, first);
    bar.addTab(1, second);
    auto* menu = tabButton(QStringLiteral("="));
    // Added after the tabs on purpose: the menu must still end up at the far left, so the order of
    // calls does not decide its place.
    bar.addMainMenu(menu);
    auto* extra = tabButton(QStringLiteral("?"));
    bar.addButton(extra);
    bar.resize(1000, 60);
    ASSERT_TRUE(test::showActive(bar));
    // The logo is a button in type only. It is kept disabled, so it takes no clicks.
    IconButton* logo = bar.logo();
    EXPECT_EQ(logo->objectName(), QStringLiteral("mainNavigationBar-logo"));
    EXPECT_FALSE(logo->isEnabled());
    EXPECT_TRUE(logo->isVisible());
    // The logo's picture keeps its size while the text around it grows.
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(logo->iconSize(), QSize(166, 24));
    }
    // The widgets may sit in different containers inside the bar, so their own x values cannot be
    // compared; mapTo brings them to the bar's coordinates.
    const auto left = [&](QWidget* w) {
        return w->mapTo(&bar, QPoint(0, 0)).x();
    };
    EXPECT_LT(left(menu), left(first));
    EXPECT_LT(left(first), left(second));
    EXPECT_LT(left(second), left(logo));
    EXPECT_LT(left(logo), left(extra));
    // Exact equality means that no margin is left at the right edge.
    EXPECT_EQ(left(extra) + extra->width(), bar.width()) << "extra buttons end at the right edge";
}

// A bar 1000 pixels wide whose tab and extra button widths leave `gap` pixels on each side of
// the logo, laid out from a wider bar so that the logo is judged at 1000.
struct LogoBar {
    // The bar adopts both buttons when they are added, so its destructor ends them and the raw
    // pointers stay valid as long as this struct does.
    MainNavigationBar bar;
    PushButton* tab = tabButton(QStringLiteral("TAB"));
    PushButton* button = tabButton(QStringLiteral("B"));

    LogoBar() {
        bar.addTab(0, tab);
        bar.addButton(button);
        bar.resize(1200, 60);
        bar.show();
        setWidths(100);
    }

    void setWidths(int width) {
        // Both sides get the same width, so the room left and right of the logo shrinks evenly.
        tab->setFixedSize(width, 30);
        button->setFixedSize(width, 30);
    }

    void layOutAt(int width) {
        // One pixel too wide first. If the bar already had the wanted size, the last resize would
        // send no event and the logo would not be judged with the new button widths.
        bar.resize(width + 1, 60);
        // setFixedSize only posts a layout request. It is delivered here, so the widths are in
        // force before the final resize; a null receiver means the requests of all widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        bar.resize(width, 60);
    }

    // QRect's right edge is its last pixel, so the gap is the free pixels plus one: a tab ending
    // at 99 and a logo starting at 117 give 18. The right gap is counted in the same way.
    int leftGap() const { return bar.logo()->x() - tab->mapTo(&bar, tab->rect().topRight()).x(); }
    int rightGap() const {
        return button->mapTo(&bar, QPoint(0, 0)).x() - bar.logo()->geometry().right();
    }
};

TEST(MainNavigationBar, LogoGivesWayWhenBothSidesAreNarrow) {
    // The free room on each side shrinks one for one as tab and button widen.
    int roomAt100 = 0;
    {
        LogoBar probe;
        probe.layOutAt(1000);
        ASSERT_TRUE(probe.bar.logo()->isVisible());
        // The smaller side is taken, because the rounding of the layout can leave the two a pixel
        // apart.
        roomAt100 = std::min(probe.leftGap(), probe.rightGap());
    }
    {
        LogoBar roomy;
        // Each pixel of extra width takes one from the gap. With a room of 300 the widths become
        // 383, 283 more than at first, and 300 - 283 = 17 is left.
        roomy.setWidths(100 + roomAt100 - 17);
        roomy.layOutAt(1000);
        EXPECT_GE(roomy.leftGap(), 17);
        EXPECT_GE(roomy.rightGap(), 17);
        // An upper bound as well, so the logo is shown to survive with hardly more than 17 px and
        // not with plenty of room.
        EXPECT_LE(std::max(roomy.leftGap(), roomy.rightGap()), 18);
        EXPECT_TRUE(roomy.bar.logo()->isVisible());
    }
    LogoBar tight;
    // The same sum with 10 leaves about 10 px on each side. The logo is hidden here and shown at
    // 17, so the limit lies between the two.
    tight.setWidths(100 + roomAt100 - 10);
    tight.layOutAt(1000);
    EXPECT_FALSE(tight.bar.logo()->isVisible());
    // Room again: the logo comes back.
    tight.bar.resize(1400, 60);
    // Hiding must not be final: a resize alone, with no new tabs or widths, has to judge the room
    // again.
    EXPECT_TRUE(tight.bar.logo()->isVisible());
    EXPECT_GT(tight.leftGap(), 16);
}

// ---- Navigation bar ----------------------------------------------------------------------------

TEST(NavigationBar, MarksTheOuterTabsAndTheActiveOne) {
    NavigationBar bar;
    NavButton* tabs[] = {new NavButton(QString(), QStringLiteral("GENERAL"), nullptr),
                         new NavButton(QString(), QStringLiteral("NETWORK"), nullptr),
                         new NavButton(QString(), QStringLiteral("DISPLAY"), nullptr)};
    bar.addTab(0, tabs[0]);
    // With one tab both marks would apply, and as the property holds one value, "last" wins.
    // Adding a second tab must turn this into "first", so the marks are renewed with each tab.
    EXPECT_EQ(positionOf(tabs[0]).toString(), QStringLiteral("last"))
        << "a single tab ends as the last";
    bar.addTab(1, tabs[1]);
    EXPECT_EQ(positionOf(tabs[0]).toString(), QStringLiteral("first"));
    EXPECT_EQ(positionOf(tabs[1]).toString(), QStringLiteral("last"));
    bar.addTab(2, tabs[2]);
    EXPECT_EQ(positionOf(tabs[0]).toString(), QStringLiteral("first"));
    EXPECT_FALSE(positionOf(tabs[1]).isValid()) << "the tab between loses its mark";
    EXPECT_EQ(positionOf(tabs[2]).toString(), QStringLiteral("last"));
    // No tab has been chosen yet: the first one added is selected by itself.
    EXPECT_TRUE(tabs[0]->isSelected());
    EXPECT_FALSE(tabs[1]->isSelected());

    QSignalSpy selected(&bar, &NavigationBar::tabSelected);
    // Set through the property system, which answers false for a name the class does not declare
    // as a property; the ASSERT catches that.
    ASSERT_TRUE(bar.setProperty("activeTab", 1));
    EXPECT_EQ(bar.activeTab(), 1);
    EXPECT_TRUE(tabs[1]->isSelected());
    EXPECT_FALSE(tabs[0]->isSelected());
    ASSERT_TRUE(test::showActive(bar));
    QTest::mouseClick(tabs[1], Qt::LeftButton);
    QTest::mouseClick(tabs[2], Qt::LeftButton);
    // One signal from the property and one from each click, 1 + 2 = 3, although the first click
    // changed nothing.
    ASSERT_EQ(selected.count(), 3);
    EXPECT_EQ(selected.at(1).at(0).toInt(), 1) << "clicking the active tab is reported again";
    EXPECT_EQ(selected.at(2).at(0).toInt(), 2);
    EXPECT_TRUE(tabs[2]->isSelected());
    bar.setDisabled(0);
    EXPECT_FALSE(tabs[0]->isEnabled());
    bar.setEnabled(0);
    EXPECT_TRUE(tabs[0]->isEnabled());
}

// The bar's own rules reach its tabs: the selected one is lightened and the outer ones round
// their outer corners.
TEST(NavigationBar, StyleSheetLightensTheSelectedTabAndRoundsTheOuterOnes) {
    QDialog window;
    auto* column = new QVBoxLayout(&window);
    auto* bar = new NavigationBar;
    NavButton* tabs[] = {new NavButton(QString(), QStringLiteral("GENERAL"), nullptr),
                         new NavButton(QString(), QStringLiteral("NETWORK"), nullptr)};
    for (int id = 0; id < 2; ++id) {
        tabs[id]->setFixedSizes(QSize(120, 36));
        bar->addTab(id, tabs[id]);
    }
    // The two tabs take 2 * 120 = 240 of the window's 400 px, and the spacer takes up what is left
    // beside them.
    bar->addSpacer();
    column->addWidget(bar);
    window.resize(400, 80);
    ASSERT_TRUE(test::showActive(window));
    // The layers are blended in the order they are painted: the bar's black at alpha 76 over the
    // ground, then the tab's white at alpha 10 over that. The other order would give a different
    // colour.
    const QColor barFace = test::over(QColor(0, 0, 0, 76), kGround);
    const QColor selectedFace = test::over(QColor(255, 255, 255, 10), barFace);

    for (int active : {0, 1}) {
        SCOPED_TRACE(active);
        bar->setActiveTab(active);
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Mapped to the window, because the picture is a grab of the window and its pixels count
        // from there.
        const QRect on(tabs[active]->mapTo(&window, QPoint(0, 0)), tabs[active]->size());
        const QRect off(tabs[1 - active]->mapTo(&window, QPoint(0, 0)), tabs[1 - active]->size());
        // White at alpha 10 lifts a channel by 10 levels at most, so the tolerance has to stay
        // well below that or both faces would pass for each other. The point lies near the top
        // edge, clear of the caption.
        EXPECT_TRUE(test::near(image.pixelColor(on.left() + 4, on.top() + 2), selectedFace, 3));
        EXPECT_TRUE(test::near(image.pixelColor(off.left() + 4, off.top() + 2), barFace, 3));
        // The first tab's left corners and the last tab's right corners are rounded: the
        // selected face does not reach the corner pixel.
        const int cornerX = active == 0 ? on.left() + 1 : on.right() - 1;
        // The corner on the side where the tabs join must stay square, so the selected face shows
        // right up to it. For tab 0 that is the right one, for tab 1 the left.
        const int innerX = active == 0 ? on.right() - 1 : on.left() + 1;
        EXPECT_FALSE(test::near(image.pixelColor(cornerX, on.top() + 1), selectedFace, 2));
        EXPECT_TRUE(test::near(image.pixelColor(innerX, on.top() + 1), selectedFace, 3));
    }
}

// ---- Switch select
// -------------------------------------------------------------------------------

TEST(SwitchSelect, MarksFirstMiddleAndLastSegments) {
    // A single segment counts as "first", while a single tab of the navigation bar counts as
    // "last".
    const struct {
        int items;
        std::vector<const char*> positions;
    } rows[] = {{1, {"first"}},
                {2, {"first", "last"}},
                {3, {"first", "middle", "last"}},
                {4, {"first", "middle", "middle", "last"}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.items);
        SwitchSelect select;
        for (int i = 0; i < row.items; ++i)
            select.addItem(QString::number(i), i);
        const QList<PushButton*> buttons = select.buttons();
        ASSERT_EQ(buttons.size(), row.items);
        for (int i = 0; i < row.items; ++i)
            EXPECT_EQ(positionOf(buttons[i]).toString(), QString::fromLatin1(row.positions[i]));
        // The first segment added is checked without any setValue, so a choice with at least one
        // item has a value from the start.
        EXPECT_TRUE(buttons[0]->isChecked());
        EXPECT_EQ(select.value(), QVariant(0));
    }
    // Without segments the value is an invalid variant, which cannot be mistaken for a real value
    // such as 0.
    EXPECT_FALSE(SwitchSelect().value().isValid());
}

TEST(SwitchSelect, ReportsClicksAndValues) {
    SwitchSelect select;
    select.addItem(QStringLiteral("FADE"), QStringLiteral("fade"),
                   QStringLiteral("Fade through black"));
    select.addItem(QStringLiteral("CUT"), QStringLiteral("cut"));
    select.addItem(QStringLiteral("MIX"), QStringLiteral("mix"));
    // The value "mix" is given twice on purpose, to settle below which segment setValue picks.
    select.addItem(QStringLiteral("MIX 2"), QStringLiteral("mix"));
    EXPECT_EQ(select.buttons()[0]->toolTip(), QStringLiteral("Fade through black"));
    EXPECT_TRUE(select.buttons()[1]->toolTip().isEmpty());
    ASSERT_TRUE(test::showActive(select));
    // Both signals write into one list, so it shows their order as well as their number: a click
    // must report "clicked" before the new value.
    QStringList order;
    QObject::connect(&select, &SwitchSelect::clicked, &select,
                     [&] { order << QStringLiteral("clicked"); });
    QObject::connect(&select, &SwitchSelect::valueChanged, &select,
                     [&](const QVariant& value) { order << value.toString(); });
    QTest::mouseClick(select.buttons()[1], Qt::LeftButton);
    EXPECT_EQ(order, (QStringList{QStringLiteral("clicked"), QStringLiteral("cut")}));
    EXPECT_EQ(select.value(), QVariant(QStringLiteral("cut")));
    // This segment is already checked, so neither signal may come; the list keeps its two entries.
    QTest::mouseClick(select.buttons()[1], Qt::LeftButton);
    EXPECT_EQ(order.size(), 2) << "the current segment again says nothing";

    order.clear();
    select.setValue(QStringLiteral("cut"));
    EXPECT_EQ(order, QStringList{QStringLiteral("cut")}) << "setValue reports, also unchanged";
    // No segment holds "wipe": the call must neither report nor clear the choice, so the list
    // stays at one entry and the value at "cut".
    select.setValue(QStringLiteral("wipe"));
    EXPECT_EQ(order.size(), 1);
    EXPECT_EQ(select.value(), QVariant(QStringLiteral("cut")));
    select.setValue(QStringLiteral("mix"));
    EXPECT_TRUE(select.buttons()[2]->isChecked()) << "the first segment holding the value";
    EXPECT_FALSE(select.buttons()[1]->isChecked());
    EXPECT_FALSE(select.buttons()[3]->isChecked());

    // Segments are switched by their value and not by their position.
    select.disableButton(QStringLiteral("fade"));
    EXPECT_FALSE(select.buttons()[0]->isEnabled());
    select.enableButton(QStringLiteral("fade"), true);
    EXPECT_TRUE(select.buttons()[0]->isEnabled());
    // An unknown value must reach no segment. "fade" was enabled again just before, so here the
    // whole row has to be enabled.
    select.disableButton(QStringLiteral("wipe"));
    for (PushButton* button : select.buttons())
        EXPECT_TRUE(button->isEnabled());
}

TEST(SwitchSelect, HeightFollowsTheTextSizeWhenHeightsAreGiven) {
    SwitchSelect select;
    select.addItem(QStringLiteral("A"), 1);
    EXPECT_EQ(select.maximumHeight(), QWIDGETSIZE_MAX) << "not fixed without heights";
    select.setFixedHeights(QMap<FontSize, int>{{Small, 20}, {Medium, 24}, {Large, 36}, {Huge, 48}});
    // The heights apply as soon as they are given: 24 is the entry for Medium, the size in force.
    EXPECT_EQ(select.height(), 24);
    const int heights[] = {20, 24, 36, 48};
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(select.property("fontsize").toString(), fontSizeName(size));
        // Minimum and maximum must both move. If only one did, the other would keep the old height
        // as a limit.
        EXPECT_EQ(select.minimumHeight(), heights[size]);
        EXPECT_EQ(select.maximumHeight(), heights[size]);
    }
}

// ---- Looks at the four text sizes
// ------------------------------------------------------------------

TEST(NavigationLooks, SegmentsTabsAndMainBarAtEveryTextSize) {
    QDialog window;
    auto* column = new QVBoxLayout(&window);
    auto* main = new MainNavigationBar;
    PushButton* mainTabs[] = {
        tabButton(QStringLiteral("OUTPUTS")), tabButton(QStringLiteral("FILES")),
        tabButton(QStringLiteral("MEDIA")), tabButton(QStringLiteral("PLAYER"))};
    for (int id = 0; id < 4; ++id)
        main->addTab(id, mainTabs[id]);
    main->setActiveTab(2);
    column->addWidget(main);
    auto* bar = new NavigationBar;
    NavButton* navTabs[] = {new NavButton(QString(), QStringLiteral("GENERAL"), nullptr),
                            new NavButton(QString(), QStringLiteral("NETWORK"), nullptr),
                            new NavButton(QString(), QStringLiteral("DISPLAY"), nullptr)};
    for (int id = 0; id < 3; ++id) {
        navTabs[id]->setFixedSizes(QMap<FontSize, QSize>{
            {Small, {90, 27}}, {Medium, {120, 36}}, {Large, {180, 54}}, {Huge, {240, 72}}});
        bar->addTab(id, navTabs[id]);
    }
    bar->addSpacer();
    bar->setActiveTab(1);
    column->addWidget(bar);
    auto* select = new SwitchSelect;
    // The values equal the positions, so setValue(i) in the loop below checks segment i.
    select->addItem(QStringLiteral("FIT"), 0);
    select->addItem(QStringLiteral("FILL"), 1);
    select->addItem(QStringLiteral("NATIVE"), 2);
    select->setValue(1);
    select->setFixedHeights(
        QMap<FontSize, int>{{Small, 20}, {Medium, 24}, {Large, 36}, {Huge, 48}});
    auto* selectRow = new QHBoxLayout;
    selectRow->addWidget(select);
    selectRow->addStretch();
    column->addLayout(selectRow);
    column->addStretch();
    window.resize(1100, 260);
    ASSERT_TRUE(test::showActive(window));
    const QColor segment = test::over(QColor(0, 0, 0, 76), kGround);

    for (FontSize size : {Small, Medium, Large, Huge}) {
        SCOPED_TRACE(fontSizeName(size).toStdString());
        TextSizeScope scope(size);
        // The new text size changes fixed sizes and so posts layout requests. Without delivering
        // them the grab would show the old geometry.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        test::saveScreenshot(image, QStringLiteral("navigation-") + fontSizeName(size));
        const QList<PushButton*> segments = select->buttons();
        // Samples 4 px in and 1 px down, above the caption, so the colour read is the tab's face
        // and not a letter.
        const auto inside = [&](QWidget* w) {
            const QRect r(w->mapTo(&window, QPoint(0, 0)), w->size());
            return image.pixelColor(r.left() + 4, r.top() + 1);
        };
        // Each segment in turn checked, in the accent: outer corners rounded (the ground shows
        // one pixel in from the corner), joined corners square (the accent shows there).
        QImage strip(select->width(), select->height() * 3, QImage::Format_ARGB32);
        QPainter stripPainter(&strip);
        // One entry per segment: the row is rounded only at its two ends, so the middle segment
        // has four square corners.
        const bool roundedLeft[] = {true, false, false};
        const bool roundedRight[] = {false, false, true};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            select->setValue(i);
            const QImage states = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
            const QRect r(segments[i]->mapTo(&window, QPoint(0, 0)), segments[i]->size());
            // The point lies one pixel in from the chosen corner. QRect's right and bottom are the
            // last pixels inside, hence the minus one.
            const auto at = [&](bool right, bool bottom) {
                return states.pixelColor(right ? r.right() - 1 : r.left() + 1,
                                         bottom ? r.bottom() - 1 : r.top() + 1);
            };
            for (bool bottom : {false, true}) {
                // The two booleans must agree: the accent has to show at a square corner and must
                // be missing at a rounded one, so one line tests both cases.
                EXPECT_EQ(test::near(at(false, bottom), kAccent, 3), !roundedLeft[i]);
                EXPECT_EQ(test::near(at(true, bottom), kAccent, 3), !roundedRight[i]);
            }
            // Proves that the segment is filled at all; otherwise a missing accent at the rounded
            // corners would say nothing.
            EXPECT_TRUE(test::near(states.pixelColor(r.center().x(), r.top() + 2), kAccent, 3));
            stripPainter.drawImage(
                QPoint(0, select->height() * i),
                states.copy(QRect(select->mapTo(&window, QPoint(0, 0)), select->size())));
        }
        // The painter has to let go of the image before it is saved.
        stripPainter.end();
        test::saveScreenshot(strip, QStringLiteral("switch-select-") + fontSizeName(size));
        // Back to the starting value, so the next text size is photographed with the middle
        // segment checked again.
        select->setValue(1);
        // The main bar fills its selected tab with the accent.
        EXPECT_TRUE(test::near(inside(mainTabs[2]), kAccent, 3));
        // The wide tolerance of 40 makes this strict: the face must be far from the accent, not
        // merely a shade off.
        EXPECT_FALSE(test::near(inside(mainTabs[1]), kAccent, 40));
        // The selected inner tab is underlined with the accent.
        const QRect underline(navTabs[1]->mapTo(&window, QPoint(0, 0)), navTabs[1]->size());
        // The last four rows of the tab, from bottom - 3 to bottom. At Medium, 120 px wide, more
        // than 60 accent pixels are needed there, which stray letter edges would hardly give.
        EXPECT_GT(test::countNear(
                      image, QRect(underline.left(), underline.bottom() - 3, underline.width(), 4),
                      kAccent, 8),
                  underline.width() / 2);
        const QRect plain(navTabs[0]->mapTo(&window, QPoint(0, 0)), navTabs[0]->size());
        // The same strip under a tab that is not selected must hold no accent at all.
        EXPECT_EQ(test::countNear(image, QRect(plain.left(), plain.bottom() - 3, plain.width(), 4),
                                  kAccent, 8),
                  0);
        EXPECT_EQ(select->height(), (QList<int>{20, 24, 36, 48}).at(size));
    }
}

// ---- Status indicator
// ----------------------------------------------------------------------------

// Counts the presses that reach it.
class PressCounter : public QWidget {
public:
    int presses = 0;

protected:
    // The count is raised before the base class gets the event, which QWidget ignores by default.
    void mousePressEvent(QMouseEvent* event) override {
        ++presses;
        QWidget::mousePressEvent(event);
    }
};

TEST(StatusIndicator, ShowsOnAndKeepsItsPresses) {
    PressCounter parent;
    auto* indicator = new StatusIndicator(&parent);
    EXPECT_EQ(indicator->maximumSize(), QSize(10, 10));
    EXPECT_TRUE(indicator->isEnabled());
    // Kept as the reference: the picture after the setter calls is compared with it pixel by
    // pixel.
    const QImage on = indicator->pixmap().toImage();
    EXPECT_EQ(on.size(), QSize(10, 10));
    indicator->setDisabled();
    indicator->toggle();
    indicator->setEnabled();
    EXPECT_TRUE(indicator->isEnabled());
    EXPECT_EQ(indicator->pixmap().toImage(), on) << "the setters change nothing yet";
    parent.resize(40, 40);
    parent.show();
    // Qt passes a press that a child ignores on to its parent. A count of 0 therefore shows that
    // the indicator accepts it, so a click on it does not act on what lies beneath.
    QTest::mousePress(indicator, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(parent.presses, 0);
    QTest::mouseRelease(indicator, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace
} // namespace tessarine
