// The number fields: the number helpers, the drag gesture of the shell, validation with its
// "state" marks, the short and exact forms of decimals, and dragging by the step that follows
// the limits, plain, with Shift and with Alt, for a table of limits.
#include "widget_test_support.h"

#include "common/widgets/abstractnumberedit.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/editutils.h"
#include "common/widgets/intedit.h"
#include "common/widgets/zvedit.h"
#include "common/widgets/zvlabel.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>

#include <cmath>
#include <limits>

namespace tessarine {
namespace {

using test::TextSizeScope;

// The widest limits an IntEdit can take. The drag table uses them to reset the limits between rows
// and to reach saturation.
constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();

// A property that was not set comes back as an invalid QVariant, whose string is empty. An empty
// result therefore stands for a field without a mark.
QString stateOf(const QWidget& edit) { return edit.property("state").toString(); }

// Number fields are dragged with the platform's start-drag distance at 10 pixels, inside a
// shown and active window so that focus moves as it does for the operator.
class NumberEditTest : public ::testing::Test {
protected:
    // The start-drag distance belongs to the application and the rounding option to the shared
    // test configuration, so both are set here instead of relying on what an earlier test left.
    void SetUp() override {
        QApplication::setStartDragDistance(10);
        layout_ = new QHBoxLayout(&window_);
        configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, true);
    }
    // Tests switch rounding off halfway through. gtest runs TearDown after a failed assertion too,
    // so the option is back on for tests outside this fixture.
    void TearDown() override { configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, true); }

    static Configuration* configuration() { return test::configuration(); }

    // Returns the concrete type, so a test can create, add and keep the pointer in one expression.
    // The layout makes the widget a child of window_, which deletes it; tests must not delete it
    // themselves.
    template <typename Edit>
    Edit* add(Edit* edit) {
        layout_->addWidget(edit);
        return edit;
    }

    // Returns void because ASSERT_TRUE leaves the function with a bare return. Call it after the
    // widgets are added and before anything that depends on focus.
    void show() { ASSERT_TRUE(test::showActive(window_)); }

    // Presses the field, moves the pointer `up` pixels up (and 10 sideways, so that the move
    // always passes the start-drag distance) with the modifiers held, and releases there.
    static void drag(AbstractNumberEdit& edit, int up, Qt::KeyboardModifiers modifiers = {}) {
        ZvEdit* field = edit.lineEdit();
        const QPoint start = field->rect().center();
        // Widget y grows downwards, so a positive `up` is subtracted. The sideways part does not
        // count towards the value: on limits 0..100, 12 up takes 50 to 62.
        const QPoint end = start + QPoint(10, -up);
        QTest::mousePress(field, Qt::LeftButton, modifiers, start);
        // QTest::mouseMove has no parameter for modifiers, so the move goes through mouseEvent,
        // which lets Shift or Alt be held during the move itself.
        QTest::mouseEvent(QTest::MouseMove, field, Qt::NoButton, modifiers, end);
        QTest::mouseRelease(field, Qt::LeftButton, modifiers, end);
    }

    QWidget window_;
    QHBoxLayout* layout_ = nullptr;
};

// ---- Number helpers ---------------------------------------------------------------------------

TEST(EditUtils, TrimsTrailingZeroesAndFormats) {
    // Zeroes go only after a decimal point, and a point left bare goes with them: "100.0" becomes
    // "100", while "10" keeps its zero. Empty text stays empty.
    const struct {
        const char* in;
        const char* out;
    } trims[] = {{"1.500", "1.5"}, {"2.000", "2"}, {"100.0", "100"},
                 {"10", "10"},     {"0.0", "0"},   {"", ""}};
    for (const auto& row : trims) {
        // The helper edits its argument in place, so each row works on its own copy.
        QString text = QString::fromLatin1(row.in);
        EditUtils::trimTrailingZeroes(text);
        EXPECT_EQ(text, QString::fromLatin1(row.out)) << row.in;
    }
    EXPECT_EQ(EditUtils::formatDouble(2.0, 3), QStringLiteral("2"));
    EXPECT_EQ(EditUtils::formatDouble(0.1234, 3), QStringLiteral("0.123"));
    EXPECT_EQ(EditUtils::formatDoubleExact(0.1), QStringLiteral("0.1"));
    EXPECT_EQ(EditUtils::formatDoubleExact(123456.789), QStringLiteral("123456.789"));
    EXPECT_EQ(EditUtils::formatDoubleExact(1.0 / 3.0), QStringLiteral("0.333333333333333"));
    // The three results fit 15 significant digits less the digits before the point, not below 0:
    // 123456.789 has six, leaving 9 decimals, and 1e20 has 21, leaving none.
    EXPECT_EQ(EditUtils::getRoundTripSafeFixedPrecisionForValue(0.0), 15);
    EXPECT_EQ(EditUtils::getRoundTripSafeFixedPrecisionForValue(123456.789), 9);
    EXPECT_EQ(EditUtils::getRoundTripSafeFixedPrecisionForValue(1e20), 0);
    EXPECT_EQ(EditUtils::getExponent(0.0), 0);
    // The exponent goes with a mantissa whose size is at least 0.1 and below 1, not the usual 1 to
    // 10: 250 is 0.25 times 10^3, and -0.05 is -0.5 times 10^-1. Zero has no such form and gets
    // exponent 0.
    EXPECT_EQ(EditUtils::getExponent(250.0), 3);
    EXPECT_DOUBLE_EQ(EditUtils::getMantissa(250.0), 0.25);
    EXPECT_DOUBLE_EQ(EditUtils::getMantissa(-0.05), -0.5);
}

TEST(EditUtils, StepSizeFollowsTheRange) {
    // The rows agree with the width divided by 190 and cut down to its leading digit: 1000 / 190
    // is 5.26, giving 5, and 255 / 190 is 1.34, giving 1. Equal limits give 0, which callers have
    // to cope with.
    const struct {
        double min, max, step;
    } doubles[] = {{0, 10, 0.05}, {0, 100, 0.5}, {0, 255, 1},
                   {0, 1000, 5},  {5, 5, 0},     {-1, 1, 0.01}};
    for (const auto& row : doubles)
        EXPECT_DOUBLE_EQ(EditUtils::stepSize(row.min, row.max), row.step)
            << row.min << ".." << row.max;
    // Infinite ranges use the largest double instead.
    EXPECT_TRUE(std::isfinite(EditUtils::stepSize(std::numeric_limits<double>::lowest(),
                                                  std::numeric_limits<double>::max())));

    // Whole numbers: never below one unit, so limits 190 or less apart still drag.
    const struct {
        // The row 0..299 shows that the digit is cut and not rounded: 299 / 190 is 1.57, yet the
        // step is 1. For the whole qint64 range the width itself does not fit in a qint64; about
        // 1.84e19 / 190 is 9.7e16, cut to 9e16.
        qint64 min, max, step;
    } integers[] = {{0, 100, 1},      {0, 10, 1},
                    {0, 190, 1},      {0, 191, 1},
                    {0, 299, 1},      {0, 1000, 5},
                    {5, 5, 1},        {-100, 100, 1},
                    {0, 100000, 500}, {kLowest, kHighest, 90'000'000'000'000'000}};
    for (const auto& row : integers)
        EXPECT_EQ(
            EditUtils::stepSize(static_cast<long long>(row.min), static_cast<long long>(row.max)),
            row.step)
            << row.min << ".." << row.max;
}

TEST(EditUtils, RoundsToTheNearestMultipleAndLeavesAZeroUnitAlone) {
    // 17 / 5 is 3.4, so three units remain. The two halves below are needed together: 7.5 going up
    // to 10 rules out rounding halves down, and 12.5 going down to 10 rules out rounding them up.
    EXPECT_DOUBLE_EQ(EditUtils::roundByUnit(17.0, 5.0), 15.0);
    EXPECT_DOUBLE_EQ(EditUtils::roundByUnit(7.5, 5.0), 10.0) << "halves to the even multiple";
    EXPECT_DOUBLE_EQ(EditUtils::roundByUnit(12.5, 5.0), 10.0) << "halves to the even multiple";
    // The second argument is a power of ten: the unit is 10^2, and 12.34 units round to 12.
    EXPECT_DOUBLE_EQ(EditUtils::roundByExponent(1234.0, 2), 1200.0);
    // A zero unit has no multiples: rounding by it gave not-a-number.
    EXPECT_EQ(EditUtils::roundByUnit(5.0, 0.0), 5.0);
    EXPECT_EQ(EditUtils::roundByUnit(-3.25, 0.0), -3.25);
}

// ---- The shell ----------------------------------------------------------------------------------

// Counts the drag hooks.
class ProbeNumberEdit : public AbstractNumberEdit {
public:
    using AbstractNumberEdit::AbstractNumberEdit;
    // The arguments of one onDragUpdate call, kept in order so that a test can check each move
    // separately.
    struct Update {
        int distance;
        double ratio;
        bool roundToStep;
    };
    int starts = 0;
    int ends = 0;
    std::vector<Update> updates;

protected:
    // None of the three overrides calls the base class, so a drag leaves the text alone and the
    // tests see just what the shell passes to its hooks.
    void onDragStart() override { ++starts; }
    void onDragEnd() override { ++ends; }
    void onDragUpdate(int distance, double ratio, bool roundToStep) override {
        updates.push_back({distance, ratio, roundToStep});
    }
};

TEST_F(NumberEditTest, UnitsLabelSitsRightOrLeftOfTheField) {
    ProbeNumberEdit right(QStringLiteral("dB"), false);
    ProbeNumberEdit left(QStringLiteral("x"), true);
    ProbeNumberEdit none(QString(), false);
    auto* rightUnits = right.findChild<ZvLabel*>(QStringLiteral("unitsLabel"));
    auto* leftUnits = left.findChild<ZvLabel*>(QStringLiteral("unitsLabel"));
    // Stops the test before the pointers are used below if either label was not found under its
    // object name.
    ASSERT_TRUE(rightUnits && leftUnits);
    EXPECT_EQ(right.layout()->indexOf(right.lineEdit()), 0);
    EXPECT_EQ(right.layout()->indexOf(rightUnits), 1);
    // The label on the right has no "state" property at all, which isValid() tells apart from an
    // empty one; the label on the left carries the value "left".
    EXPECT_FALSE(rightUnits->property("state").isValid());
    EXPECT_EQ(left.layout()->indexOf(leftUnits), 0);
    EXPECT_EQ(left.layout()->indexOf(left.lineEdit()), 1);
    EXPECT_EQ(leftUnits->property("state").toString(), QStringLiteral("left"));
    EXPECT_EQ(rightUnits->text(), QStringLiteral("dB"));
    // With units on the right the number is aligned right, against its unit. Without units it is
    // aligned left.
    EXPECT_TRUE(right.lineEdit()->alignment() & Qt::AlignRight);
    EXPECT_EQ(none.findChild<ZvLabel*>(QStringLiteral("unitsLabel")), nullptr);
    EXPECT_EQ(none.layout()->count(), 1);
    EXPECT_TRUE(none.lineEdit()->alignment() & Qt::AlignLeft);
    // Focus given to the whole widget lands in the inner line edit.
    EXPECT_EQ(right.focusProxy(), right.lineEdit());
}

TEST_F(NumberEditTest, ClickSelectsTheNumberAndAgainClearsIt) {
    auto* edit = add(new ProbeNumberEdit(QString(), false));
    edit->lineEdit()->setText(QStringLiteral("1234"));
    show();
    QLineEdit* field = edit->lineEdit();
    // Press and release at the same point, with no move between them, count as a click. The start
    // and end hooks still run, but no update does, which is why the counts below are 2, 2 and 0
    // after two clicks.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_EQ(field->selectedText(), QStringLiteral("1234"));
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(edit->starts, 2);
    EXPECT_EQ(edit->ends, 2);
    EXPECT_TRUE(edit->updates.empty());

    // Read-only: nothing is selected and no hook is called.
    edit->setReadOnly(true);
    EXPECT_TRUE(edit->isReadOnly());
    // The second click left nothing selected, so a selection here could only come from this click.
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    EXPECT_FALSE(field->hasSelectedText());
    EXPECT_EQ(edit->starts, 2);
    EXPECT_EQ(edit->ends, 2);
    // Only the left button drags.
    edit->setReadOnly(false);
    // The field is editable again, so the unchanged count is due to the button and not to the
    // read-only state.
    QTest::mouseClick(field, Qt::RightButton, {}, field->rect().center());
    EXPECT_EQ(edit->starts, 2);
}

TEST_F(NumberEditTest, DragUpdatesBeginAtTheStartDragDistanceAndMeasureFromThePress) {
    auto* edit = add(new ProbeNumberEdit(QString(), false));
    show();
    QLineEdit* field = edit->lineEdit();
    // A fixed press point, so that the expected distances can be read straight off the offsets.
    const QPoint press(20, 10);
    QTest::mousePress(field, Qt::LeftButton, {}, press);
    EXPECT_EQ(edit->starts, 1);
    QTest::mouseMove(field, press - QPoint(0, 3));
    EXPECT_TRUE(edit->updates.empty()) << "3 pixels are within the start-drag distance";
    QTest::mouseMove(field, press - QPoint(0, 12));
    ASSERT_EQ(edit->updates.size(), 1U);
    // Measured from the press, not from the last move (which would give 9) nor from the point
    // where the drag began to count (which would give 2).
    EXPECT_EQ(edit->updates[0].distance, 12);
    EXPECT_EQ(edit->updates[0].ratio, 1.0);
    EXPECT_TRUE(edit->updates[0].roundToStep);
    EXPECT_FALSE(field->hasFocus()) << "a drag takes the focus away";
    EXPECT_EQ(field->cursor().shape(), Qt::SizeVerCursor);
    // The threshold is tested on each move and not just once per drag: 5 pixels from the press is
    // too near again, so no update follows although the drag had already begun.
    QTest::mouseMove(field, press - QPoint(0, 5));
    EXPECT_EQ(edit->updates.size(), 1U) << "back within the distance";
    // The option is read at every move.
    test::configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, false);
    QTest::mouseEvent(QTest::MouseMove, field, Qt::NoButton, Qt::ShiftModifier | Qt::AltModifier,
                      press + QPoint(0, 20));
    ASSERT_EQ(edit->updates.size(), 2U);
    // 20 pixels below the press gives a negative distance, so dragging up raises a value and
    // dragging down lowers it.
    EXPECT_EQ(edit->updates[1].distance, -20);
    EXPECT_EQ(edit->updates[1].ratio, 0.1) << "Shift wins over Alt";
    EXPECT_FALSE(edit->updates[1].roundToStep);
    QTest::mouseEvent(QTest::MouseMove, field, Qt::NoButton, Qt::AltModifier,
                      press - QPoint(0, 30));
    ASSERT_EQ(edit->updates.size(), 3U);
    EXPECT_EQ(edit->updates[2].ratio, 10.0);
    QTest::mouseRelease(field, Qt::LeftButton, {}, press - QPoint(0, 30));
    EXPECT_EQ(edit->ends, 1);
    EXPECT_EQ(field->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(NumberEditTest, FixedSizesFollowTheTextSizeAndMissingOnesKeepTheLast) {
    ProbeNumberEdit edit(QString(), false);
    edit.setFixedSizes(QMap<FontSize, QSize>{{Small, {40, 18}}, {Large, {90, 36}}});
    EXPECT_NE(edit.size(), QSize(40, 18)) << "no entry for medium";
    {
        // Small and Large have entries in the map, so the widget resizes as soon as the text size
        // changes, without another call to setFixedSizes.
        TextSizeScope small(Small);
        EXPECT_EQ(edit.size(), QSize(40, 18));
        TextSizeScope::set(Large);
        EXPECT_EQ(edit.size(), QSize(90, 36));
        TextSizeScope::set(Medium);
        EXPECT_EQ(edit.size(), QSize(90, 36));
        // The text size still reaches the line edit when the map has no entry for it; just the
        // widget's size stays at that of Large.
        EXPECT_EQ(edit.lineEdit()->property("fontsize").toString(), QStringLiteral("medium"));
    }
}

TEST_F(NumberEditTest, SizeHintCountsAtLeastFiveCharacters) {
    ProbeNumberEdit edit(QString(), false);
    edit.lineEdit()->setText(QStringLiteral("123"));
    // Three characters and five must give the same hint, and eight a wider one, so the width is
    // taken from the current text with a floor of five characters.
    const QSize three = edit.sizeHint();
    edit.lineEdit()->setText(QStringLiteral("12345"));
    EXPECT_EQ(edit.sizeHint(), three);
    edit.lineEdit()->setText(QStringLiteral("12345678"));
    EXPECT_GT(edit.sizeHint().width(), three.width());
    // The height is the bare font height, with no margin added.
    EXPECT_EQ(edit.sizeHint().height(), QFontMetrics(edit.lineEdit()->font()).height());
}

// ---- Validation ---------------------------------------------------------------------------------

TEST_F(NumberEditTest, IntEditMarksWhatIsNotAValidIntegerAndKeepsTheLastValue) {
    IntEdit edit;
    // An IntEdit starts with empty text although its value is 0, whereas a DoubleEdit starts by
    // showing its default.
    EXPECT_TRUE(edit.text().isEmpty());
    EXPECT_EQ(edit.value(), 0);
    edit.setMin(-100);
    edit.setMax(100);
    ASSERT_TRUE(edit.setValue(7));
    const struct {
        const char* text;
        const char* state;
        qint64 value;
    } rows[] = {{"12", "", 12},
                {" 12", "", 12},
                {"12 ", "error", 7},
                {"+5", "", 5},
                {"abc", "error", 7},
                {"", "error", 7},
                {"1.5", "error", 7},
                {"101", "toohigh", 7},
                {"-101", "toolow", 7},
                {"-100", "", -100},
                {"99999999999999999999", "error", 7}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Going back to 7 before each row makes 7 the value that refused text must leave in place.
        // The spies are created afterwards so that this call is not counted.
        ASSERT_TRUE(edit.setValue(7));
        QSignalSpy values(&edit, &IntEdit::valueChanged);
        QSignalSpy texts(&edit, &IntEdit::textChanged);
        edit.lineEdit()->setText(QString::fromLatin1(row.text));
        EXPECT_EQ(stateOf(edit), QString::fromLatin1(row.state));
        EXPECT_EQ(edit.value(), row.value);
        // An empty state means the text was accepted, and accepted text emits each signal once.
        // Refused text emits neither.
        const int expectedSignals = *row.state ? 0 : 1;
        EXPECT_EQ(values.count(), expectedSignals);
        EXPECT_EQ(texts.count(), expectedSignals);
    }
}

TEST_F(NumberEditTest, IntEditSetValueRefusesValuesOutsideTheLimits) {
    IntEdit edit(QStringLiteral("px"));
    edit.setMin(0);
    edit.setMax(10);
    ASSERT_TRUE(edit.setValue(4));
    EXPECT_EQ(edit.text(), QStringLiteral("4"));
    QSignalSpy values(&edit, &IntEdit::valueChanged);
    // A refused value marks the field, but the old number stays in both value() and text(), and no
    // signal goes out. The next refusal replaces the mark.
    EXPECT_FALSE(edit.setValue(11));
    EXPECT_EQ(stateOf(edit), QStringLiteral("toohigh"));
    EXPECT_FALSE(edit.setValue(-1));
    EXPECT_EQ(stateOf(edit), QStringLiteral("toolow"));
    EXPECT_EQ(edit.value(), 4);
    EXPECT_EQ(edit.text(), QStringLiteral("4"));
    EXPECT_EQ(values.count(), 0);
    edit.setDef(9);
    // Applying the default clears the mark left by the refused values and, unlike them, emits
    // valueChanged.
    edit.resetValue();
    EXPECT_EQ(edit.value(), 9);
    EXPECT_EQ(stateOf(edit), QString());
    EXPECT_EQ(values.count(), 1) << "the text changed";
    // The value is the user property, so item delegates and mappers reach it.
    EXPECT_EQ(edit.metaObject()->userProperty().name(), QByteArray("value"));
}

TEST_F(NumberEditTest, DoubleEditReadsTheLeadingNumber) {
    DoubleEdit edit;
    EXPECT_EQ(edit.text(), QStringLiteral("0")) << "starts on the default";
    edit.setMin(-10);
    edit.setMax(10);
    const struct {
        const char* text;
        const char* state;
        double value;
    } rows[] = {{"1.5abc", "", 1.5},    {"abc", "error", 2.5}, {"1e999", "error", 2.5},
                {"inf", "error", 2.5},  {"nan", "error", 2.5}, {"11", "toohigh", 2.5},
                {"-11", "toolow", 2.5}, {" 0.25", "", 0.25}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(edit.setValue(2.5));
        edit.lineEdit()->setText(QString::fromLatin1(row.text));
        EXPECT_EQ(stateOf(edit), QString::fromLatin1(row.state));
        EXPECT_DOUBLE_EQ(edit.value(), row.value);
    }
    QSignalSpy values(&edit, &DoubleEdit::valueChanged);
    // Not-a-number compares false with both limits, so a range check alone would let it through;
    // it has to be refused as an error.
    EXPECT_FALSE(edit.setValue(std::nan("")));
    EXPECT_EQ(stateOf(edit), QStringLiteral("error"));
    EXPECT_FALSE(edit.setValue(20));
    EXPECT_EQ(stateOf(edit), QStringLiteral("toohigh"));
    EXPECT_TRUE(edit.setValue(3));
    EXPECT_EQ(values.count(), 0) << "setValue emits nothing";
}

TEST_F(NumberEditTest, DoubleEditTypingTheSameNumberChangesTheValueButNotTheText) {
    DoubleEdit edit;
    ASSERT_TRUE(edit.setValue(1.5));
    QSignalSpy values(&edit, &DoubleEdit::valueChanged);
    QSignalSpy texts(&edit, &DoubleEdit::textChanged);
    // valueChanged follows each valid edit, while textChanged needs a different number: "1.50" is
    // still 1.5, and "1.75" is not. The counts add up over both edits.
    edit.lineEdit()->setText(QStringLiteral("1.50"));
    EXPECT_EQ(values.count(), 1);
    EXPECT_EQ(texts.count(), 0);
    edit.lineEdit()->setText(QStringLiteral("1.75"));
    EXPECT_EQ(values.count(), 2);
    EXPECT_EQ(texts.count(), 1);
}

TEST_F(NumberEditTest, DoubleEditShowsTheShortFormUnlessBeingEdited) {
    auto* edit = add(new DoubleEdit(QStringLiteral("s")));
    auto* other = add(new QLineEdit);
    show();
    // Moves the focus away from the number field first, since a focused field shows the exact
    // value.
    other->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(edit->setValue(0.1234));
    // The ellipsis shows that digits were cut after the third decimal, and the tool tip then holds
    // the full number. For 2.5 below nothing is cut, so there is no tool tip.
    EXPECT_EQ(edit->text(), QStringLiteral("0.123…"));
    EXPECT_EQ(edit->lineEdit()->toolTip(), QStringLiteral("0.1234"));
    edit->lineEdit()->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("0.1234")) << "the exact value while editing";
    QSignalSpy values(edit, &DoubleEdit::valueChanged);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("0.123…"));
    EXPECT_EQ(values.count(), 1) << "a focus loss commits";

    ASSERT_TRUE(edit->setValue(2.5));
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(edit->lineEdit()->toolTip().isEmpty());

    // Letters left behind at a focus loss give way to the last valid value.
    edit->lineEdit()->setFocus(Qt::TabFocusReason);
    // The letters must replace the whole text. Typed after the number they would give "2.5xyz",
    // which still reads as 2.5 and is no error.
    edit->lineEdit()->selectAll();
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("xyz"));
    EXPECT_EQ(stateOf(*edit), QStringLiteral("error"));
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->text(), QStringLiteral("2.5"));
    EXPECT_EQ(stateOf(*edit), QString());
}

TEST_F(NumberEditTest, ReturnIsReportedUnlessReadOnly) {
    auto* edit = add(new IntEdit);
    show();
    QSignalSpy returns(edit, &IntEdit::returnPressed);
    edit->lineEdit()->setFocus(Qt::TabFocusReason);
    // The field is still empty, so the typed digits are the whole text and the value becomes 42.
    QTest::keyClicks(edit->lineEdit(), QStringLiteral("42"));
    QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
    EXPECT_EQ(edit->value(), 42);
    edit->setReadOnly(true);
    QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(returns.count(), 1);
}

// ---- Dragging -----------------------------------------------------------------------------------

struct IntDragRow {
    const char* name;
    qint64 min, max, start;
    // Pixels dragged upwards; negative values drag down.
    int up;
    Qt::KeyboardModifiers modifiers;
    // Value of the option that snaps a dragged number to a multiple of the step.
    bool round;
    qint64 expected;
};

TEST_F(NumberEditTest, IntEditDragsByTheStepOfItsLimits) {
    // Expected is start plus pixels times step, where Alt multiplies the step by 10 and Shift by
    // 0.1, but not below 1. On 0..1000 the step is 5: Alt gives 12 * 50 = 600, and Shift's 0.5
    // becomes 1, giving 12. Snapping turns 2 + 15 = 17 into 15. In the last row 12 * 9e17 is first
    // held at the highest qint64 and then snapped to 9e18, the nearest multiple of 9e17.
    const IntDragRow rows[] = {
        // Limits 190 or less apart used to give step 0: the value did not move, and rounding by
        // a zero unit turned not-a-number into an integer.
        {"0..100", 0, 100, 50, 12, {}, true, 62},
        {"0..100 Shift", 0, 100, 50, 12, Qt::ShiftModifier, true, 62},
        {"0..100 Shift unrounded", 0, 100, 50, 12, Qt::ShiftModifier, false, 62},
        {"0..100 Alt", 0, 100, 50, 3, Qt::AltModifier, true, 80},
        {"0..100 down", 0, 100, 50, -12, {}, true, 38},
        {"0..100 Alt to the top", 0, 100, 50, 12, Qt::AltModifier, true, 100},
        {"0..10", 0, 10, 2, 3, {}, true, 5},
        {"-100..100", -100, 100, 0, -20, {}, true, -20},
        {"0..255", 0, 255, 0, 12, {}, true, 12},
        {"0..1000", 0, 1000, 0, 3, {}, true, 15},
        {"0..1000 snapped", 0, 1000, 2, 3, {}, true, 15},
        {"0..1000 unsnapped", 0, 1000, 2, 3, {}, false, 17},
        {"0..1000 Shift", 0, 1000, 0, 12, Qt::ShiftModifier, true, 12},
        {"0..1000 Alt", 0, 1000, 0, 12, Qt::AltModifier, true, 600},
        {"5..5", 5, 5, 5, 12, {}, true, 5},
        // The whole range: the drag saturates instead of overflowing.
        {"whole range Alt", kLowest, kHighest, 0, 12, Qt::AltModifier, false, kHighest},
        {"whole range Alt down", kLowest, kHighest, 0, -12, Qt::AltModifier, false, kLowest},
        {"whole range Alt snapped", kLowest, kHighest, 0, 12, Qt::AltModifier, true,
         9'000'000'000'000'000'000},
    };
    auto* edit = add(new IntEdit);
    show();
    for (const IntDragRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Limits from the widest first, so that the start value is always inside them.
        edit->setMin(kLowest);
        edit->setMax(kHighest);
        edit->setMin(row.min);
        edit->setMax(row.max);
        ASSERT_TRUE(edit->setValue(row.start));
        // Set before the drag because the option is read while the pointer moves.
        test::configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, row.round);
        QSignalSpy values(edit, &IntEdit::valueChanged);
        drag(*edit, row.up, row.modifiers);
        EXPECT_EQ(edit->value(), row.expected);
        EXPECT_EQ(edit->text(), QString::number(row.expected));
        EXPECT_EQ(stateOf(*edit), QString());
        // A row that ends where it began, such as 5..5, makes no demand on the signal. For the
        // others the number of signals is left open.
        if (row.expected != row.start)
            EXPECT_FALSE(values.isEmpty());
    }
}

struct DoubleDragRow {
    const char* name;
    double min, max, start;
    int up;
    Qt::KeyboardModifiers modifiers;
    bool round;
    double expected;
};

TEST_F(NumberEditTest, DoubleEditDragsByTheStepOfItsLimits) {
    // Here Shift does go below the step: on 0..10 the step 0.05 becomes 0.005, and 10 pixels add
    // 0.05. Snapping takes 1.02 + 0.5 = 1.52 to 1.5, the nearest multiple of 0.05. Dragging 30
    // down from 10 on 0..100 would reach -5 and stops at the limit 0.
    const DoubleDragRow rows[] = {
        {"0..10", 0, 10, 1, 10, {}, true, 1.5},
        {"0..10 Shift", 0, 10, 1, 10, Qt::ShiftModifier, true, 1.05},
        {"0..10 Alt", 0, 10, 1, 10, Qt::AltModifier, true, 6},
        {"0..10 snapped", 0, 10, 1.02, 10, {}, true, 1.5},
        {"0..10 unsnapped", 0, 10, 1.02, 10, {}, false, 1.52},
        {"0..100", 0, 100, 10, 12, {}, true, 16},
        {"0..100 Shift", 0, 100, 10, 12, Qt::ShiftModifier, true, 10.6},
        {"0..100 Alt", 0, 100, 10, 12, Qt::AltModifier, true, 70},
        {"0..100 to the bottom", 0, 100, 10, -30, {}, true, 0},
        {"0..1000", 0, 1000, 0, 12, {}, true, 60},
        // Equal limits give step 0: rounding by it made the value not-a-number ("error").
        {"5..5", 5, 5, 5, 12, {}, true, 5},
    };
    auto* edit = add(new DoubleEdit);
    show();
    for (const DoubleDragRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Opens the limits fully before narrowing them, as the IntEdit test does, so that no row
        // meets the limits of the one before.
        edit->setMin(std::numeric_limits<double>::lowest());
        edit->setMax(std::numeric_limits<double>::max());
        edit->setMin(row.min);
        edit->setMax(row.max);
        ASSERT_TRUE(edit->setValue(row.start));
        test::configuration()->setValue(DRAGGER_ROUND_TO_STEP_SIZE, row.round);
        drag(*edit, row.up, row.modifiers);
        // Steps such as 0.05 have no exact binary form, so the result is compared with a small
        // tolerance.
        EXPECT_NEAR(edit->value(), row.expected, 1e-12);
        EXPECT_EQ(stateOf(*edit), QString());
    }
}

TEST_F(NumberEditTest, StepIsTheSameWhicheverLimitComesFirstAndAnExplicitStepStays) {
    // The step has to be worked out again after either setter, or the order of the two calls would
    // show in the result.
    IntEdit minFirst;
    minFirst.setMin(0);
    minFirst.setMax(1000);
    IntEdit maxFirst;
    maxFirst.setMax(1000);
    maxFirst.setMin(0);
    EXPECT_EQ(minFirst.stepSize(), 5);
    EXPECT_EQ(maxFirst.stepSize(), 5);
    DoubleEdit explicitStep;
    // From the limits 0..1000 the step would be 5, so 0.25 surviving both setters shows that a
    // step set by hand is not replaced.
    explicitStep.setStepSize(0.25);
    explicitStep.setMin(0);
    explicitStep.setMax(1000);
    EXPECT_EQ(explicitStep.stepSize(), 0.25);
}

TEST_F(NumberEditTest, FocusLossAfterADragDoesNotReportTheValueAgain) {
    auto* edit = add(new IntEdit);
    auto* other = add(new QLineEdit);
    show();
    edit->setMin(0);
    edit->setMax(100);
    ASSERT_TRUE(edit->setValue(10));
    edit->lineEdit()->setFocus(Qt::TabFocusReason);
    QSignalSpy values(edit, &IntEdit::valueChanged);
    // The baseline: without a drag, losing the focus reports the value even though nothing was
    // typed.
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(values.count(), 1) << "a focus loss commits";

    drag(*edit, 12);
    ASSERT_EQ(edit->value(), 22);
    // Drops the signals of the drag itself, so that the count below covers just the focus going in
    // and out again. The value 22 was already reported while dragging.
    values.clear();
    edit->lineEdit()->setFocus(Qt::TabFocusReason);
    other->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(values.count(), 0);
}

} // namespace
} // namespace tessarine
