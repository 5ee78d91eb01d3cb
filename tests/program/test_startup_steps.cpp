// The start-up steps that main() is made of: the geometry option, the graphics API choice and
// names, and the command line's texts.
#include "commandline.h"
#include "graphicsapi.h"
#include "windowgeometry.h"

#include <gtest/gtest.h>

#include <QtCore/QCommandLineParser>
#include <QtQuick/QQuickWindow>

#include <optional>

namespace tessarine::test {
namespace {

TEST(WindowGeometry, AcceptsSizeWithOptionalPositionAndNothingElse) {
    struct Case {
        const char* text;
        std::optional<QRect> expected;
    };
    const Case cases[] = {
        {"1280x720", QRect(0, 0, 1280, 720)},
        {"1280x720+100+50", QRect(100, 50, 1280, 720)},
        {"1x1+0+0", QRect(0, 0, 1, 1)},
        // Too large for a 32-bit number: counts as 0.
        {"1280x720+99999999999+50", QRect(0, 50, 1280, 720)},
        {"99999999999x720", QRect(0, 0, 0, 720)},
        {"1280X720", std::nullopt},
        {"1280x720+100", std::nullopt},
        {"1280x720-100-50", std::nullopt},
        {" 1280x720", std::nullopt},
        {"1280x720 ", std::nullopt},
        {"1280x720\n", std::nullopt},
        {"x720", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWindowGeometry(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(GraphicsApi, NamesFollowTheNumbersWithQuestionMarksOutside) {
    const QStringList names = {"Unknown", "Software", "OpenVG", "OpenGL",    "Direct3D11",
                               "Vulkan",  "Metal",    "Null",   "Direct3D12"};
    for (int api = 0; api < names.size(); ++api)
        EXPECT_EQ(graphicsApiName(api), names[api]) << api;
    EXPECT_EQ(graphicsApiName(9), "?");
    EXPECT_EQ(graphicsApiName(-1), "?");
}

TEST(GraphicsApi, OptionValuesChooseTheirApiInAnyCaseAndOthersChangeNothing) {
    const QSGRendererInterface::GraphicsApi before = QQuickWindow::graphicsApi();
    const QString backendBefore = QQuickWindow::sceneGraphBackend();
    // The hardware interfaces show in graphicsApi(), the others as the scene-graph back end.
    struct Case {
        const char* value;
        QSGRendererInterface::GraphicsApi expected;
        const char* backend;
    };
    const Case cases[] = {
        {"METAL", QSGRendererInterface::Metal, ""},
        {"metal", QSGRendererInterface::Metal, ""},
        {"gl", QSGRendererInterface::Metal, ""},
        {"", QSGRendererInterface::Metal, ""},
        {"Vulkan", QSGRendererInterface::Vulkan, ""},
        {"direct3d", QSGRendererInterface::Direct3D11, ""},
        {"opengl", QSGRendererInterface::OpenGL, ""},
        {"openGL ", QSGRendererInterface::OpenGL, ""},
        {"SOFTWARE", QSGRendererInterface::OpenGL, "software"},
        {"openvg", QSGRendererInterface::OpenGL, "openvg"},
    };
    for (const Case& c : cases) {
        applyGraphicsApi(QString::fromLatin1(c.value));
        if (*c.backend)
            EXPECT_EQ(QQuickWindow::sceneGraphBackend(), c.backend) << '"' << c.value << '"';
        else
            EXPECT_EQ(QQuickWindow::graphicsApi(), c.expected) << '"' << c.value << '"';
    }
    QQuickWindow::setGraphicsApi(before);
    QQuickWindow::setSceneGraphBackend(backendBefore);
}

TEST(CommandLine, OptionsTakeTheirValuesByShortAndLongNames) {
    struct Case {
        QStringList arguments;
        const char* option;
        const char* value;
    };
    const Case cases[] = {
        {{"-c", "10.0.0.5"}, "connect", "10.0.0.5"},
        {{"--connect=10.0.0.5"}, "c", "10.0.0.5"},
        {{"-r", "vulkan"}, "renderer", "vulkan"},
        {{"--geometry", "800x600+1+2"}, "geometry", "800x600+1+2"},
    };
    for (const Case& c : cases) {
        QCommandLineParser parser;
        ProgramOptions options;
        options.addTo(parser);
        ASSERT_TRUE(parser.parse(QStringList{"program"} + c.arguments)) << c.option;
        EXPECT_EQ(parser.value(QString::fromLatin1(c.option)), c.value) << c.option;
    }
    QCommandLineParser parser;
    ProgramOptions options;
    options.addTo(parser);
    ASSERT_TRUE(parser.parse({"program", "-d", "--cat", "--default-config"}));
    EXPECT_TRUE(parser.isSet(options.debug));
    EXPECT_TRUE(parser.isSet(options.cat));
    EXPECT_TRUE(parser.isSet(options.defaultConfig));
    EXPECT_FALSE(parser.isSet(options.connect));
    EXPECT_FALSE(parser.parse({"program", "--unknown"}));
    EXPECT_FALSE(parser.parse({"program", "--connect"}));
}

} // namespace
} // namespace tessarine::test
