// Collapsible sections, their title strips and the accordion that stacks and reorders them.
#include "../framework/qt_message_capture.h"
#include "widget_test_support.h"

#include "common/widgets/accordion.h"
#include "common/widgets/collapse.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/titlewidget.h"
#include "common/widgets/verticallabel.h"
#include "common/widgets/zvlabel.h"

#include <gtest/gtest.h>

#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QDrag>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace tessarine;

namespace {

// The section with a label of its own as content, so that it has a height.
Collapse* sectionNamed(const QString& name) {
    // Made without a parent: the caller has to hand it to an accordion, which then owns it.
    auto* section = new Collapse;
    // The tests read the order of the sections back through this name.
    section->setObjectName(name);
    section->titleLayout()->addWidget(new QLabel(name));
    section->contentLayout()->addWidget(new QLabel(name + QStringLiteral(" content")));
    // The least height keeps the centre and the lower half of a section well apart for presses and
    // drops.
    section->setMinimumHeight(60);
    return section;
}

QStringList namesOf(const QList<Collapse*>& sections) {
    QStringList names;
    for (const Collapse* section : sections)
        names << section->objectName();
    return names;
}

// Reads the order from the layout, which the accordion holds beside its list of sections; a
// reorder has to change both alike. Items without a widget, such as spacers, are skipped.
QStringList layoutNamesOf(Accordion& accordion) {
    QStringList names;
    QLayout* layout = accordion.layout();
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget* widget = layout->itemAt(i)->widget())
            names << widget->objectName();
    return names;
}

} // namespace

TEST(Collapse, StartsCollapsedAndSignalsOnlyRealChangesKeepingTheButtonQuiet) {
    Collapse section;
    EXPECT_FALSE(section.isExpanded());
    auto* button = new CollapseButton(&section);
    // A CollapseButton starts checked, so it is unchecked first to match the collapsed section,
    // and before the spies exist so that this change is not counted.
    button->setChecked(false);
    section.setCollapseButton(button);
    QSignalSpy changed(&section, &Collapse::changed);
    QSignalSpy clicked(button, &QPushButton::clicked);
    QSignalSpy toggled(button, &QPushButton::toggled);

    section.expand();
    // The section is expanded already, so the call must not signal a second time.
    section.setExpanded(true);
    EXPECT_TRUE(section.isExpanded());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(button->isChecked());
    // The section sets the button's state without letting it signal; otherwise code that listens
    // to the button would take the update for a user's click.
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(toggled.count(), 0);
    section.collapse();
    EXPECT_FALSE(section.isExpanded());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(section.frameStyle(), 34);
}

TEST(Collapse, OrientedVariantsStartExpandedAndSignalEveryCall) {
    HorizontalCollapse horizontal;
    EXPECT_TRUE(horizontal.isExpanded());
    // Nothing is shown in this test, so isVisible would be false for every part; isHidden tells
    // whether a part was hidden explicitly.
    EXPECT_TRUE(horizontal.titleWidget()->isHidden());
    QSignalSpy horizontalChanged(&horizontal, &Collapse::changed);
    horizontal.setExpanded(false);
    // The repeated call signals again, unlike in the plain Collapse, so receivers have to cope
    // with a signal that brings no change.
    horizontal.setExpanded(false);
    EXPECT_EQ(horizontalChanged.count(), 2);
    EXPECT_FALSE(horizontal.isExpanded());
    EXPECT_FALSE(horizontal.titleWidget()->isHidden()) << "the strip stands in for the content";
    // With the Maximum policy the collapsed section cannot grow past its size hint, which leaves
    // the freed width to its neighbours.
    EXPECT_EQ(horizontal.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);

    // The argument false puts the title strip after the content instead of before it.
    HorizontalCollapse titleLast(false);
    auto* row = static_cast<QBoxLayout*>(titleLast.layout());
    EXPECT_EQ(row->itemAt(0)->widget(), titleLast.contentWidget());
    EXPECT_EQ(row->itemAt(1)->widget(), titleLast.titleWidget());

    VerticalCollapse vertical;
    EXPECT_TRUE(vertical.isExpanded());
    QSignalSpy changed(&vertical, &Collapse::changed);
    // The section starts expanded, so this call changes nothing and still signals once.
    vertical.setExpanded(true);
    EXPECT_EQ(changed.count(), 1);
}

TEST(Collapse, VerticalWithCollapsedSizeAsksTheSplitterInsteadOfHiding) {
    struct Case {
        int collapsedSize;
        int minimizes;
        bool contentHiddenWhenCollapsed;
        int splits;
    };
    // With a collapsed size of 30 the section emits minimize and split and leaves its content
    // unhidden. With 0 it emits neither and hides the content itself.
    for (const Case& row : {Case{30, 1, false, 1}, Case{0, 0, true, 0}}) {
        SCOPED_TRACE(row.collapsedSize);
        VerticalCollapse section;
        section.setCollapsedSize(row.collapsedSize);
        QSignalSpy minimize(&section, &Collapse::minimize);
        QSignalSpy split(&section, &Collapse::split);
        section.collapse();
        EXPECT_FALSE(section.isExpanded());
        EXPECT_EQ(minimize.count(), row.minimizes);
        EXPECT_EQ(section.contentWidget()->isHidden(), row.contentHiddenWhenCollapsed);
        // The size policy is the same in both cases; only the handling of the content differs.
        EXPECT_EQ(section.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
        section.expand();
        EXPECT_EQ(split.count(), row.splits);
        EXPECT_FALSE(section.contentWidget()->isHidden());
    }
}

TEST(TitleWidget, StripsHoldTheirPartsInOrderAndMirrorWithoutSignalling) {
    TitleWidget horizontal(QStringLiteral("Media Library"), Qt::Horizontal, Qt::DownArrow);
    QLayout* row = horizontal.layout();
    ASSERT_EQ(row->count(), 3);
    // A horizontal strip runs label, stretch, button, while the vertical one below begins with the
    // button, followed by label and stretch.
    EXPECT_TRUE(qobject_cast<ZvLabel*>(row->itemAt(0)->widget()));
    EXPECT_TRUE(row->itemAt(1)->spacerItem());
    EXPECT_EQ(row->itemAt(2)->widget(), horizontal.collapseButton());
    EXPECT_EQ(horizontal.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);

    TitleWidget vertical(QStringLiteral("Outputs"), Qt::Vertical, Qt::RightArrow);
    QLayout* column = vertical.layout();
    ASSERT_EQ(column->count(), 3);
    EXPECT_EQ(column->itemAt(0)->widget(), vertical.collapseButton());
    EXPECT_TRUE(qobject_cast<VerticalLabel*>(column->itemAt(1)->widget()));
    EXPECT_TRUE(column->itemAt(2)->spacerItem());
    // Polishing applies the style's font, which the label's size hint depends on.
    vertical.ensurePolished();
    const int labelWidth = qobject_cast<VerticalLabel*>(column->itemAt(1)->widget())->sizeHint().width();
    // The label alone decides the width of the strip: neither the button nor any margin may add to
    // it.
    EXPECT_EQ(vertical.sizeHint().width(), labelWidth);

    QSignalSpy clicks(&horizontal, &TitleWidget::expandClicked);
    // Mirrors a state that was set elsewhere, so the button follows but expandClicked stays
    // silent. Only the real click further down signals.
    horizontal.setExpanded(false);
    EXPECT_FALSE(horizontal.collapseButton()->isChecked());
    EXPECT_EQ(clicks.count(), 0);
    horizontal.collapseButton()->click();
    ASSERT_EQ(clicks.count(), 1);
    // The strip was collapsed just before, so the click checks the button and the signal carries
    // true.
    EXPECT_TRUE(clicks.at(0).at(0).toBool());
    // The arrows come from the program's icons.
    const QImage arrow = horizontal.collapseButton()->icon().pixmap(QSize(12, 12)).toImage();
    // Counts the pixels that are not fully transparent. A missing icon file would leave none, so a
    // handful is enough to show that an arrow was drawn.
    int drawn = 0;
    for (int y = 0; y < arrow.height(); ++y)
        for (int x = 0; x < arrow.width(); ++x)
            drawn += arrow.pixelColor(x, y).alpha() > 0;
    EXPECT_GT(drawn, 4);
}

TEST(Accordion, OwnsItsSectionsAndForgetsDeletedOnes) {
    auto accordion = std::make_unique<Accordion>();
    // A QPointer turns null when its object is deleted, which is how the test tells sections that
    // were deleted from those that were merely removed.
    QPointer<Collapse> a = sectionNamed(QStringLiteral("a"));
    QPointer<Collapse> b = sectionNamed(QStringLiteral("b"));
    QPointer<Collapse> c = sectionNamed(QStringLiteral("c"));
    for (Collapse* section : {a.data(), b.data(), c.data()})
        accordion->addCollapse(section);
    EXPECT_EQ(a->parent(), accordion.get());
    // Deleted behind the accordion's back: the list has to drop the section by itself, or it would
    // hold a dangling pointer.
    delete b.data();
    EXPECT_EQ(namesOf(accordion->collapses()), (QStringList{"a", "c"}));
    accordion->remove(a);
    EXPECT_EQ(namesOf(accordion->collapses()), (QStringList{"c"}));
    EXPECT_FALSE(a.isNull()) << "remove leaves the section alone";
    // Taken in again so that clear has two sections to delete, one of them removed and added back.
    accordion->addCollapse(a);
    accordion->clear();
    EXPECT_TRUE(accordion->collapses().isEmpty());
    // No event loop has run since clear, so the sections must be deleted at once and not later.
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(c.isNull());
}

TEST(Accordion, PressesMarkTheSectionUnderTheLeftButtonOnly) {
    Accordion accordion;
    for (const char* name : {"a", "b"})
        accordion.addCollapse(sectionNamed(QString::fromLatin1(name)));
    accordion.resize(300, 300);
    ASSERT_TRUE(test::showActive(accordion));
    // A section's geometry is in the accordion's coordinates, the same ones the presses below use.
    const QPoint inSecond = accordion.collapses().at(1)->geometry().center();
    QTest::mousePress(&accordion, Qt::LeftButton, {}, inSecond);
    EXPECT_EQ(accordion.pressedIndex(), 1);
    QTest::mouseRelease(&accordion, Qt::LeftButton, {}, inSecond);
    QTest::mousePress(&accordion, Qt::RightButton, {}, inSecond);
    // -1 means that no section is pressed; a press with the right button must not leave the
    // earlier index standing.
    EXPECT_EQ(accordion.pressedIndex(), -1);
    QTest::mouseRelease(&accordion, Qt::RightButton, {}, inSecond);
    EXPECT_EQ(accordion.getCollapseAtPoint(QPoint(-5, -5)), -1);
}

// A real drag: the section is the source, the pointer goes down on it, moves and is released
// over the drop point inside the drag's own loop.
class AccordionDrag : public ::testing::Test {
protected:
    // Skipping here also keeps the body of the test from running, so no test sees the accordion
    // without its sections.
    void SetUp() override {
        // The offscreen platform's drag ends at once without a drop.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display server: runs under Xvfb as WidgetDragsOnXvfb";
        for (const char* name : {"a", "b", "c"})
            accordion.addCollapse(sectionNamed(QString::fromLatin1(name)));
        accordion.setAllowReorder(true);
        accordion.resize(300, 400);
        accordion.show();
        // The drag needs the window's handle and the laid-out positions of the sections, and both
        // are there once the window is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&accordion));
    }

    // The accordion moves the section on the drop without accepting it, so the drag itself
    // reports no action.
    Qt::DropAction drag(int sourceIndex, QPoint dropPoint) {
        Collapse* source = accordion.collapses().at(sourceIndex);
        // Events go to the window and not to a widget, so Qt finds the receiver as it does for
        // real input. The accordion is itself the window, so its coordinates fit.
        QWindow* window = accordion.windowHandle();
        const QPoint start = source->geometry().center();
        QTest::mousePress(window, Qt::LeftButton, {}, start);
        // The drag begins where the pointer went down, over the section it carries.
        QCursor::setPos(accordion.mapToGlobal(start));
        // Has to be queued before exec, which blocks until the drag ends. The timer then fires
        // inside the drag's own loop, the only place where the moves and the release can steer it.
        QTimer::singleShot(0, &accordion, [=] {
            QTest::mouseMove(window, start + QPoint(0, 12));
            QTest::mouseMove(window, dropPoint);
            QTest::mouseRelease(window, Qt::LeftButton, {}, dropPoint);
        });
        auto* dragObject = new QDrag(source);
        // The data is empty but must be there, since QDrag refuses to start without any. The
        // section travels as the drag's source.
        dragObject->setMimeData(new QMimeData);
        return dragObject->exec(Qt::MoveAction);
    }

    QPoint lowerHalfOf(int index) const {
        const QRect r = accordion.collapses().at(index)->geometry();
        // Three quarters of the way down: a section with its top at 100 and a height of 60 gives
        // 145.
        return QPoint(r.center().x(), r.top() + r.height() * 3 / 4);
    }

    Accordion accordion;
};

TEST_F(AccordionDrag, SectionDroppedInTheLowerHalfOfAnotherMovesThere) {
    // Dropped on the lower half of c, a goes behind it, and b and c each move up one place.
    drag(0, lowerHalfOf(2));
    EXPECT_EQ(namesOf(accordion.collapses()), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(layoutNamesOf(accordion), namesOf(accordion.collapses()));
}

TEST_F(AccordionDrag, DropAboveTheFirstSectionChangesNothing) {
    const QPoint above(150, accordion.collapses().at(0)->geometry().top() - 3);
    // The drop point must still be inside the accordion. With a margin of less than 3 pixels it
    // would fall outside and test something else.
    ASSERT_GE(above.y(), 0);
    drag(2, above);
    EXPECT_EQ(namesOf(accordion.collapses()), (QStringList{"a", "b", "c"}));
}

TEST_F(AccordionDrag, WithoutReorderingNoDropIsAccepted) {
    // Undoes what SetUp switched on, so the test also shows that reordering can be turned off
    // again later.
    accordion.setAllowReorder(false);
    EXPECT_FALSE(accordion.acceptDrops());
    EXPECT_EQ(drag(0, lowerHalfOf(2)), Qt::IgnoreAction);
    // The drag reports no action even when a section moves, so it is the unchanged order that
    // proves the drop had no effect.
    EXPECT_EQ(namesOf(accordion.collapses()), (QStringList{"a", "b", "c"}));
}

TEST(Accordion, ReorderOfAMissingLayoutItemLogsAndMovesNothing) {
    Accordion accordion;
    for (const char* name : {"a", "b", "c"})
        accordion.addCollapse(sectionNamed(QString::fromLatin1(name)));
    // The layout loses its last item while the list keeps the section.
    accordion.layout()->removeWidget(accordion.collapses().at(2));
    test::QtMessageCapture capture;
    // Index 2 is valid in the list but has no item in the layout. The move must be given up before
    // either of them changes, or their orders would drift further apart.
    accordion.onReorder(2, 0);
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("Missing item?")), 1);
    EXPECT_EQ(namesOf(accordion.collapses()), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(accordion.layout()->count(), 2);
    EXPECT_EQ(layoutNamesOf(accordion), (QStringList{"a", "b"}));
}
