// The timecode edit: what it shows for a time, its decimals and limits, and editing each part
// by double-click, committed by Return or by leaving with a changed entry, cancelled by a
// rejected key or by leaving unchanged.
#include "widget_test_support.h"

#include "common/widgets/timecodeedit.h"
#include "common/widgets/zvedit.h"
#include "common/widgets/zvlabel.h"

#include <gtest/gtest.h>

#include <QtGui/QIntValidator>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStackedWidget>

namespace tessarine {
namespace {

using Part = TimecodeEdit::ValueType;

// What the edit shows, read from its part labels.
QString shownTime(const TimecodeEdit& edit) {
    // Reads the labels rather than timecode(), so the tests compare what is displayed and not just
    // the stored value.
    QString text = edit.part(TimecodeEdit::Hours).label->text() + QLatin1Char(':') +
                   edit.part(TimecodeEdit::Minutes).label->text() + QLatin1Char(':') +
                   edit.part(TimecodeEdit::Seconds).label->text();
    const TimecodeEdit::ValueWidgets fraction = edit.part(TimecodeEdit::Fraction);
    // isHidden() reports an explicit hide. isVisible() would be false for every part in the tests
    // that never show the edit, and the fraction would always be missing.
    if (!fraction.stack->isHidden())
        text += QLatin1Char('.') + fraction.label->text();
    return text;
}

bool editing(const TimecodeEdit& edit, Part part) {
    // Each part is a stack holding a label and a line edit; the part is being edited while the
    // line edit is the current page.
    const TimecodeEdit::ValueWidgets widgets = edit.part(part);
    return widgets.stack->currentWidget() == widgets.edit;
}

// A shown, active window holding the edit and a second field to move the focus to.
class TimecodeEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The layout belongs to the window and gives it both fields as children, so they are
        // deleted together with window_.
        auto* layout = new QHBoxLayout(&window_);
        edit_ = new TimecodeEdit;
        other_ = new QLineEdit;
        layout->addWidget(edit_);
        layout->addWidget(other_);
        // The window must be active for its fields to get the focus, on which starting and ending
        // an edit depend.
        ASSERT_TRUE(test::showActive(window_));
        other_->setFocus();
        // The edit starts with a minimum of 1; lowering it lets the tests begin from 0.
        edit_->setMinTimecode(0);
    }

    void startEditing(Part part) {
        ZvLabel* label = edit_->part(part).label;
        // A double-click on the label swaps in the line edit, which must also have taken the focus
        // so that leaving it can later be noticed.
        QTest::mouseDClick(label, Qt::LeftButton, {}, label->rect().center());
        ASSERT_TRUE(editing(*edit_, part));
        ASSERT_TRUE(edit_->part(part).edit->hasFocus());
    }

    // Types over the part's selected text.
    void type(Part part, const QString& text) { QTest::keyClicks(edit_->part(part).edit, text); }

    QWidget window_;
    TimecodeEdit* edit_ = nullptr;
    QLineEdit* other_ = nullptr;
};

TEST(TimecodeEdit, StartsAtItsMinimumOfOneMillisecond) {
    TimecodeEdit edit;
    // Timecodes count milliseconds. The longest, 359,999,999, is one less than 100 hours
    // (360,000,000) and shows as 99:59:59.999.
    EXPECT_EQ(edit.timecode(), 1);
    EXPECT_EQ(shownTime(edit), QStringLiteral("00:00:00.001"));
    EXPECT_EQ(edit.decimals(), 3U);
    EXPECT_EQ(edit.maxTimecode(), 359'999'999);
    edit.setMinTimecode(0);
    edit.setTimecode(0);
    EXPECT_EQ(shownTime(edit), QStringLiteral("00:00:00.000"));
    edit.setTimecode(359'999'999);
    EXPECT_EQ(shownTime(edit), QStringLiteral("99:59:59.999"));
    EXPECT_EQ(edit.property("timecode").toLongLong(), 359'999'999);
}

TEST(TimecodeEdit, DecimalsShortenTheFraction) {
    TimecodeEdit edit;
    edit.setTimecode(12'345);
    QSignalSpy decimals(&edit, &TimecodeEdit::decimalsChanged);
    edit.setDecimals(2);
    // The fraction is cut, not rounded: 345 ms becomes 34. The stored time keeps its last digit,
    // as .345 returns below with three decimals.
    EXPECT_EQ(shownTime(edit), QStringLiteral("00:00:12.34"));
    const TimecodeEdit::ValueWidgets fraction = edit.part(TimecodeEdit::Fraction);
    // The entry limits follow the decimals: two digits allow at most 99.
    EXPECT_EQ(fraction.edit->maxLength(), 2);
    EXPECT_EQ(qobject_cast<const QIntValidator*>(fraction.edit->validator())->top(), 99);
    edit.setDecimals(0);
    EXPECT_EQ(shownTime(edit), QStringLiteral("00:00:12"));
    EXPECT_TRUE(fraction.stack->isHidden());
    edit.setDecimals(7);
    EXPECT_EQ(edit.decimals(), 3U);
    EXPECT_EQ(shownTime(edit), QStringLiteral("00:00:12.345"));
    // One signal for each real change: 3 to 2, 2 to 0, and 0 to 3, the last from a request for 7
    // that is capped at 3.
    EXPECT_EQ(decimals.count(), 3);
    edit.setDecimals(3);
    EXPECT_EQ(decimals.count(), 3) << "unchanged";
}

TEST(TimecodeEdit, LimitsClampTheValue) {
    TimecodeEdit edit;
    edit.setMaxTimecode(400'000'000);
    EXPECT_EQ(edit.maxTimecode(), 359'999'999);
    edit.setTimecode(300'000'000);
    // The spies are created after the preparing calls, so they count just the effects of the new
    // maximum.
    QSignalSpy changed(&edit, &TimecodeEdit::timecodeChanged);
    QSignalSpy maxChanged(&edit, &TimecodeEdit::maxTimecodeChanged);
    edit.setMaxTimecode(60'000);
    EXPECT_EQ(maxChanged.count(), 1);
    // The value, 83:20:00.000 until now, lies above the new maximum and is pulled down to it, with
    // one signal for the limit and one for the value.
    EXPECT_EQ(edit.timecode(), 60'000);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(shownTime(edit), QStringLiteral("00:01:00.000"));
    // The minimum wins over a lower maximum.
    edit.setMinTimecode(120'000);
    // 120,000 is above the maximum of 60,000 set before, yet the value is raised to it.
    EXPECT_EQ(edit.timecode(), 120'000);
    edit.setMaxTimecode(1'000);
    EXPECT_EQ(edit.maxTimecode(), 120'000) << "raised to the minimum";
}

TEST_F(TimecodeEditTest, ReturnCommitsThePartBeingEdited) {
    edit_->setTimecode(3'723'004);
    ASSERT_EQ(shownTime(*edit_), QStringLiteral("01:02:03.004"));
    QSignalSpy edited(edit_, &TimecodeEdit::timecodeEdited);
    startEditing(TimecodeEdit::Minutes);
    // The old digits must be selected when editing starts, so that typing replaces them instead of
    // adding to them.
    EXPECT_EQ(edit_->part(TimecodeEdit::Minutes).edit->selectedText(), QStringLiteral("02"));
    type(TimecodeEdit::Minutes, QStringLiteral("30"));
    QTest::keyClick(edit_->part(TimecodeEdit::Minutes).edit, Qt::Key_Return);
    EXPECT_EQ(shownTime(*edit_), QStringLiteral("01:30:03.004"));
    // 1 h 30 min 3 s is 5,403 s; the untouched parts, including the 4 ms, are kept.
    EXPECT_EQ(edit_->timecode(), 5'403'004);
    EXPECT_EQ(edited.count(), 1);
    EXPECT_FALSE(editing(*edit_, TimecodeEdit::Minutes));
}

TEST_F(TimecodeEditTest, EachPartIsEditedUpToTheLongestTime) {
    edit_->setTimecode(0);
    const struct {
        Part part;
        const char* typed;
        const char* shown;
    } rows[] = {{TimecodeEdit::Hours, "99", "99:00:00.000"},
                {TimecodeEdit::Minutes, "59", "99:59:00.000"},
                {TimecodeEdit::Seconds, "59", "99:59:59.000"},
                {TimecodeEdit::Fraction, "999", "99:59:59.999"}};
    // The rows build on each other: each expected text contains the parts committed by the rows
    // before it, so their order matters.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        startEditing(row.part);
        for (Part other : {TimecodeEdit::Hours, TimecodeEdit::Minutes, TimecodeEdit::Seconds,
                           TimecodeEdit::Fraction})
            EXPECT_EQ(editing(*edit_, other), other == row.part) << "one part at a time";
        type(row.part, QString::fromLatin1(row.typed));
        QTest::keyClick(edit_->part(row.part).edit, Qt::Key_Return);
        EXPECT_EQ(shownTime(*edit_), QString::fromLatin1(row.shown));
    }
    // The parts add up to the maximum: 356,400,000 + 3,540,000 + 59,000 + 999.
    EXPECT_EQ(edit_->timecode(), 359'999'999);
}

TEST_F(TimecodeEditTest, FractionDigitsCountFromTheDecimalPoint) {
    edit_->setTimecode(1'230);
    edit_->setDecimals(2);
    ASSERT_EQ(shownTime(*edit_), QStringLiteral("00:00:01.23"));
    startEditing(TimecodeEdit::Fraction);
    type(TimecodeEdit::Fraction, QStringLiteral("5"));
    QTest::keyClick(edit_->part(TimecodeEdit::Fraction).edit, Qt::Key_Return);
    // With two decimals the entry counts hundredths, so 5 means .05, or 50 ms, and not .5. The
    // earlier 230 ms are replaced entirely.
    EXPECT_EQ(edit_->timecode(), 1'050);
    EXPECT_EQ(shownTime(*edit_), QStringLiteral("00:00:01.05"));
}

TEST_F(TimecodeEditTest, RejectedKeysCancel) {
    edit_->setTimecode(3'723'004);
    QSignalSpy edited(edit_, &TimecodeEdit::timecodeEdited);
    QSignalSpy changed(edit_, &TimecodeEdit::timecodeChanged);
    const struct {
        Part part;
        const char* typed;
    } rows[] = {
        {TimecodeEdit::Seconds, "a"}, {TimecodeEdit::Hours, "100"}, {TimecodeEdit::Fraction, "-"}};
    // The offending key alone ends the edit, without Return. For "100" the first two digits fit
    // and the third is one too many. Since each row restores the old time, the next starts from
    // the same state.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        startEditing(row.part);
        type(row.part, QString::fromLatin1(row.typed));
        EXPECT_FALSE(editing(*edit_, row.part));
        EXPECT_EQ(shownTime(*edit_), QStringLiteral("01:02:03.004"));
    }
    // Above the limit with no more digits than it: not accepted, so Return does nothing and
    // leaving cancels.
    startEditing(TimecodeEdit::Minutes);
    type(TimecodeEdit::Minutes, QStringLiteral("60"));
    QTest::keyClick(edit_->part(TimecodeEdit::Minutes).edit, Qt::Key_Return);
    // Unlike the rejected keys above, 60 stays in the line edit, so the part is still open after
    // Return.
    EXPECT_TRUE(editing(*edit_, TimecodeEdit::Minutes));
    other_->setFocus();
    EXPECT_FALSE(editing(*edit_, TimecodeEdit::Minutes));
    EXPECT_EQ(shownTime(*edit_), QStringLiteral("01:02:03.004"));
    // The counts cover all four attempts: a cancelled edit reports neither an edit nor a change of
    // time.
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(TimecodeEditTest, LeavingCommitsAChangedEntryAndCancelsOtherwise) {
    edit_->setTimecode(3'723'004);
    QSignalSpy edited(edit_, &TimecodeEdit::timecodeEdited);
    startEditing(TimecodeEdit::Hours);
    // Nothing was typed, so losing the focus closes the line edit and reports no edit.
    other_->setFocus();
    EXPECT_FALSE(editing(*edit_, TimecodeEdit::Hours));
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(shownTime(*edit_), QStringLiteral("01:02:03.004"));

    startEditing(TimecodeEdit::Hours);
    type(TimecodeEdit::Hours, QStringLiteral("7"));
    other_->setFocus();
    EXPECT_FALSE(editing(*edit_, TimecodeEdit::Hours));
    // Counts both departures: the unchanged one added nothing, the changed one is reported once.
    EXPECT_EQ(edited.count(), 1);
    // The single digit 7 is accepted as hours and shown padded to two digits.
    EXPECT_EQ(shownTime(*edit_), QStringLiteral("07:02:03.004"));
}

} // namespace
} // namespace tessarine
