// The text field base and the string, boolean and enumeration edits: cursor placement, sizes
// per text size, the read-only look, and the focus-loss signals in their order.
#include "widget_test_support.h"

#include "common/widgets/booledit.h"
#include "common/widgets/enumedit.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/switchbutton.h"
#include "common/widgets/zvedit.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {
namespace {

using test::TextSizeScope;

// Drives live edits and reads back cursor, sizes, palette, properties and signals. Tests that
// depend on focus or an open list first put the widget in an active window; the others never show
// it. Text sizes go through the shared configuration, to which the edits react at once, so a test
// that changes the size has to leave Medium behind for the next one. Expected pixel sizes sit in
// arrays indexed by the FontSize value.
const QString kLongText = QStringLiteral("A rather long name for a show, longer than the field");

TEST(ZvEdit, KeepsTheCursorAtTheStartUnlessBeingEdited) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new ZvEdit;
    auto* other = new ZvEdit;
    layout->addWidget(edit);
    layout->addWidget(other);
    edit->setMaximumWidth(80);
    ASSERT_TRUE(test::showActive(window));
    other->setFocus();
    edit->setText(kLongText);
    EXPECT_EQ(edit->cursorPosition(), 0);

    // Without focus, the next setText places the cursor by this setting, here after the appended
    // mark.
    edit->setCaretPositionOnFocus(ZvEdit::CaretAtEnd);
    edit->setText(kLongText + QStringLiteral("!"));
    EXPECT_EQ(edit->cursorPosition(), kLongText.size() + 1);

    // While being edited the cursor stays where the field puts it, and leaving places it.
    edit->setCaretPositionOnFocus(ZvEdit::CaretAtStart);
    // Focus has to come before setText here: a focused edit passes over the start setting and
    // keeps QLineEdit's own placement, the end of the new text.
    edit->setFocus();
    edit->setText(kLongText);
    EXPECT_EQ(edit->cursorPosition(), kLongText.size());
    QSignalSpy focusOut(edit, &ZvEdit::focusOut);
    other->setFocus();
    EXPECT_EQ(edit->cursorPosition(), 0);
    EXPECT_EQ(focusOut.count(), 1);
}

TEST(ZvEdit, SizesApplyPerTextSizeAndAMissingOneKeepsTheLast) {
    ZvEdit edit;
    edit.setSizes(QMap<FontSize, QSize>{{Medium, {210, 24}}});
    EXPECT_EQ(edit.maximumWidth(), 210);
    EXPECT_EQ(edit.minimumWidth(), 30);
    EXPECT_EQ(edit.minimumHeight(), 24);
    EXPECT_EQ(edit.maximumHeight(), 24);
    const int pixels[] = {10, 13, 20, 26};
    // The scope ends with each pass, so every size is entered from Medium, and the 210 by 24 the
    // edit must keep is Medium's. The font and the fontsize property still change, as they don't
    // depend on the map.
    for (FontSize size : {Small, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(edit.property("fontsize").toString(), fontSizeName(size));
        EXPECT_EQ(edit.font().pixelSize(), pixels[size]);
        EXPECT_EQ(edit.maximumWidth(), 210);
        EXPECT_EQ(edit.maximumHeight(), 24);
    }
}

TEST(ZvEdit, ReadOnlyLookFollowsReadOnly) {
    ZvEdit edit;
    const QColor normal = edit.palette().color(QPalette::Text);
    edit.setReadOnly(true);
    EXPECT_TRUE(edit.isReadOnly());
    EXPECT_EQ(edit.property("readOnly"), QVariant(true));
    // The colour is read with no event loop in between, so setReadOnly itself has to restyle the
    // edit.
    EXPECT_EQ(edit.palette().color(QPalette::Text), QColor(0xB0B3B5)) << "restyled at once";
    edit.setReadOnly(false);
    EXPECT_EQ(edit.property("readOnly"), QVariant(false));
    EXPECT_EQ(edit.palette().color(QPalette::Text), normal);
}

TEST(StringEdit, ReportsFocusLossBeforeAndAfterTheFieldHandlesIt) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* edit = new StringEdit;
    auto* next = new StringEdit;
    layout->addWidget(edit);
    layout->addWidget(next);
    ASSERT_TRUE(test::showActive(window));
    // The lambdas run inside each emit, so the list shows the true order. editingFinished comes
    // from QLineEdit's own focus-out handling and is the dividing line: focusLost is sent before
    // that handling, focusOut after it.
    QStringList order;
    QObject::connect(edit, &StringEdit::focusLost, edit,
                     [&] { order << QStringLiteral("focusLost"); });
    QObject::connect(edit, &QLineEdit::editingFinished, edit,
                     [&] { order << QStringLiteral("editingFinished"); });
    QObject::connect(edit, &ZvEdit::focusOut, edit, [&] { order << QStringLiteral("focusOut"); });
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("show"));
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_TRUE(next->hasFocus());
    EXPECT_EQ(order, (QStringList{QStringLiteral("focusLost"), QStringLiteral("editingFinished"),
                                  QStringLiteral("focusOut")}));
    EXPECT_EQ(edit->text(), QStringLiteral("show"));
}

TEST(BoolEdit, IsTheSwitchUnderItsOwnName) {
    BoolEdit edit;
    SwitchButton reference;
    EXPECT_STREQ(edit.metaObject()->className(), "tessarine::BoolEdit");
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(edit.sizeHint(), reference.sizeHint());
    }
    // With the animation off the offset reaches its end value during the click, so it can be
    // compared with 1.0 straight away.
    edit.setAnimationEnabled(false);
    QSignalSpy toggled(&edit, &QAbstractButton::toggled);
    edit.resize(edit.sizeHint());
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_TRUE(edit.isChecked());
    EXPECT_EQ(edit.offset(), 1.0F);
    QTest::mouseClick(&edit, Qt::LeftButton);
    EXPECT_FALSE(edit.isChecked());
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_TRUE(toggled.at(0).at(0).toBool());
    EXPECT_FALSE(toggled.at(1).at(0).toBool());
}

TEST(EnumEdit, RestylesWhileOpenAndKeepsItsChoice) {
    EnumEdit edit;
    edit.addItems({QStringLiteral("Realtime"), QStringLiteral("25"), QStringLiteral("29.97 DF")});
    edit.setCurrentIndex(2);
    // The spy starts after the index is set to 2, so a count of zero later means that neither
    // restyling nor closing the list touched the choice.
    QSignalSpy changes(&edit, &QComboBox::currentIndexChanged);
    ASSERT_TRUE(test::showActive(edit));
    edit.showPopup();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit.view()->isVisible(); }));
    const int pixels[] = {10, 13, 20, 26};
    // Medium comes last because set() is called without a scope, and nothing else here would
    // restore it for the tests that follow.
    for (FontSize size : {Huge, Small, Large, Medium}) {
        TextSizeScope::set(size);
        EXPECT_EQ(edit.property("fontsize").toString(), fontSizeName(size));
        EXPECT_EQ(edit.font().pixelSize(), pixels[size]);
        EXPECT_EQ(edit.count(), 3);
        EXPECT_EQ(edit.currentIndex(), 2);
    }
    edit.hidePopup();
    EXPECT_EQ(changes.count(), 0);
    edit.setCurrentIndex(1);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(edit.currentText(), QStringLiteral("25"));
}

} // namespace
} // namespace tessarine
