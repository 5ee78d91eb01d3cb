// The video output panel's texts for what the server may report, case by case, over wrappers of
// a scene of the test's own; and the link-rate table.
#include "local_outputs.h"
#include "panel_rows.h"

#include "common/outputs/linkratetext.h"
#include "common/outputs/outputmodel.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvlabel.h"

namespace tessarine::test {
namespace {

TEST(LinkRateText, ReadsAsTheServersCodesMean) {
    const std::pair<int, const char*> cases[] = {
        {6, "1.62 Gbps (RBR)"},         {8, "2.16 Gbps"},
        {9, "2.43 Gbps"},               {10, "2.70 Gbps (HBR)"},
        {12, "3.24 Gbps (RBR2)"},       {16, "4.32 Gbps"},
        {20, "5.40 Gbps (HBR2)"},       {30, "8.10 Gbps (HBR3)"},
        {1000, "10.0 Gbps (UHBR10)"},   {1350, "13.5 Gbps (UHBR13.5)"},
        {2000, "20.0 Gbps (UHBR20)"},   {675, "6.75 Gbps"},
        {256, "2.56 Gbps"},             {7, "?"},
        {255, "?"},                     {0, "?"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(linkRateText(code).toStdString(), text) << code;
}

class VideoOutputTextsTest : public ::testing::Test {
protected:
    // The model is filled before the panel gets it, so the panel's first texts come from a
    // complete scene. Later setter calls reach the panel through the model.
    void SetUp() override {
        model.setOutput(local.output);
        model.setPlayer(local.player);
        model.setPreviewMapping(local.previewMapping);
        model.setProgramMapping(local.programMapping);
        panel.setModel(&model);
    }
    // Finds a row by its label, which must match exactly, colon included. The std::string result
    // lets a failed check print readable text.
    std::string value(const char* row) const {
        return valueOf(panel, QString::fromLatin1(row)).toStdString();
    }

    // The panel holds on to the model and the model to the wrappers, so they are declared in that
    // order and destroyed in reverse.
    LocalOutputs local;
    OutputModel model;
    VideoOutputConfiguration panel{1};
};

// One full set of values with each text derived from it: the refresh rate is 148500000 / (2200 *
// 1125) = 60 Hz, the signal size is the totals while the format size is the visible picture, and
// the colour depth is three channels of 8 bits, 24 in all. The link rows join the lane count with
// the text of the rate code, 30 for the current link and 1350 for the maximum.
TEST_F(VideoOutputTextsTest, ConnectedMonitorAt1080p60) {
    GUIOutput& o = *local.output;
    o.setConnected(true);
    o.setProduct(QStringLiteral("LG HDR 4K"));
    o.setWidth(1920);
    o.setHeight(1080);
    o.setHTotal(2200);
    o.setVTotal(1125);
    o.setDotClock(148500000);
    o.setHSyncPolarity(1);
    o.setVSyncPolarity(1);
    o.setBpc(8);
    o.setColorspace(QStringLiteral("RGB"));
    o.setCurrentLaneCount(4);
    o.setCurrentLinkRate(30);
    o.setReportedLaneCount(4);
    o.setReportedLinkRate(1350);
    o.setSubconnector(QStringLiteral("DisplayPort"));
    o.setFec(true);
    o.setDsc(false);
    EXPECT_EQ(value("Display:"), "LG HDR 4K");
    EXPECT_EQ(value("Resolution:"), "1920 x 1080");
    EXPECT_EQ(value("Refresh rate:"), "60 Hz");
    EXPECT_EQ(value("Format size:"), "1920 x 1080");
    EXPECT_EQ(value("Signal size:"), "2200 x 1125");
    EXPECT_EQ(value("Polarity:"), "+H +V");
    EXPECT_EQ(value("Scan type:"), "Progressive");
    EXPECT_EQ(value("Field frequency:"), "60 Hz");
    EXPECT_EQ(value("Line frequency:"), "67.5 kHz");
    EXPECT_EQ(value("Color depth:"), "24 bits (8 bpc)");
    EXPECT_EQ(value("Color space:"), "RGB");
    EXPECT_EQ(value("Current link:"), "4 x 8.10 Gbps (HBR3)");
    EXPECT_EQ(value("Maximum link:"), "4 x 13.5 Gbps (UHBR13.5)");
    EXPECT_EQ(value("Subconnector:"), "DisplayPort");
    EXPECT_EQ(value("FEC Sink:"), "Yes");
    EXPECT_EQ(value("DSC Sink:"), "No");
}

TEST_F(VideoOutputTextsTest, EdgeValuesShowDashes) {
    struct Case {
        std::function<void(GUIOutput&)> set;
        const char* row;
        const char* text;
    };
    // The cases share one output and run in order, so a value stays set until a later case changes
    // it; that is why the interlaced case sets connected again, as a disconnected output shows
    // "--" for the scan type. A polarity other than 1 or -1 drops its letter, so 2 and -1 read
    // "-V". In the link rows a zero lane count or a zero rate code gives "--", while an unknown
    // code such as 7 keeps the lanes and reads "4 x ?".
    const Case cases[] = {
        {[](GUIOutput& o) { o.setConnected(false); }, "Display:", "disconnected"},
        {[](GUIOutput& o) { o.setConnected(false); }, "Scan type:", "--"},
        {[](GUIOutput& o) { o.setConnected(false); }, "FEC Sink:", "--"},
        {[](GUIOutput& o) { o.setConnected(false); }, "DSC Sink:", "--"},
        {[](GUIOutput& o) { o.setConnected(true); o.setProduct(QString()); }, "Display:", "--"},
        {[](GUIOutput& o) { o.setConnected(true); o.setInterlaced(true); }, "Scan type:", "Interlaced"},
        {[](GUIOutput& o) { o.setHSyncPolarity(0); o.setVSyncPolarity(0); }, "Polarity:", "--"},
        {[](GUIOutput& o) { o.setHSyncPolarity(-1); o.setVSyncPolarity(1); }, "Polarity:", "-H +V"},
        {[](GUIOutput& o) { o.setHSyncPolarity(2); o.setVSyncPolarity(-1); }, "Polarity:", "-V"},
        {[](GUIOutput& o) { o.setBpc(10); }, "Color depth:", "30 bits (10 bpc)"},
        {[](GUIOutput& o) { o.setBpc(0); }, "Color depth:", "--"},
        {[](GUIOutput& o) { o.setCurrentLaneCount(4); o.setCurrentLinkRate(20); }, "Current link:", "4 x 5.40 Gbps (HBR2)"},
        {[](GUIOutput& o) { o.setCurrentLaneCount(4); o.setCurrentLinkRate(7); }, "Current link:", "4 x ?"},
        {[](GUIOutput& o) { o.setCurrentLaneCount(2); o.setCurrentLinkRate(675); }, "Current link:", "2 x 6.75 Gbps"},
        {[](GUIOutput& o) { o.setCurrentLaneCount(0); o.setCurrentLinkRate(30); }, "Current link:", "--"},
        {[](GUIOutput& o) { o.setReportedLaneCount(4); o.setReportedLinkRate(0); }, "Maximum link:", "--"},
        {[](GUIOutput& o) { o.setWidth(0); o.setHeight(0); }, "Resolution:", "--"},
        {[](GUIOutput& o) { o.setHTotal(0); o.setVTotal(0); o.setDotClock(148500000); }, "Refresh rate:", "--"},
        {[](GUIOutput& o) { o.setColorspace(QString()); }, "Color space:", "--"},
        {[](GUIOutput& o) { o.setSubconnector(QString()); }, "Subconnector:", "--"},
    };
    // Only the row named by the case is checked; what the setter does to other rows is left to the
    // other cases.
    for (const Case& c : cases) {
        c.set(*local.output);
        EXPECT_EQ(value(c.row), c.text) << c.row;
    }
}

// The size and rate rows depend on the timing values alone, not on the connected flag. The scan
// type, FEC and DSC rows differ: they turn to dashes on disconnection.
TEST_F(VideoOutputTextsTest, DisconnectedOutputStillShowsItsTiming) {
    GUIOutput& o = *local.output;
    o.setWidth(1920);
    o.setHeight(1080);
    o.setHTotal(2200);
    o.setVTotal(1125);
    o.setDotClock(148500000);
    o.setConnected(false);
    EXPECT_EQ(value("Display:"), "disconnected");
    EXPECT_EQ(value("Resolution:"), "1920 x 1080");
    EXPECT_EQ(value("Refresh rate:"), "60 Hz");
    EXPECT_EQ(value("Line frequency:"), "67.5 kHz");
}

TEST_F(VideoOutputTextsTest, TargetSwitchErrorIconAndBackground) {
    EXPECT_EQ(panel.targetSwitch()->value().toString(), "preview");
    EXPECT_TRUE(panel.targetSwitch()->isEnabled());
    // The mappings change one after the other, so for a moment neither drives the output. The
    // switch has to recover from that state once the program mapping arrives.
    local.previewMapping->setTarget(QStringLiteral("DP-1"));
    local.programMapping->setTarget(QStringLiteral("HDMI-1"));
    EXPECT_EQ(panel.targetSwitch()->value().toString(), "program_rgb");
    // Neither mapping drives the output: the switch keeps its item and is disabled.
    local.programMapping->setTarget(QStringLiteral("DP-1"));
    EXPECT_EQ(panel.targetSwitch()->value().toString(), "program_rgb");
    EXPECT_FALSE(panel.targetSwitch()->isEnabled());
    // The switch still holds its last item here, so currentTarget() and not the switch's value
    // tells whether a mapping drives the output.
    EXPECT_EQ(panel.currentTarget(), "");

    local.output->setError(true);
    local.output->setErrorText(QStringLiteral("Link training failed"));
    EXPECT_FALSE(panel.errorIcon()->isHidden());
    EXPECT_EQ(panel.errorIcon()->toolTip(), "Link training failed");
    local.output->setError(false);
    EXPECT_TRUE(panel.errorIcon()->isHidden());

    // The program mapping has to drive the output again, or its colour would not be the one shown.
    local.programMapping->setTarget(QStringLiteral("HDMI-1"));
    local.programMapping->setBackgroundColor(QColor(0xAB, 0xCD, 0xEF));
    const QList<ZvLabel*> labels = panel.findChildren<ZvLabel*>();
    // The loop below skips labels with other texts, so this check makes sure that the colour label
    // exists and is really tested there. The colour reads in lower-case hex, as QColor::name()
    // writes it.
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](const ZvLabel* l) { return l->text() == "#abcdef"; }));
    for (const ZvLabel* label : labels)
        if (label->text() == "#abcdef" || label->text() == "60 Hz")
            EXPECT_EQ(label->property("propertyValue").toString(), "true");
}

// A panel without a model must take each handler call without acting on it: no confirmation dialog
// is created, even for the mode change. Its rows stay empty rather than showing "--", which stands
// for a value that a model reports as missing.
TEST(VideoOutputWithoutModel, HandlersDoNothing) {
    VideoOutputConfiguration panel(2);
    panel.handleTargetChange();
    panel.handleBackgroundColorChange(Qt::red);
    panel.handleModelineIdChange(false, "a.bin", "00FF", "1920x1080@60", true);
    EXPECT_EQ(panel.confirmationDialog(), nullptr);
    EXPECT_EQ(valueOf(panel, QStringLiteral("Display:")), "");
}

} // namespace
} // namespace tessarine::test
