// The application style sheet: it parses, it applies per "fontsize" and "keyboardfocus" at
// once, and the names it selects on agree with what the widgets that carry them set.
#include "widget_test_support.h"

#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/zvcheckbox.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtTest/QTest>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

namespace tessarine {
namespace {

QString styleSheet() {
    QFile file(QStringLiteral(":/style/zvblue.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QStringList warnings;

void collectWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtWarningMsg || type == QtCriticalMsg)
        warnings << message;
}

TEST(StyleSheet, ParsesWithoutComplaint) {
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collectWarning);
    QWidget widget;
    widget.setStyleSheet(styleSheet());
    widget.ensurePolished();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    EXPECT_TRUE(styleSheet().startsWith(QLatin1String("/*")));
}

// Values a property takes in the sheet's selectors, as [name="value"].
QSet<QString> selectorValues(const QString& sheet, const QString& property) {
    QSet<QString> values;
    const QRegularExpression selector(QStringLiteral("\\[%1=\"([^\"]*)\"\\]").arg(property));
    for (auto it = selector.globalMatch(sheet); it.hasNext();)
        values.insert(it.next().captured(1));
    return values;
}

TEST(StyleSheet, SizeVariantsCoverEveryTextSizeTheCodeSets) {
    const QString sheet = styleSheet();
    const QSet<QString> sizes{fontSizeName(Small), fontSizeName(Medium), fontSizeName(Large),
                              fontSizeName(Huge)};
    // The audio network message is given all four sizes as "container", not only two.
    EXPECT_EQ(selectorValues(sheet, QStringLiteral("container")), sizes);
    EXPECT_EQ(selectorValues(sheet, QStringLiteral("fontsize")), sizes);
    // Focus and state properties are compared as the strings the widgets set.
    EXPECT_EQ(selectorValues(sheet, QStringLiteral("keyboardfocus")),
              (QSet<QString>{QStringLiteral("true"), QStringLiteral("false")}));
    EXPECT_EQ(selectorValues(sheet, QStringLiteral("state")),
              (QSet<QString>{QStringLiteral("error"), QStringLiteral("toohigh"),
                             QStringLiteral("toolow"), QStringLiteral("left")}));
}

TEST(StyleSheet, APanesPlaceFlagsStyleThePaneItselfOnly) {
    // A splitter restyles only the pane whose "first" or "last" changes, not what the pane
    // holds: no rule may reach inside a pane through them.
    const QString sheet = styleSheet();
    const QRegularExpression rule(QStringLiteral("([^{}]+)\\{"));
    const QRegularExpression flag(QStringLiteral("\\[(first|last)=\"[^\"]*\"\\]"));
    int flagged = 0;
    for (auto it = rule.globalMatch(sheet); it.hasNext();) {
        for (const QString& selector : it.next().captured(1).split(u',')) {
            QRegularExpressionMatch last;
            for (auto found = flag.globalMatch(selector); found.hasNext();)
                last = found.next();
            if (!last.hasMatch())
                continue;
            ++flagged;
            const QString after = selector.mid(last.capturedEnd()).trimmed();
            EXPECT_FALSE(after.contains(u' ') || after.contains(u'>'))
                << selector.trimmed().toStdString();
        }
    }
    EXPECT_GT(flagged, 0);
}

TEST(StyleSheet, ObjectNamesAreTheOnesTheBuildingWidgetsSet) {
    const QString sheet = styleSheet();
    // The media collection header builds a grid and a list button, no stack button.
    EXPECT_TRUE(sheet.contains(QLatin1String("#mediaPanelWidget-collections-grid-button")));
    EXPECT_TRUE(sheet.contains(QLatin1String("#mediaPanelWidget-collections-list-button")));
    EXPECT_FALSE(sheet.contains(QLatin1String("stack-button")));
    // The cue action dialog names its duration edit "transitionDurationEdit".
    EXPECT_TRUE(sheet.contains(QLatin1String("tessarine--CueActionDialog tessarine--DoubleEdit#transitionDurationEdit")));
    EXPECT_FALSE(sheet.contains(QLatin1String("cueActionDialog-transitionDurationEdit")));
}

TEST(StyleSheet, ContainerSizesApplyToTheMessageFrame) {
    QFrame frame;
    frame.setObjectName(QStringLiteral("danteEnabledMessage"));
    const int heights[] = {26, 32, 48, 64};
    for (FontSize size : {Small, Medium, Large, Huge}) {
        SCOPED_TRACE(size);
        setPropertyAndRepolish(&frame, "container", fontSizeName(size));
        EXPECT_EQ(frame.minimumHeight(), heights[size]);
    }
}

TEST(StyleSheet, KeyboardFocusLookFollowsTheStringProperty) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new PushButton(QString(), QStringLiteral("Before"), nullptr);
    auto* button = new PushButton(QString(), QStringLiteral("Target"), nullptr);
    // A child of the button is polished again with it.
    auto* badge = new QLabel(QStringLiteral("!"), button);
    layout->addWidget(before);
    layout->addWidget(button);
    ASSERT_TRUE(test::showActive(window));
    before->setFocus(Qt::OtherFocusReason);

    test::CountingStyle* style = test::CountingStyle::instance();
    style->start();
    QTest::keyClick(before, Qt::Key_Tab);
    style->stop();
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(button->property("keyboardfocus").metaType(), QMetaType::fromType<QString>());
    EXPECT_GE(style->count(badge), 1);
    const QImage tabbed = button->grab().toImage();
    EXPECT_TRUE(test::near(tabbed.pixelColor(button->width() / 2, 0), QColor(Qt::white), 8));
    QTest::mouseClick(button, Qt::LeftButton);
    const QImage clicked = button->grab().toImage();
    EXPECT_FALSE(test::near(clicked.pixelColor(button->width() / 2, 0), QColor(Qt::white), 60));
}

} // namespace
} // namespace tessarine
