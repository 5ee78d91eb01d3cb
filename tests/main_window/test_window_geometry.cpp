// The window's size and position live in the configuration: saved on every resize and move,
// restored at start, cut to the screen and kept on it.
#include "main_window_fixture.h"

#include "common/config/configurationdialog.h"
#include "common/shell/mainmenu.h"
#include "common/widgets/mainnavigationbar.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/textsize.h"
#include "support/patience.h"

#include <QtGui/QScreen>

#include <cmath>

namespace tessarine::test {
namespace {

using WindowGeometry = MainWindowTest;

QRect screenArea() { return QGuiApplication::primaryScreen()->virtualGeometry(); }

TEST_F(WindowGeometry, AStoredSizeLargerThanTheScreenIsCutToIt) {
    ASSERT_EQ(screenArea().size(), QSize(1920, 1080)) << "the test program's screen";
    struct Case {
        QSize stored;
        QSize shown;
    };
    for (const Case& c :
         {Case{QSize(5000, 3000), QSize(1920, 1080)}, Case{QSize(1500, 4000), QSize(1500, 1080)},
          Case{QSize(1600, 800), QSize(1600, 800)}}) {
        SCOPED_TRACE(c.stored.width());
        window.reset();
        ASSERT_NO_FATAL_FAILURE(makeWindow({c.stored, QPoint(0, 0), false}));
        EXPECT_EQ(window->size(), c.shown);
    }
}

TEST_F(WindowGeometry, ARestoredWindowLiesWhollyOnTheScreen) {
    struct Case {
        const char* name;
        QPoint stored;
        QPoint shown;
    };
    // A window of 1500 x 700 on 1920 x 1080.
    for (const Case& c :
         {Case{"inside", QPoint(100, 120), QPoint(100, 120)},
          Case{"far right and below", QPoint(5000, 5000), QPoint(420, 380)},
          Case{"its corner on the screen's last pixel", QPoint(1919, 1079), QPoint(420, 380)},
          Case{"most of it off the right edge", QPoint(1800, 50), QPoint(420, 50)},
          Case{"left of and above the screen", QPoint(-300, -200), QPoint(0, 0)}}) {
        SCOPED_TRACE(c.name);
        window.reset();
        ASSERT_NO_FATAL_FAILURE(makeWindow({QSize(1500, 700), c.stored, false}));
        EXPECT_EQ(window->pos(), c.shown);
        EXPECT_TRUE(screenArea().contains(QRect(window->pos(), window->size())));
    }
}

// The OUTPUTS page takes the pane sizes the last window left, once it stands in the window.
TEST_F(WindowGeometry, TheOutputsPaneSizesOfTheLastWindowComeBack) {
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    auto outputsPage = [this] {
        window->navigationBar()->setActiveTab(MainWindow::OutputsTab);
        return qobject_cast<ZvSplitter*>(window->page(MainWindow::OutputsTab));
    };
    ZvSplitter* page = outputsPage();
    ASSERT_TRUE(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible() && page->width() > 1000; },
                                tessarine::testing::patienceMs(5000)));
    const QList<int> before = page->sizes();
    // Far from the first window's own split, which leans the other way.
    page->setSizes({page->width() / 4, page->width() - page->width() / 4});
    const QList<int> chosen = page->sizes();
    ASSERT_NE(chosen, before);
    page->saveConfiguration();

    window.reset();
    ASSERT_NO_FATAL_FAILURE(makeWindow());
    page = outputsPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->isVisible() && page->width() > 1000; },
                                tessarine::testing::patienceMs(5000)));
    // The split, whatever width the page has by then.
    const auto share = [](const QList<int>& sizes) {
        return double(sizes.value(0)) / (sizes.value(0) + sizes.value(1));
    };
    ASSERT_EQ(page->sizes().size(), 2);
    EXPECT_NEAR(share(page->sizes()), share(chosen), 0.01);
    EXPECT_GT(std::abs(share(page->sizes()) - share(before)), 0.1);
}

TEST_F(WindowGeometry, SizeAndPositionAreSavedAsTheyChange) {
    ASSERT_NO_FATAL_FAILURE(makeWindow({QSize(1500, 700), QPoint(10, 20), false}));
    window->resize(1650, 760);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1650, 760); },
                                tessarine::testing::patienceMs(5000)));
    EXPECT_EQ(configuration()->value(MAINWINDOW_SIZE).toSize(), QSize(1650, 760));
    window->move(200, 150);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->pos() == QPoint(200, 150); },
                                tessarine::testing::patienceMs(5000)));
    EXPECT_EQ(configuration()->value(MAINWINDOW_POSITION).toPoint(), QPoint(200, 150));

    // The next window starts where this one ended.
    window.reset();
    window = std::make_unique<MainWindow>();
    EXPECT_EQ(window->size(), QSize(1650, 760));
    EXPECT_EQ(window->pos(), QPoint(200, 150));
}

// The operator's window size outlives a text size change, either way: a smaller text once cut
// the window to its size hint, two thirds of the screen.
TEST_F(WindowGeometry, ATextSizeChangeKeepsTheSizeTheOperatorGave) {
    configuration()->resetValue(TEXT_SIZE);
    ASSERT_NO_FATAL_FAILURE(makeWindow({QSize(1500, 700), QPoint(0, 0), false}));
    window->resize(1800, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1800, 1000); },
                                tessarine::testing::patienceMs(5000)));

    window->mainMenu()->openConfigurationDialog();
    auto* dialog = window->findChild<ConfigurationDialog*>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return dialog->isVisible(); }, tessarine::testing::patienceMs(5000)));
    SwitchSelect* textSize = nullptr;
    for (SwitchSelect* select : dialog->findChildren<SwitchSelect*>())
        if (!select->buttons().isEmpty() && select->buttons().first()->text() == "Small")
            textSize = select;
    ASSERT_TRUE(textSize);
    for (const auto& [text, size] : {std::pair{"Small", Small}, std::pair{"Medium", Medium}}) {
        SCOPED_TRACE(text);
        PushButton* segment = nullptr;
        for (PushButton* button : textSize->buttons())
            if (button->text() == text)
                segment = button;
        ASSERT_TRUE(segment);
        segment->click();
        EXPECT_EQ(fontSizeFromVariant(configuration()->value(TEXT_SIZE)), size);
        // The window is handled from a 300 ms single shot started by the choice; a longer one
        // started after it runs after it.
        bool fitted = false;
        QTimer::singleShot(400, window.get(), [&] { fitted = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return fitted; }, tessarine::testing::patienceMs(10000)));
        EXPECT_EQ(window->size(), QSize(1800, 1000));
        EXPECT_EQ(configuration()->value(MAINWINDOW_SIZE).toSize(), QSize(1800, 1000));
    }
    dialog->hide();
    configuration()->resetValue(TEXT_SIZE);
}

} // namespace
} // namespace tessarine::test
