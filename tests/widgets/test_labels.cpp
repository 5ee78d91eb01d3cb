// The labels: the text size and chainable setters of the base label, eliding at the end or in
// the middle, bindable labels that follow the model they are mapped to, vertical labels that
// paint their text turned, and icon labels.
#include "widget_test_support.h"

#include "common/widgets/bindablelabel.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/iconlabel.h"
#include "common/widgets/verticallabel.h"
#include "common/widgets/zvlabel.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QDataWidgetMapper>
#include <QtWidgets/QLayout>

namespace tessarine {
namespace {

using test::TextSizeScope;

// Long enough to be cut at the 140 px that the eliding tests use, with known words at both ends to
// tell the modes apart.
const QString kSentence = QStringLiteral("The quick brown fox jumps over the lazy dog");
// The single ellipsis character that QFontMetrics puts into elided text, not three full stops.
const QChar kEllipsis(0x2026);

TEST(ZvLabel, FollowsTheTextSizeFromConstructionOn) {
    ZvLabel label(QStringLiteral("Text"));
    EXPECT_EQ(label.property("fontsize").toString(), QStringLiteral("medium"));
    // Indexed by the FontSize value, so the order must follow the enum: Small reads 11 and Huge
    // reads 28.
    const int pixels[] = {11, 14, 21, 28};
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        EXPECT_EQ(label.property("fontsize").toString(), fontSizeName(size));
        EXPECT_EQ(label.font().pixelSize(), pixels[size]) << "the style sheet applied at once";
    }
    TextSizeScope large(Large);
    // This label is made after the change, so no change signal reaches it: its constructor has to
    // read the present size itself.
    ZvLabel made;
    EXPECT_EQ(made.property("fontsize").toString(), QStringLiteral("large"));
}

TEST(ZvLabel, ChainableSettersPolishOnlyWhereTheyPromise) {
    ZvLabel label;
    // The child is there only to show that polishing the label does not spread to the widgets
    // inside it.
    auto* child = new QWidget(&label);
    test::CountingStyle* style = test::CountingStyle::instance();
    // Counting starts once both widgets exist, and is read once before withClass and once after,
    // so each polish can be put down to one setter.
    style->start();
    ZvLabel* same = label.withName(QStringLiteral("serverName"))->withProperty("title", true);
    EXPECT_EQ(same, &label);
    EXPECT_EQ(label.objectName(), QStringLiteral("serverName"));
    EXPECT_TRUE(label.property("title").toBool());
    EXPECT_EQ(style->count(&label), 0) << "withProperty does not polish";
    label.withClass("Data");
    EXPECT_EQ(label.property("class").toString(), QStringLiteral("Data"));
    EXPECT_EQ(style->count(&label), 1);
    EXPECT_EQ(style->count(child), 0) << "the label alone is polished";
    style->stop();
    // The selector on "class" now applies: the data colour of the style sheet.
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0xB0B3B5));
}

TEST(ZvLabel, ReportsDoubleClicks) {
    ZvLabel label(QStringLiteral("00"));
    QSignalSpy clicks(&label, &ZvLabel::mouseDoubleClicked);
    QTest::mouseDClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

TEST(ElidedLabel, ElidesAtTheEndOrInTheMiddleOnlyWhenSwitchedOn) {
    const struct {
        const char* name;
        bool elided;
        Qt::TextElideMode mode;
    } rows[] = {{"off", false, Qt::ElideRight},
                {"end", true, Qt::ElideRight},
                {"middle", true, Qt::ElideMiddle},
                {"start", true, Qt::ElideLeft}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ElidedLabel label;
        // The switch, the mode and the width are in place before the text, so setText has all it
        // needs to cut the text at once.
        label.setIsElided(row.elided);
        label.setElideMode(row.mode);
        label.resize(140, 30);
        // Shown, so that resizes reach the label at once.
        label.show();
        label.setText(kSentence);
        EXPECT_EQ(label.fullText(), kSentence);
        if (!row.elided) {
            EXPECT_EQ(label.text(), kSentence) << "the widget cuts it, the label does not";
            continue;
        }
        // The expected text comes from the label's own font metrics, so the check holds whatever
        // font the machine supplies.
        EXPECT_EQ(label.text(), label.fontMetrics().elidedText(kSentence, row.mode, 140));
        EXPECT_TRUE(label.text().contains(kEllipsis));
        EXPECT_LE(label.getTextWidth(label.text()), 140);
        if (row.mode == Qt::ElideRight)
            EXPECT_TRUE(label.text().startsWith(QStringLiteral("The quick")));
        if (row.mode == Qt::ElideMiddle) {
            EXPECT_TRUE(label.text().startsWith(QStringLiteral("The")));
            EXPECT_TRUE(label.text().endsWith(QStringLiteral("dog")));
        }
        // Wide enough again: the full text.
        label.resize(label.sizeHint().width() + 10, 30);
        EXPECT_EQ(label.text(), kSentence);
        // Narrow again after showing everything: the cut must start from the kept full text each
        // time, in both directions.
        label.resize(140, 30);
        EXPECT_TRUE(label.text().contains(kEllipsis));
    }
}

TEST(ElidedLabel, KeepsAMinimumWidthAndItsFullTextWidthAsHint) {
    ElidedLabel label;
    label.setText(kSentence);
    const QFontMetrics metrics(label.font());
    // The narrowest useful text is one wide letter on each side of the dots. The width comes from
    // the label's font, not from a fixed number.
    EXPECT_EQ(label.minimumWidth(),
              metrics.size(Qt::TextSingleLine, QStringLiteral("W...W")).width());
    EXPECT_EQ(label.sizeHint().width(), metrics.size(Qt::TextSingleLine, kSentence).width());
    // QWidget::resize holds a size to the minimum, so asking for 1 px gives the minimum width.
    label.resize(1, 30);
    EXPECT_EQ(label.width(), label.minimumWidth());
}

TEST(ElidedLabel, SwitchingElidingOnWaitsForTheNextTextOrResize) {
    ElidedLabel label;
    label.resize(140, 30);
    label.show();
    label.setText(kSentence);
    label.setIsElided(true);
    EXPECT_EQ(label.text(), kSentence);
    // One pixel less is enough. The same size again would send no resize event, and the text would
    // stay uncut.
    label.resize(139, 30);
    EXPECT_TRUE(label.text().contains(kEllipsis));

    // With no text there is nothing to cut, so the resize below must not bring back the old
    // sentence or leave a lone ellipsis.
    label.setText(QString());
    EXPECT_TRUE(label.text().isEmpty());
    label.resize(60, 30);
    EXPECT_TRUE(label.text().isEmpty()) << "resizes do nothing without a text";
}

TEST(ElidedLabel, ElidesAgainWhenTheTextSizeChanges) {
    ElidedLabel label;
    label.setIsElided(true);
    label.resize(200, 30);
    label.setText(kSentence);
    const QString medium = label.text();
    {
        TextSizeScope huge(Huge);
        EXPECT_EQ(label.property("fontsize").toString(), QStringLiteral("huge"));
        EXPECT_LT(label.text().size(), medium.size())
            << "a larger font leaves room for fewer letters";
        // The width is read from the label and not taken as 200, so the check holds even if the
        // new font makes the label wider.
        EXPECT_EQ(label.text(),
                  label.fontMetrics().elidedText(kSentence, Qt::ElideRight, label.width()));
        EXPECT_EQ(label.sizeHint().width(), label.getTextWidth(kSentence));
    }
    // Going back must give exactly the first cut, which works only if the full text was kept and
    // not the shorter one.
    EXPECT_EQ(label.text(), medium);
}

TEST(BindableLabel, FollowsTheModelItIsMappedTo) {
    QStandardItemModel model(2, 1);
    model.setData(model.index(0, 0), QStringLiteral("Player 1"));
    model.setData(model.index(1, 0), kSentence);
    BindableLabel label;
    label.setIsElided(true);
    label.resize(140, 30);
    label.show();
    QDataWidgetMapper mapper;
    mapper.setModel(&model);
    // The mapper writes column 0 into the property named "text", so the property's setter must
    // also renew the full text and the cut.
    mapper.addMapping(&label, 0, "text");
    mapper.toFirst();
    EXPECT_EQ(label.fullText(), QStringLiteral("Player 1"));
    EXPECT_EQ(label.text(), QStringLiteral("Player 1"));
    // The mapper passes on a change in its current row at once, without toFirst being called
    // again.
    model.setData(model.index(0, 0), QStringLiteral("Program"));
    EXPECT_EQ(label.fullText(), QStringLiteral("Program"));
    mapper.toNext();
    EXPECT_EQ(label.fullText(), kSentence);
    EXPECT_TRUE(label.text().contains(kEllipsis));
    // A resize shows what the model gave, not an earlier text.
    label.resize(label.sizeHint().width() + 10, 30);
    EXPECT_EQ(label.text(), kSentence);
    // The meta object names the class only if the class has its own Q_OBJECT; otherwise the name
    // of its base would appear here.
    EXPECT_STREQ(label.metaObject()->className(), "tessarine::BindableLabel");
}

// The bounding box of the pixels that differ from the ground.
QRect inkOf(const QImage& image, QColor ground) {
    // Starts as a null rectangle, which a union ignores, so the result is the exact box of the
    // pixels found and stays empty when there are none.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!test::near(image.pixelColor(x, y), ground, 40))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

TEST(VerticalLabel, SizeHintIsTheTurnedTextAndTheTextIsPaintedTurned) {
    VerticalLabel label(QStringLiteral("COLLAPSED SECTION"));
    const QFontMetrics metrics(label.font());
    // Turned by a quarter, the line's height becomes the width and its advance the height.
    const QSize hint(metrics.height(), metrics.horizontalAdvance(label.text()));
    EXPECT_EQ(label.sizeHint(), hint);
    EXPECT_EQ(label.minimumSizeHint(), hint);
    label.resize(hint);

    const QColor ground(0x08141B);
    QImage bottomUp(hint, QImage::Format_ARGB32);
    bottomUp.fill(ground);
    label.render(&bottomUp);
    // Only the direction changes between the two pictures; text, size and ground stay the same, so
    // a difference must come from the turn.
    label.setIsTextClockwise(true);
    QImage topDown(hint, QImage::Format_ARGB32);
    topDown.fill(ground);
    label.render(&topDown);

    // Text painted level would be cut to the narrow width and give a low box. A box more than
    // three times as high as wide shows that it was turned.
    for (const QImage* image : {&bottomUp, &topDown}) {
        const QRect ink = inkOf(*image, ground);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.height(), 3 * ink.width()) << "the text runs down the label";
        EXPECT_GT(ink.height(), hint.height() / 2);
    }
    EXPECT_NE(bottomUp, topDown);
    test::saveScreenshot(bottomUp, QStringLiteral("vertical-label-bottom-up"));
    test::saveScreenshot(topDown, QStringLiteral("vertical-label-top-down"));
}

TEST(IconLabel, HoldsTheIconAndATextOnlyWhenGiven) {
    const QIcon icon(QStringLiteral(":/icons/info-18.svg"));
    IconLabel iconOnly(icon, QString());
    EXPECT_EQ(iconOnly.layout()->count(), 1);
    EXPECT_EQ(iconOnly.findChildren<ZvLabel*>().size(), 0);
    const auto* picture = qobject_cast<QLabel*>(iconOnly.layout()->itemAt(0)->widget());
    ASSERT_TRUE(picture);
    // Measured in device independent pixels, because on a scaled screen the pixmap holds more real
    // ones, 30 x 30 at a factor of 2.
    EXPECT_EQ(picture->pixmap().deviceIndependentSize().toSize(), QSize(15, 15));
    EXPECT_EQ(iconOnly.cursor().shape(), Qt::PointingHandCursor);

    IconLabel withText(icon, QSize(24, 24), QStringLiteral("Info"));
    ASSERT_EQ(withText.layout()->count(), 2);
    auto* text = qobject_cast<ZvLabel*>(withText.layout()->itemAt(1)->widget());
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), QStringLiteral("Info"));
    // The text has become a child of the icon label, so it is shown and deleted with it.
    EXPECT_EQ(text->parentWidget(), &withText);
}

} // namespace
} // namespace tessarine
