// The modeline list's delegate painted into images: headings, translucent modeline labels, tag
// chips at the right end, dimmed rows, and margins that follow the text size.
#include "modeline_test_support.h"

#include "common/outputs/modelineitemdelegate.h"

#include <gtest/gtest.h>

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <vector>

namespace tessarine::test {
namespace {

// The highlight has no red and no green, so isChip never takes it for a chip and any red found on
// a selected row comes from the label alone.
const QColor kHighlight(0, 0, 200);

struct Row {
    QString label;
    QStringList tags;
    bool dimmed = false;
    bool selected = false;
};

// The list widget only lends its font and palette and acts as the delegates' parent; nothing is
// shown. Delegates live on the stack of a test body, so they are gone before the fixture destroys
// the list, which would otherwise delete them as its children.
class ModelineItemDelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        QFont font = QApplication::font();
        // A fixed pixel size keeps text widths independent of the screen's resolution.
        font.setPixelSize(14);
        list.setFont(font);
        QPalette palette = list.palette();
        palette.setColor(QPalette::Highlight, kHighlight);
        list.setPalette(palette);
    }

    QModelIndex indexOf(const Row& row) {
        auto* item = new QStandardItem(row.label);
        // A row without tags leaves the role unset instead of holding an empty list. The tests use
        // such rows as headings.
        if (!row.tags.isEmpty())
            item->setData(row.tags, ModelineItemDelegate::kTagsRole);
        item->setData(row.dimmed, ModelineItemDelegate::kDimmedRole);
        model.appendRow(item);
        return item->index();
    }

    // Each call appends a new row to the model and paints it alone at the image's origin, so
    // measured columns and rows are also offsets within the item.
    QImage paint(ModelineItemDelegate& delegate, const Row& row, QSize size = {400, 30}) {
        QImage image(size, QImage::Format_ARGB32);
        // Over opaque black, a blended channel shows the alpha directly: white at alpha 178 reads
        // as 178.
        image.fill(Qt::black);
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        option.state =
            QStyle::State_Enabled | (row.selected ? QStyle::State_Selected : QStyle::State_None);
        option.palette = list.palette();
        option.font = list.font();
        QPainter painter(&image);
        delegate.paint(&painter, option, indexOf(row));
        return image;
    }

    int advance(const QString& text, bool bold = false) const {
        QFont font = list.font();
        if (bold)
            font.setWeight(QFont::Bold);
        return QFontMetrics(font).horizontalAdvance(text);
    }

    QWidget list;
    QStandardItemModel model;
};

// Chip pixels are green over black or the highlight; label pixels are grey (red = green = blue).
bool isChip(QRgb pixel) {
    // The limit of 20 still admits text on a dimmed chip: green 76 darkened by text of about 63 %
    // leaves about 28. Grey label pixels fail because their green does not exceed their red.
    return qGreen(pixel) >= 20 && qRed(pixel) <= 20 && qGreen(pixel) > qRed(pixel) + 15;
}

struct Span {
    int first;
    int last;
};

// Runs of chip pixels along the row.
std::vector<Span> chipSpans(const QImage& image, int y) {
    std::vector<Span> spans;
    for (int x = 0; x < image.width(); ++x) {
        if (!isChip(image.pixel(x, y)))
            continue;
        // One missing column is bridged, two are not: after a last column of 10, column 12 extends
        // the span and column 13 starts another. Chips three columns apart therefore stay
        // separate.
        if (!spans.empty() && spans.back().last >= x - 2)
            spans.back().last = x;
        else
            spans.push_back({x, x});
    }
    return spans;
}

// The brightest red channel among pixels that are not chips, left of `right`.
int brightestLabelRed(const QImage& image, int right) {
    // Background and chip edges have no red, so the maximum is the label's strongest pixel. The
    // result is 0 when there is no label ink.
    int brightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < right; ++x)
            if (!isChip(image.pixel(x, y)))
                brightest = std::max(brightest, qRed(image.pixel(x, y)));
    return brightest;
}

// First and last columns with label ink (red channel above the threshold).
Span inkColumns(const QImage& image, int threshold) {
    // The inverted start lets the first ink pixel set both ends. Without ink the span stays
    // inverted, with last at -1. Chips need no exclusion here, as their green holds no red.
    Span span{image.width(), -1};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qRed(image.pixel(x, y)) > threshold) {
                span.first = std::min(span.first, x);
                span.last = std::max(span.last, x);
            }
    return span;
}

TEST_F(ModelineItemDelegateTest, HeadingIsBoldOpaqueWhiteWithoutChips) {
    ModelineItemDelegate delegate(&list);
    const QString heading = QStringLiteral("Standard formats");
    const QImage image = paint(delegate, {heading, {}});

    // Modeline labels reach only about 178, so 250 tells opaque text from translucent text.
    EXPECT_GE(brightestLabelRed(image, image.width()), 250);
    EXPECT_TRUE(chipSpans(image, 15).empty());
    // Drawn bold: the ink runs as far as the bold advance, well past the regular one.
    ASSERT_GT(advance(heading, true) - advance(heading), 4);
    // Threshold 40 skips the faintest antialiased edges. The bold advance is at least 5 pixels
    // longer than the regular one, more than the tolerance of 3 below, so regular text could not
    // pass.
    const Span ink = inkColumns(image, 40);
    EXPECT_NEAR(ink.first, delegate.horizontalMargin(), 2);
    EXPECT_NEAR(ink.last, delegate.horizontalMargin() + advance(heading, true), 3);
}

TEST_F(ModelineItemDelegateTest, ModelineLabelIsTranslucentAndFirstTagIsTheRightmostChip) {
    ModelineItemDelegate delegate(&list);
    const QImage image = paint(delegate, {QStringLiteral("1920 x 1080p @ 60 Hz"),
                                          {QStringLiteral("Preferred"), QStringLiteral("HDR")}});

    // Spans come in left to right order, so chips[1] is the rightmost chip and belongs to the
    // first tag.
    const std::vector<Span> chips = chipSpans(image, 15);
    ASSERT_EQ(chips.size(), 2u);
    const int margin = delegate.horizontalMargin();
    const int gap = delegate.verticalMargin();
    // Columns are counted from 0 and the last one is inclusive: with a margin of 5 in 400 pixels
    // the chip ends at column 394.
    EXPECT_NEAR(chips[1].last, image.width() - margin - 1, 1);
    EXPECT_NEAR(chips[1].last - chips[1].first + 1, advance(QStringLiteral("Preferred")) + 10, 2);
    // Neighbouring chips are separated by the vertical margin, not the horizontal one.
    EXPECT_NEAR(chips[0].last, chips[1].first - gap - 1, 2);
    EXPECT_NEAR(chips[0].last - chips[0].first + 1, advance(QStringLiteral("HDR")) + 10, 2);
    // Full green where the chip has no text: its top row inside the rounding.
    const QRgb fill = image.pixel((chips[1].first + chips[1].last) / 2, gap + 1);
    EXPECT_EQ(QColor(fill), QColor(0, 255, 127));

    // White at alpha 178 over black.
    EXPECT_NEAR(brightestLabelRed(image, chips[0].first), 178, 6);
}

TEST_F(ModelineItemDelegateTest, DimmedSelectedRowKeepsAnOpaqueHighlight) {
    ModelineItemDelegate delegate(&list);
    const QString label = QStringLiteral("1280 x 720p @ 50 Hz");
    // The two trailing flags are dimmed and selected.
    const QImage image = paint(delegate, {label, {QStringLiteral("Preferred")}, true, true});

    // Between label and chip: the highlight as it is.
    const int between = delegate.horizontalMargin() + advance(label) + 20;
    EXPECT_EQ(QColor(image.pixel(between, 2)), kHighlight);

    // Label at 30 %: white at 178 and 0.3 over the highlight's red of 0.
    const std::vector<Span> chips = chipSpans(image, 15);
    ASSERT_EQ(chips.size(), 1u);
    // This comes to 53.4, the product of both opacities, since the background adds no red.
    EXPECT_NEAR(brightestLabelRed(image, chips[0].first), 255 * 0.3 * 178 / 255, 5);

    // Chip at 30 % over the highlight; its text at 90 %: darker than 30 % text could make it.
    const int gap = delegate.verticalMargin();
    const QColor fill(image.pixel((chips[0].first + chips[0].last) / 2, gap + 1));
    EXPECT_NEAR(fill.green(), 255 * 0.3, 3);
    // The highlight shows through the chip: 140 from its blue and 38.1 from the chip's give about
    // 178.
    EXPECT_NEAR(fill.blue(), 200 * 0.7 + 127 * 0.3, 3);
    // Inside the rounding, where only the chip and its text are.
    const int radius = (image.height() - 2 * gap) / 2;
    int darkest = 255;
    for (int y = gap + 2; y < image.height() - gap - 2; ++y)
        for (int x = chips[0].first + radius; x <= chips[0].last - radius; ++x)
            if (isChip(image.pixel(x, y)))
                darkest = std::min(darkest, qGreen(image.pixel(x, y)));
    // This is about 0.63, which takes the chip's green from about 76 down to 28. Text at 30 %
    // would leave about 60, far outside the tolerance.
    const double textAlpha = 0.9 * 178 / 255;
    EXPECT_NEAR(darkest, fill.green() * (1 - textAlpha), 6);
}

TEST_F(ModelineItemDelegateTest, MarginsFollowTheTextSize) {
    struct Case {
        FontSize size;
        int horizontal;
        int vertical;
    };
    const Case cases[] = {{Small, 3, 2}, {Medium, 5, 3}, {Large, 7, 4}, {Huge, 10, 6}};
    // Made before the loop, so an existing delegate has to follow every change of size.
    ModelineItemDelegate delegate(&list);
    for (const Case& c : cases) {
        TextSizeScope size(c.size);
        SCOPED_TRACE(c.size);
        EXPECT_EQ(delegate.horizontalMargin(), c.horizontal);
        EXPECT_EQ(delegate.verticalMargin(), c.vertical);
    }
    // A delegate made while the size is huge starts with its margins.
    TextSizeScope huge(Huge);
    ModelineItemDelegate made(&list);
    EXPECT_EQ(made.horizontalMargin(), 10);
    EXPECT_EQ(made.verticalMargin(), 6);
}

TEST_F(ModelineItemDelegateTest, HugeTextInsetsLabelAndChips) {
    TextSizeScope huge(Huge);
    ModelineItemDelegate delegate(&list);
    const QImage image =
        paint(delegate, {QStringLiteral("3840 x 2160p @ 30 Hz"), {QStringLiteral("Preferred")}},
              {400, 40});

    const Span ink = inkColumns(image, 40);
    EXPECT_GE(ink.first, 10);
    EXPECT_LE(ink.first, 12);

    const std::vector<Span> chips = chipSpans(image, 20);
    ASSERT_EQ(chips.size(), 1u);
    // A 40 pixel row with margins of 6 has a chip 28 high, whose corners round by at most 14
    // columns. Column 15 therefore meets the chip at its full height.
    const int column = chips[0].first + 15;
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        if (isChip(image.pixel(column, y))) {
            // The top keeps the first hit and the bottom the last, so text pixels in between that
            // fail isChip do not matter.
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_EQ(top, 6);
    EXPECT_EQ(bottom, 40 - 6 - 1);
}

TEST_F(ModelineItemDelegateTest, SizeHintMakesRoomForTheChips) {
    ModelineItemDelegate delegate(&list);
    // The plain delegate measures the same index with the same option, so the differences are only
    // what the modeline delegate adds.
    QStyledItemDelegate plain(&list);
    QStyleOptionViewItem option;
    option.font = list.font();
    const QModelIndex tagged = indexOf({QStringLiteral("1920 x 1080p @ 60 Hz"),
                                        {QStringLiteral("Preferred"), QStringLiteral("HDR")}});
    const QSize base = plain.sizeHint(option, tagged);
    const QSize hint = delegate.sizeHint(option, tagged);
    // Each of the two tags adds its text's advance and one vertical margin.
    EXPECT_EQ(hint.width(), base.width() + advance(QStringLiteral("Preferred")) +
                                advance(QStringLiteral("HDR")) + 2 * delegate.verticalMargin());
    EXPECT_EQ(hint.height(), base.height() + delegate.horizontalMargin());

    const QModelIndex heading = indexOf({QStringLiteral("EDID formats"), {}});
    // Without tags nothing is added to the width; the height is not compared here.
    EXPECT_EQ(delegate.sizeHint(option, heading).width(), plain.sizeHint(option, heading).width());
}

} // namespace
} // namespace tessarine::test
