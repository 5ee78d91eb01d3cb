// A feed's strips on a narrow feed: where two players share the least window beside the Units
// drawer, a feed's rows get about 150 px at the medium text size. The transport buttons and the
// footer fold to two rows and the playback digits shrink a little, so that every text and
// button still shows whole; widened again, each strip takes back its one-row look and its
// digits their whole size.
#include "player_widgets_fixture.h"

#include "common/player/feedwidgetfooter.h"
#include "common/player/playbackcontrols.h"
#include "common/player/playbacktimecodes.h"
#include "common/player/timecodedisplay.h"

#include <QtCore/QFile>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <ostream>

namespace tessarine::test {
namespace {

struct Narrow {
    FontSize textSize;
    // The room a feed's rows get with two players beside the drawer on a 1280 px window.
    int width;
    const char* name;
};

void PrintTo(const Narrow& narrow, std::ostream* out) { *out << narrow.name; }

const Narrow kNarrow[] = {{Small, 115, "small"}, {Medium, 150, "medium"}, {Large, 225, "large"}};

constexpr int kWide = 800;

class NarrowFeedStripsTest : public PlayerWidgetTest, public ::testing::WithParamInterface<Narrow> {
protected:
    void SetUp() override {
        PlayerWidgetTest::SetUp();
        // The sizes the program shows: its style sheet gives each text size its fonts.
        QFile sheet(QStringLiteral(":/style/zvblue.qss"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
        qApp->setStyleSheet(QString::fromUtf8(sheet.readAll()));
        configuration()->setValue(TEXT_SIZE, QVariant::fromValue(GetParam().textSize));

        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        timecodes = new PlaybackTimecodes(&window);
        previewControls = new PlaybackControls(PlaybackViewMode::Preview, &window);
        programControls = new PlaybackControls(PlaybackViewMode::Program, &window);
        previewFooter = new FeedWidgetFooter(PlaybackViewMode::Preview, &window);
        programFooter = new FeedWidgetFooter(PlaybackViewMode::Program, &window);
        strips = {timecodes, previewControls, programControls, previewFooter, programFooter};
        for (QWidget* strip : strips)
            layout->addWidget(strip);
        // An out point ahead of the playhead: "Time left:" shows too.
        timecodes->setOutpoint(3725.5);
        timecodes->setPosition(3599.125);
        window.setFixedWidth(kWide);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void TearDown() override {
        window.hide();
        qApp->setStyleSheet(QString());
        PlayerWidgetTest::TearDown();
    }

    // What of a strip an operator cannot read or click whole: a text or button outside the strip,
    // two buttons over one another, a text wider than its label. Empty when all is whole.
    static QStringList cutWidgets(QWidget* strip) {
        QStringList faults;
        const QString stripName = QString::fromLatin1(strip->metaObject()->className()) +
                                  QLatin1Char(' ') + strip->objectName();
        if (strip->width() > strip->parentWidget()->width())
            faults << stripName + QStringLiteral(" is wider than its feed");
        QList<QRect> buttons;
        for (QWidget* child : strip->findChildren<QWidget*>()) {
            auto* label = qobject_cast<QLabel*>(child);
            auto* button = qobject_cast<QAbstractButton*>(child);
            if ((!label && !button) || !child->isVisibleTo(strip) ||
                (label && label->text().isEmpty()))
                continue;
            const QString name = stripName + QStringLiteral(": ") + child->objectName() +
                                 QLatin1Char(' ') + (label ? label->text() : QString());
            const QRect place(child->mapTo(strip, QPoint(0, 0)), child->size());
            if (!strip->rect().contains(place))
                faults << name + QStringLiteral(" lies outside the strip");
            if (label && QFontMetrics(label->font()).horizontalAdvance(label->text()) >
                             label->contentsRect().width())
                faults << name + QStringLiteral(" is cut: ") +
                              QString::number(
                                  QFontMetrics(label->font()).horizontalAdvance(label->text())) +
                              QStringLiteral(" px in ") +
                              QString::number(label->contentsRect().width());
            if (button) {
                for (const QRect& other : buttons)
                    if (other.intersects(place))
                        faults << name + QStringLiteral(" lies over another button");
                buttons << place;
            }
        }
        return faults;
    }
    QStringList cutWidgets() const {
        QStringList faults;
        for (QWidget* strip : strips)
            faults << cutWidgets(strip);
        return faults;
    }
    // Waits until the strips have folded or unfolded and the window has laid them out again.
    void waitUntilWhole() {
        // Checked right after, with what is still cut.
        (void)QTest::qWaitFor([&] { return cutWidgets().isEmpty(); }, 10000);
        EXPECT_EQ(cutWidgets().join(QLatin1Char('\n')).toStdString(), "");
    }
    static bool oneRow(const PlaybackControls* controls) {
        QList<int> tops;
        for (auto* button : controls->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(controls))
                tops << button->y();
        return !tops.isEmpty() && tops.count(tops.first()) == tops.size();
    }

    QWidget window;
    PlaybackTimecodes* timecodes = nullptr;
    PlaybackControls* previewControls = nullptr;
    PlaybackControls* programControls = nullptr;
    FeedWidgetFooter* previewFooter = nullptr;
    FeedWidgetFooter* programFooter = nullptr;
    QList<QWidget*> strips;
};

TEST_P(NarrowFeedStripsTest, EveryTextAndButtonShowsWholeAndWidenedTheStripsLookAsBefore) {
    ASSERT_NO_FATAL_FAILURE(waitUntilWhole());
    const int digits = timecodes->playhead()->font().pixelSize();
    ASSERT_GT(digits, 0);
    EXPECT_TRUE(oneRow(previewControls) && oneRow(programControls));
    EXPECT_FALSE(previewFooter->isFolded() || programFooter->isFolded());

    window.setFixedWidth(GetParam().width);
    ASSERT_NO_FATAL_FAILURE(waitUntilWhole());
    // Nine buttons and the footer's volume beside four end actions need more than the room:
    // they fold rather than lie over one another or past the edge.
    EXPECT_TRUE(previewControls->isFolded());
    EXPECT_FALSE(oneRow(previewControls));
    EXPECT_TRUE(previewFooter->isFolded() && programFooter->isFolded());
    // The digits shrink only as far as they must, no further than three quarters.
    for (TimecodeDisplay* display : {timecodes->playhead(), timecodes->remaining()}) {
        const int size = display->font().pixelSize();
        EXPECT_LT(size, digits) << display->text().toStdString();
        EXPECT_GE(4 * size, 3 * digits) << display->text().toStdString();
        QFont larger = display->font();
        larger.setPixelSize(size + 1);
        EXPECT_GT(QFontMetrics(larger).horizontalAdvance(display->text()),
                  display->contentsRect().width());
    }

    window.setFixedWidth(kWide);
    ASSERT_NO_FATAL_FAILURE(waitUntilWhole());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return oneRow(previewControls) && oneRow(programControls); }, 10000));
    EXPECT_FALSE(previewControls->isFolded() || programControls->isFolded());
    EXPECT_FALSE(previewFooter->isFolded() || programFooter->isFolded());
    EXPECT_EQ(timecodes->playhead()->font().pixelSize(), digits);
    EXPECT_EQ(timecodes->remaining()->font().pixelSize(), digits);
}

// The text size changed while the feed is narrow: the digits fit from the new size's, not from
// the size they had before; changed back, they are as they were.
TEST_P(NarrowFeedStripsTest, ATextSizeChangedOnANarrowFeedFitsTheDigitsAfresh) {
    if (GetParam().textSize == Small)
        GTEST_SKIP() << "no smaller text size fits the feed beside the drawer";
    const auto smaller = static_cast<FontSize>(static_cast<int>(GetParam().textSize) - 1);
    window.setFixedWidth(GetParam().width);
    ASSERT_NO_FATAL_FAILURE(waitUntilWhole());
    TimecodeDisplay* playhead = timecodes->playhead();
    const int narrowDigits = playhead->font().pixelSize();

    configuration()->setValue(TEXT_SIZE, QVariant::fromValue(smaller));
    ASSERT_NO_FATAL_FAILURE(waitUntilWhole());
    EXPECT_LT(playhead->font().pixelSize(), narrowDigits);
    // The smaller size's digits, shrunk only where they must: one pixel more no longer fits.
    QFont larger = playhead->font();
    larger.setPixelSize(larger.pixelSize() + 1);
    EXPECT_TRUE(playhead->minimumSizeHint().width() < playhead->sizeHint().width());
    const bool wholeSize = playhead->sizeHint().width() <= playhead->contentsRect().width();
    if (!wholeSize)
        EXPECT_GT(QFontMetrics(larger).horizontalAdvance(playhead->text()),
                  playhead->contentsRect().width());

    configuration()->setValue(TEXT_SIZE, QVariant::fromValue(GetParam().textSize));
    ASSERT_NO_FATAL_FAILURE(waitUntilWhole());
    EXPECT_EQ(playhead->font().pixelSize(), narrowDigits);
}

INSTANTIATE_TEST_SUITE_P(AtEachTextSize, NarrowFeedStripsTest, ::testing::ValuesIn(kNarrow),
                         [](const ::testing::TestParamInfo<Narrow>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tessarine::test
