// The outputs page as the main window installs it: the chassis titled with the server's address,
// both video outputs with their not-connected icons, the audio section, the page's width by text
// size, and "Reset to defaults", checked by what it did to the server's outputs.
#include "output_modes.h"
#include "outputs_fixture.h"
#include "panel_rows.h"

#include "common/config/configuration.h"
#include "common/session/guifeed.h"
#include "common/session/connectionprovider.h"
#include "common/models/objecttreemodel.h"
#include "common/outputs/audiooutputitem.h"
#include "common/outputs/chassisview.h"
#include "common/outputs/outputitem.h"
#include "common/outputs/outputmodel.h"
#include "common/outputs/outputspage.h"
#include "common/outputs/outputview.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvlabel.h"
#include "common/widgets/zvmenu.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/zvsplitter.h"
#include "framework/qt_message_capture.h"
#include "support/patience.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QApplication>
#include <QtGui/QUndoStack>

namespace tessarine::test {
namespace {

// The visible text of a row of labels, in order.
QString rowText(const QWidget* row) {
    QStringList parts;
    for (const ZvLabel* label : row->findChildren<ZvLabel*>(Qt::FindDirectChildrenOnly))
        parts << label->text();
    return parts.join(QString());
}

void setTextSize(FontSize size) {
    Session::instance()->configuration()->setValue(ConfigurationOption::TEXT_SIZE,
                                                   QVariant::fromValue(size));
}

// The menu a button or slot just popped up, with its actions' texts.
ZvMenu* poppedMenu(QWidget* owner) {
    const QList<ZvMenu*> menus = owner->findChildren<ZvMenu*>();
    return menus.isEmpty() ? nullptr : menus.last();
}

TEST(OutputsPageOffline, BeforeAnyConnection) {
    QtMessageCapture log;
    ZvSplitter* page = createOutputsPage();
    auto* chassis = page->findChild<ChassisView*>();
    auto* view = page->findChild<OutputView*>();
    ASSERT_TRUE(chassis && view);
    EXPECT_EQ(view->objectName(), "playerTab-outputs-widget");
    // Empty before the first connection; the last one's address after it.
    EXPECT_EQ(chassis->item()->addressLabel()->text(),
              Session::instance()->connectionProvider()->hostAddress());
    EXPECT_EQ(chassis->item()->productLabel()->text(), "Vantorix Vree");
    EXPECT_TRUE(chassis->item()->isExpanded());
    EXPECT_EQ(view->outputItem(1)->titleLabel()->text(), "Output 2");
    EXPECT_FALSE(view->audioOutputItem()->previewSwitch()->isEnabled());

    // Only a replica that never held the server's system object refuses; one kept from an
    // earlier link still names it.
    if (!Session::instance()->objectTreeModel()->index(QStringLiteral("/device/system")).isValid()) {
        const int commands = Session::instance()->getQUndoStack()->count();
        view->resetOutputs();
        EXPECT_TRUE(log.contains("Failed to reset outputs"));
        EXPECT_EQ(Session::instance()->getQUndoStack()->count(), commands);
    }

    // Widths follow the text size at once; other options leave them.
    setTextSize(Huge);
    EXPECT_EQ(view->minimumWidth(), 840);
    EXPECT_EQ(chassis->minimumWidth(), 720);
    Session::instance()->configuration()->setValue(ConfigurationOption::OUTPUTS_SPLITTER,
                                                   QVariantList{10, 20});
    EXPECT_EQ(view->minimumWidth(), 840);
    setTextSize(Small);
    EXPECT_EQ(view->minimumWidth(), 342);
    EXPECT_EQ(chassis->minimumWidth(), 270);
    view->updateMinimumWidth(static_cast<FontSize>(7));
    chassis->updateMinimumWidth(static_cast<FontSize>(-1));
    EXPECT_EQ(view->minimumWidth(), 342);
    EXPECT_EQ(chassis->minimumWidth(), 270);
    setTextSize(Medium);

    view->outputItem(1)->showContextMenu();
    ZvMenu* menu = poppedMenu(view->outputItem(1));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), "Copy settings to Output 1");
    EXPECT_FALSE(menu->actions().at(0)->isEnabled());
    menu->close();
    delete page;
}

TEST(ChassisPicture, KeepsItsProportionsAtAnyWidth) {
    ChassisView view;
    QWidget* picture = view.item()->picture();
    ASSERT_TRUE(picture->hasHeightForWidth());
    const double ratio = double(picture->heightForWidth(800)) / 800;
    EXPECT_GT(ratio, 0.0);
    EXPECT_NEAR(picture->heightForWidth(400) / 400.0, ratio, 0.01);
    EXPECT_NEAR(picture->heightForWidth(1600) / 1600.0, ratio, 0.01);
}

using OutputsPageTest = OutputsServerTest;

TEST_F(OutputsPageTest, ShowsTheServerAndResetsItsOutputs) {
    std::unique_ptr<ZvSplitter> page(createOutputsPage());
    auto* chassis = page->findChild<ChassisView*>();
    auto* view = page->findChild<OutputView*>();

    EXPECT_EQ(rowText(chassis->item()->addressLabel()->parentWidget()),
              "127.0.0.1 - Vantorix Vree");
    OutputItem* first = view->outputItem(0);
    EXPECT_EQ(first->serverLabel()->text(), "127.0.0.1");
    EXPECT_EQ(first->titleLabel()->text(), "Output 1");
    ASSERT_NE(first->model(), nullptr);
    QAbstractItemModelTester tester(first->model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(first->connectionIcon()->isHidden()) << "a display is connected";
    EXPECT_FALSE(first->connectionIcon()->isEnabled());
    // Each display runs its preferred mode from the start: the monitor's 1080p60 and the
    // DisplayPort display's 2560x1440 at 699.5 MHz over 2720 by 1559 (164.958 Hz).
    const struct {
        const char* display;
        const char* resolution;
        const char* refreshRate;
    } shown[] = {{"2200W", "1920 x 1080", "60 Hz"}, {"LG ULTRAGEAR", "2560 x 1440", "164.958 Hz"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shown[i].display);
        const VideoOutputConfiguration* panel = view->outputItem(i)->configuration();
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return valueOf(*panel, QStringLiteral("Resolution:")) == shown[i].resolution; },
            tessarine::testing::patienceMs(10000)))
            << valueOf(*panel, QStringLiteral("Resolution:")).toStdString();
        EXPECT_EQ(valueOf(*panel, QStringLiteral("Display:")), shown[i].display);
        EXPECT_EQ(valueOf(*panel, QStringLiteral("Refresh rate:")), shown[i].refreshRate);
    }
    EXPECT_TRUE(view->audioOutputItem()->previewSwitch()->isEnabled());
    // The audio section follows the session's own feed models.
    const std::string previewFeed = pathOf(*objects()->previewFeed());
    ASSERT_TRUE(peer.send(R"({"op":"invoke","path":")" + previewFeed +
                          R"(/methods/selectAudioDevice","value":{"device":"xlr"}})"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->audioOutputItem()->previewSwitch()->value().toInt() == 2; },
        tessarine::testing::patienceMs(10000)));

    // Away from the preferred mode, then back through the page's menu.
    const std::string output = pathOf(*objects()->output1());
    const QString preferred = objects()->output1()->preferredModelineId();
    QString other;
    for (const QString& mode : objects()->output1()->supportedModes())
        if (mode != preferred && !mode.contains('i'))
            other = mode;
    ASSERT_FALSE(other.isEmpty());
    first->model()->sendModelineId(other, false);
    ASSERT_TRUE(serverReaches(output, "modelineId", other.toStdString()));

    view->showContextMenu();
    ZvMenu* menu = poppedMenu(view);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->text(), "Reset to defaults");
    menu->actions().at(0)->trigger();
    menu->close();
    EXPECT_TRUE(serverReaches(output, "modelineId", preferred.toStdString()));
}

// The page names each output preview (PRW) or program (PGM) by the first and the second
// mapping of the player; the server draws each feed by the view of the mapping onto the output.
// Both must agree, as the server comes, after a swap on the page and after a reset.
TEST_F(OutputsPageTest, EachOutputIsNamedForTheFeedTheServerDrawsThere) {
    std::unique_ptr<ZvSplitter> page(createOutputsPage());
    auto* view = page->findChild<OutputView*>();
    ASSERT_NE(view, nullptr);
    page->show();
    // The feed the server draws on the output: the view of the mapping onto it.
    const auto drawnThere = [&](const QString& output) {
        std::string views;
        for (const char* mapping : {"/device/players/0/mappings/0", "/device/players/0/mappings/1"})
            if (serverValue(mapping, "target").asString() == output.toStdString())
                views += serverValue(mapping, "view").asString();
        return views == "preview"   ? QStringLiteral("preview")
               : views == "program" ? QStringLiteral("program_rgb")
                                    : QString();
    };
    const auto shown = [&](int item) {
        return view->outputItem(item)->configuration()->targetSwitch()->value().toString();
    };
    const auto agree = [&] {
        QString text;
        for (int item = 0; item < 2; ++item) {
            const OutputModel* model = view->outputItem(item)->model();
            const QString name = model->index(0, 0).data().toString();
            text +=
                QStringLiteral("%1 shown %2 drawn %3; ").arg(name, shown(item), drawnThere(name));
            if (name.isEmpty() || shown(item).isEmpty() || shown(item) != drawnThere(name))
                return std::make_pair(false, text);
        }
        return std::make_pair(true, text);
    };
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return agree().first; }, tessarine::testing::patienceMs(10000)))
        << agree().second.toStdString();
    EXPECT_NE(shown(0), shown(1));

    // The operator gives the first output the other feed.
    VideoOutputConfiguration* panel = view->outputItem(0)->configuration();
    const QString before = shown(0);
    panel->targetSwitch()->buttons().at(before == QStringLiteral("preview") ? 1 : 0)->click();
    ASSERT_NE(panel->confirmationDialog(), nullptr);
    panel->confirmationDialog()->handleConfirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(0) != before && agree().first; },
                                tessarine::testing::patienceMs(10000)))
        << agree().second.toStdString();

    // Back to the defaults: the same agreement.
    view->showContextMenu();
    ZvMenu* menu = poppedMenu(view);
    ASSERT_NE(menu, nullptr);
    menu->actions().at(0)->trigger();
    menu->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(0) == before && agree().first; },
                                tessarine::testing::patienceMs(10000)))
        << agree().second.toStdString();
}

} // namespace
} // namespace tessarine::test
