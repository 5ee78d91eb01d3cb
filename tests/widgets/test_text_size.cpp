// Following the text size: the property that the style sheet reads, the repolish that makes
// it apply to a widget and all its descendants, and what a stored TEXT_SIZE reads as.
#include "widget_test_support.h"

#include "common/widgets/textsize.h"
#include "common/widgets/zvcheckbox.h"
#include "common/widgets/zvmenu.h"

#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {
namespace {

using test::CountingStyle;
using test::TextSizeScope;

TEST(FontSizeConversion, ReadsStoredValues) {
    struct Row {
        const char* name;
        QVariant value;
        FontSize expected;
    };
    const Row rows[] = {
        {"FontSize", QVariant::fromValue(Huge), Huge},
        {"int", QVariant(2), Large},
        // Text converts only through the enumeration's names, which this plain enumeration
        // does not publish.
        {"numeric text", QVariant(QStringLiteral("3")), Small},
        {"unconvertible text", QVariant(QStringLiteral("enormous")), Small},
        {"size", QVariant(QSize(4, 4)), Small},
        {"nothing", QVariant(), Small},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fontSizeFromVariant(row.value), row.expected);
    }
    EXPECT_EQ(fontSizeName(Small), QStringLiteral("small"));
    EXPECT_EQ(fontSizeName(Huge), QStringLiteral("huge"));
    EXPECT_TRUE(fontSizeName(static_cast<FontSize>(4)).isEmpty());
}

TEST(SetPropertyAndRepolish, PolishesTheWidgetAndEveryDescendantOnce) {
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    auto* middle = new QWidget;
    layout->addWidget(middle);
    auto* deep = new QLabel(QStringLiteral("deep"), new QWidget(middle));
    container.ensurePolished();

    CountingStyle* style = CountingStyle::instance();
    style->start();
    setPropertyAndRepolish(&container, "fontsize", QStringLiteral("huge"));
    style->stop();

    EXPECT_EQ(container.property("fontsize").toString(), QStringLiteral("huge"));
    EXPECT_FALSE(middle->property("fontsize").isValid()) << "only the given widget gets the property";
    EXPECT_EQ(style->count(&container), 1);
    EXPECT_EQ(style->count(middle), 1);
    EXPECT_EQ(style->count(deep), 1);
    EXPECT_EQ(style->total(), 4);
}

TEST(SetPropertyAndRepolish, AppliesTheSheetToTheNewValue) {
    QLabel label(QStringLiteral("text"));
    label.ensurePolished();
    setPropertyAndRepolish(&label, "title", true);
    EXPECT_EQ(label.font().pixelSize(), 22);
    EXPECT_EQ(label.font().weight(), QFont::Light);
}

TEST(SetPropertyAndRepolish, LeavesWhatWasNeverPolishedToItsFirstPolish) {
    // A panel still being built: one part measured already (polished), two not.
    QWidget container;
    auto* layout = new QVBoxLayout(&container);
    auto* measured = new QLabel(QStringLiteral("measured"));
    auto* fresh = new QLabel(QStringLiteral("fresh"));
    auto* titled = new QLabel(QStringLiteral("titled"));
    layout->addWidget(measured);
    layout->addWidget(fresh);
    layout->addWidget(titled);
    measured->ensurePolished();

    CountingStyle* style = CountingStyle::instance();
    style->start();
    setPropertyAndRepolish(&container, "fontsize", QStringLiteral("huge"));
    style->stop();
    EXPECT_EQ(container.property("fontsize").toString(), QStringLiteral("huge"));
    // The container and what was styled before are styled again; the rest waits.
    EXPECT_EQ(style->count(&container), 1);
    EXPECT_EQ(style->count(measured), 1);
    EXPECT_EQ(style->total(), 2);

    // A widget without children given a property of its own is styled at once, for good.
    style->start();
    setPropertyAndRepolish(titled, "title", true);
    EXPECT_EQ(titled->font().pixelSize(), 22);
    container.ensurePolished();
    style->stop();
    EXPECT_EQ(style->count(titled), 1);
    // The rest takes the container's properties in with its first polish.
    EXPECT_EQ(style->count(fresh), 1);
    EXPECT_TRUE(fresh->testAttribute(Qt::WA_WState_Polished));
}

TEST(TextSizeFollowing, OtherOptionsLeaveTheWidgetAlone) {
    ZvMenu menu;
    ZvCheckBox box;
    CountingStyle* style = CountingStyle::instance();
    style->start();
    test::configuration()->setValue(MEDIA_SPLITTER, QByteArray("state"));
    style->stop();
    EXPECT_EQ(style->count(&menu), 0);
    EXPECT_EQ(style->count(&box), 0);
    EXPECT_EQ(menu.property("fontsize").toString(), QStringLiteral("medium"));
}

TEST(TextSizeFollowing, OpenMenuTakesTheNewSizeAtOnce) {
    ZvMenu menu(QStringLiteral("Title"));
    menu.addAction(QStringLiteral("One"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(menu.isVisible());
    const int mediumHeight = menu.sizeHint().height();
    {
        TextSizeScope huge(Huge);
        EXPECT_EQ(menu.property("fontsize").toString(), QStringLiteral("huge"));
        EXPECT_EQ(menu.font().pixelSize(), 28);
        EXPECT_GT(menu.sizeHint().height(), mediumHeight);
    }
    EXPECT_EQ(menu.property("fontsize").toString(), QStringLiteral("medium"));
}

TEST(TextSizeFollowing, ChosenSizeIsReadBackFromTheSettingsFile) {
    TextSizeScope huge(Huge);
    // Reopening the store reads the file again.
    test::configuration()->useTemporaryStorage(true);
    test::configuration()->useTemporaryStorage(false);
    EXPECT_EQ(configuredFontSize(), Huge);
    ZvCheckBox box;
    EXPECT_EQ(box.property("fontsize").toString(), QStringLiteral("huge"));
}

TEST(TextSizeFollowing, UnreadableStoredSizeComesUpSmall) {
    // The settings file holds text where a text size belongs.
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                       QCoreApplication::applicationName());
    settings.setValue(QStringLiteral("TEXT_SIZE"), QStringLiteral("enormous"));
    settings.sync();
    test::configuration()->useTemporaryStorage(true);
    test::configuration()->useTemporaryStorage(false);
    ZvMenu menu;
    ZvCheckBox box;
    EXPECT_EQ(menu.property("fontsize").toString(), QStringLiteral("small"));
    EXPECT_EQ(box.property("fontsize").toString(), QStringLiteral("small"));
    EXPECT_EQ(box.size(), QSize(18, 18));
    test::configuration()->resetValue(TEXT_SIZE);
}

} // namespace
} // namespace tessarine
