// The program's compiled-in resources: what the application bundle holds and how, that every
// resource path named by the style sheet or by the code exists, the fonts, the window icon,
// the default log settings, the licence notices and the ZvCommon module directory.
#include "widget_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QResource>
#include <QtCore/QSet>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>

namespace tessarine {
namespace {

// A file that can't be opened gives an empty string, not an error, so callers either assert that
// the text isn't empty or check for content that an empty string can't have.
QString readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Lists files at every depth below the root, without the directories themselves. A root that
// doesn't exist gives an empty list, which the count checks report as 0.
QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// The counts are exact, so adding or removing a resource means changing its row and the total. The
// total is 13 + 225 + 1 + 1 + 1 + 1 = 242.
TEST(ApplicationBundle, HoldsItsEntriesUnderTheirPrefixes) {
    struct Row {
        const char* prefix;
        int entries;
    };
    const Row rows[] = {{":/fonts", 13}, {":/icons", 225}, {":/img", 1},
                        {":/config", 1}, {":/style", 1},   {":/licenses", 1}};
    int total = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.prefix);
        EXPECT_EQ(filesBelow(QString::fromLatin1(row.prefix)).size(), row.entries);
        total += row.entries;
    }
    EXPECT_EQ(total, 242);
    // 220 and 5 add up to the 225 of the row above, so an icon with any other suffix, or with one
    // in capitals, makes a count fall short.
    const QStringList icons = filesBelow(QStringLiteral(":/icons"));
    EXPECT_EQ(icons.filter(QRegularExpression(QStringLiteral("\\.svg$"))).size(), 220);
    EXPECT_EQ(icons.filter(QRegularExpression(QStringLiteral("\\.png$"))).size(), 5);
}

// QResource is asked instead of QFile because it reports how the bytes are stored. QFile unpacks
// compressed data on reading and would hide the difference.
TEST(ApplicationBundle, FontsAreStoredUncompressedAndLargeTextCompressedWithZlib) {
    for (const QString& font : filesBelow(QStringLiteral(":/fonts"))) {
        SCOPED_TRACE(font.toStdString());
        EXPECT_EQ(QResource(font).compressionAlgorithm(), QResource::NoCompression);
    }
    for (const char* text : {":/style/zvblue.qss", ":/licenses/thirdpartyLicenses.txt"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(QResource(QString::fromLatin1(text)).compressionAlgorithm(),
                  QResource::ZlibCompression);
    }
}

TEST(ApplicationBundle, EveryPathTheStyleSheetNamesExists) {
    const QString sheet = readResource(QStringLiteral(":/style/zvblue.qss"));
    ASSERT_FALSE(sheet.isEmpty());
    // The colon must follow the bracket directly, so this finds unquoted resource paths only. The
    // captured part runs up to the closing bracket.
    const QRegularExpression url(QStringLiteral("url\\((:[^)]+)\\)"));
    // A set, because the sheet may use one image in several rules and each path should count once.
    QSet<QString> named;
    for (auto it = url.globalMatch(sheet); it.hasNext();)
        named.insert(it.next().captured(1));
    // The scroll arrows with their hover and pressed images, and the five branch images.
    EXPECT_GE(named.size(), 17);
    // Reached only with a non-empty sheet, and the minimum above keeps the loop from passing on
    // nothing if the pattern stops matching.
    for (const QString& path : named) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_TRUE(QFile::exists(path));
    }
}

// Every resource path written in the framework's and the program's sources, as ":/..." or
// "qrc:/...", names a file of the bundles the program carries.
TEST(ApplicationBundle, EveryPathTheCodeNamesExists) {
    // The capture starts at the colon, so both spellings give the same kind of path. At least one
    // character must follow the folder and its slash, which leaves out bare prefixes such as
    // ":/icons/". A percent sign ends the match before the closing quote, which leaves out paths
    // with placeholders like %1, since those aren't complete names.
    const QRegularExpression literal(QStringLiteral("\"(?:qrc)?(:/?(?:icons|img|fonts|style|config|licenses|QmlModules)/[^\"%]+)\""));
    int found = 0;
    for (const char* folder : {"/Vey", "/app"}) {
        // Reads the sources from disk at the directory compiled in as GLIM_SOURCE_DIR, so the
        // source tree must be there when the test runs.
        QDirIterator it(QStringLiteral(GLIM_SOURCE_DIR) + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.qml")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            QFile file(source);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = literal.globalMatch(text); m.hasNext();) {
                QString path = m.next().captured(1);
                // The slash after the colon is optional in the pattern, but QFile needs it. A
                // literal "qrc:icons/a.svg" is captured as ":icons/a.svg" and becomes
                // ":/icons/a.svg".
                if (!path.startsWith(QLatin1String(":/")))
                    path.insert(1, QLatin1Char('/'));
                SCOPED_TRACE((source + QLatin1String(": ") + path).toStdString());
                EXPECT_TRUE(QFile::exists(path));
                // Counts every occurrence, so a path written in two places counts twice.
                ++found;
            }
        }
    }
    // An iterator over a missing folder simply yields nothing. Without this minimum a wrong source
    // directory would let the test pass with no path checked.
    EXPECT_GT(found, 10);
}

TEST(ApplicationBundle, IconsAreReadableAtTheirOwnSizes) {
    struct Row {
        const char* name;
        QSize size;
    };
    const Row rows[] = {
        {"close.svg", {24, 24}},      {"error-12.svg", {12, 12}},    {"info-18.svg", {18, 18}},
        {"warning-36.svg", {36, 36}}, {"scroll_left.svg", {6, 8}},   {"scroll_up_hover.svg", {8, 6}},
        {"zv_logo.svg", {166, 24}},   {"circle.svg", {24, 24}},      {"branch-open.png", {16, 16}},
        {"vree_backplane.svg", {480, 120}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // size() reads the size from the header or the SVG root without drawing the picture. If
        // the file is missing or no reader handles it, the size is invalid and matches no row.
        EXPECT_EQ(QImageReader(QStringLiteral(":/icons/") + QLatin1String(row.name)).size(), row.size);
    }
    // The rows above check only a few sizes. Here each icon is decoded in full, so a damaged file
    // or a missing image format plugin shows up with the reader's own message.
    for (const QString& icon : filesBelow(QStringLiteral(":/icons"))) {
        SCOPED_TRACE(icon.toStdString());
        QImageReader reader(icon);
        EXPECT_FALSE(reader.read().isNull()) << reader.errorString().toStdString();
    }
}

// Nothing here loads a font, so the families and the application font must have been set up before
// the test starts.
TEST(ApplicationFonts, RegisterUnderTheirFamilyNames) {
    const QStringList families = QFontDatabase::families();
    EXPECT_TRUE(families.contains(QStringLiteral("Open Sans")));
    EXPECT_TRUE(families.contains(QStringLiteral("DejaVu Sans Mono")));
    // The styles the QML fonts ask for exist in the application's family.
    const QStringList styles = QFontDatabase::styles(QStringLiteral("Open Sans"));
    // Case is ignored because a font may spell a style differently, for example SemiBold for
    // Semibold. On failure the styles that were found are printed.
    for (const char* style : {"Regular", "Italic", "Light", "Bold", "Semibold", "ExtraBold"}) {
        SCOPED_TRACE(style);
        EXPECT_TRUE(styles.contains(QLatin1String(style), Qt::CaseInsensitive)) << styles.join(u',').toStdString();
    }
    // Timecodes ask for Roboto Mono and get the shipped monospaced face.
    const QFontInfo mono(QFont(QStringLiteral("Roboto Mono")));
    // QFontInfo describes the font that was really chosen, while QFont::family() would only repeat
    // the requested name.
    EXPECT_EQ(mono.family(), QStringLiteral("DejaVu Sans Mono"));
    EXPECT_TRUE(mono.fixedPitch());
    const QFont application = QApplication::font();
    EXPECT_EQ(application.family(), QStringLiteral("Open Sans"));
    // pixelSize() returns -1 for a font sized in points, so this also checks that the size was
    // given in pixels.
    EXPECT_EQ(application.pixelSize(), 14);
    EXPECT_EQ(application.weight(), QFont::Normal);
}

TEST(ApplicationBundle, WindowIconLoadsInSeveralSizes) {
    const QIcon icon(QStringLiteral(":/img/iconlogozv.ico"));
    ASSERT_FALSE(icon.isNull());
    // An .ico file can hold several pictures, and each size it offers is listed separately.
    EXPECT_GE(icon.availableSizes().size(), 4);
    // The icon is set on the application and read back from there, so the check covers the path a
    // window uses. It stays set for tests that run later in the same process.
    QApplication::setWindowIcon(icon);
    const QImage picture = QApplication::windowIcon().pixmap(QSize(48, 48)).toImage();
    ASSERT_FALSE(picture.isNull());
    // The blue tile of the mark at its centre row's edge.
    EXPECT_TRUE(test::near(picture.pixelColor(6, 24), QColor(0x2185D0), 8));
}

TEST(ApplicationBundle, DefaultLogSettingsPrintAndWriteTheDefaultCategory) {
    const QString xml = readResource(QStringLiteral(":/config/log_settings.xml"));
    EXPECT_TRUE(xml.startsWith(QLatin1String("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    EXPECT_TRUE(xml.contains(QLatin1String("<!DOCTYPE categories>")));
    // The trailing space limits the count to opening tags with attributes. Closing tags and the
    // enclosing categories element don't match.
    EXPECT_EQ(xml.count(QLatin1String("<category ")), 1);
    // The attributes are matched as one run of text, so their order and spacing must stay as they
    // are, even though XML itself wouldn't care.
    EXPECT_TRUE(xml.contains(QLatin1String(
        "id=\"default\" print=\"true\" printToStdout=\"true\" writeToFile=\"true\" fileName=\"vantorix_log\"")));
}

TEST(ApplicationBundle, LicenceNoticesOpenEverySectionWithTheThreeLines) {
    const QString text = readResource(QStringLiteral(":/licenses/thirdpartyLicenses.txt"));
    // A section heading is three lines: a lone #, the name between two groups of five #, and
    // another lone #. Multiline mode lets the caret match at each line start. The line ends must
    // be plain \n, because a \r before them would stop the match.
    const QRegularExpression section(QStringLiteral("^#\\n##### (.+) #####\\n#\\n"),
                                     QRegularExpression::MultilineOption);
    QStringList names;
    for (auto it = section.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    // The file has to begin with a heading, so no text comes before the first section.
    EXPECT_TRUE(text.startsWith(QLatin1String("#\n##### ")));
    for (const char* shipped : {"Open Sans", "DejaVu Sans Mono", "Qt"}) {
        SCOPED_TRACE(shipped);
        EXPECT_TRUE(names.contains(QLatin1String(shipped)));
    }
    // What stands in for the faces Debian does not package is said.
    EXPECT_TRUE(text.contains(QLatin1String("OpenSans-Medium.ttf")));
    EXPECT_TRUE(text.contains(QLatin1String("RobotoMono-Regular.ttf")));
}

TEST(ComponentModule, DirectoryFileListsTheTypesInTheirFixedOrder) {
    const QString qmldir = readResource(QStringLiteral(":/QmlModules/ZvCommon/qmldir"));
    ASSERT_FALSE(qmldir.isEmpty());
    EXPECT_TRUE(qmldir.startsWith(QLatin1String("module ZvCommon\n")));
    EXPECT_TRUE(qmldir.contains(QLatin1String("singleton Colors 1.0 Colors.qml")));
    // The full order of the module's 83 entries (82 QML types and the script library); the
    // files present appear as a subsequence of it.
    const QStringList order = QStringLiteral(
        "ZvButton ZvComboBox ZvFlatButton ButtonColorGroup ZvFrame ZvHeaderListView ZvIcon ZvLabel "
        "ZvListView ZvListCellBackground ZvMenu ZvMenuItem ZvMenuSeparator ZvProgressBar "
        "ZvRoundedFrame ZvSwitch ZvQMLWidget ZvRadioButton ZvScrollBar ZvScrollBarArrow "
        "ZvScrollBarHandle ZvSplitView ZvSplitViewHandle ZvTimecodeDisplay DigitInputField "
        "FileBrowser FileBrowserHeader FileListRowDelegate FileListHeaderDelegate HorizontalBorder "
        "MediaStateIcon ServerFilesColumnModel ServerUsbColumnModel UsbBrowser UsbBrowserHeader "
        "UsbListRowDelegate UsbListHeaderDelegate ShrinkableFrame ShrinkableFrameHeader Styles "
        "Colors VerticalBorder ZvDialog ImageSequenceInputValues ZvTextInput ZvDraggableMouseArea "
        "ZvNotificationPopups ZvNotification NotificationDialog ZvNotificationStatusBar "
        "NotificationScripts StillImageDialog ImportMediaDialog ImportStorageDialog "
        "ImageSequenceEdit MediaFileListView StillImagesEdit ZvTabButton ZvTabBar "
        "StillImageDurationValidator ZvSlider ZvSliderBar ZvSliderHandle ZvTupleInput "
        "MediaSlotPanel ShrinkableItem FlatButtonColorGroup SidePanel MediaPropertiesList "
        "TupleInput ColorAdjustmentPage GeometryAdjustmentPage ZvToolTip ZvToolTipLabel "
        "VolumeAdjustmentPage DigitInputFieldSeparator ZvFlickable ZvNumberInput StatusIcon "
        "ConnectDialog ServerRowDelegate FileTransferIndicator ZvSidewaysWheel")
            .split(u' ', Qt::SkipEmptyParts);
    ASSERT_EQ(order.size(), 83);
    // Matches one type line with its optional singleton word, the name, version 1.0 and the file.
    // "singleton Colors 1.0 Colors.qml" gives Colors and Colors.qml. Other lines, such as the
    // module line, don't match and are skipped.
    const QRegularExpression entry(QStringLiteral("^(?:singleton )?(\\w+) 1\\.0 (\\S+)$"),
                                   QRegularExpression::MultilineOption);
    // Starts below index 0, so that ZvButton, the first name in the order, can pass as the first
    // entry.
    qsizetype position = -1;
    int types = 0;
    for (auto it = entry.globalMatch(qmldir); it.hasNext();) {
        const auto match = it.next();
        const qsizetype at = order.indexOf(match.captured(1));
        SCOPED_TRACE(match.captured(0).toStdString());
        // Strictly greater does three jobs. A name out of order has a smaller index, a repeated
        // name has the same index, and an unknown name gives -1, which is never greater than
        // position. Gaps are fine: ZvButton at 0 may be followed directly by ZvFrame at 4.
        EXPECT_GT(at, position);
        position = at;
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/QmlModules/ZvCommon/") + match.captured(2)));
        ++types;
    }
    // Makes sure the loop ran at all, since a changed line format would otherwise match nothing
    // and pass.
    EXPECT_GE(types, 1);
}

} // namespace
} // namespace tessarine
