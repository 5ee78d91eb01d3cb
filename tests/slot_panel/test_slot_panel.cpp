// The single-media page against the loopback server: each adjustment the operator makes on a
// slot reaches the server as one slot patch in the stored scale, the server's values come back
// onto the controls without being sent again, the reset restores the defaults and the modified
// dots follow, and a playlist entry leaves the adjustments disabled and neutral.
#include "slot_panel_driver.h"

#include "common/shell/qmlmanager.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>

namespace tessarine::test {
namespace {

// Edits a slot either through the panel's controls or as another client of the server, then
// compares the control shown, the slot held in the program and the server's library. The requests
// the server recorded show whether the program sent one patch for an edit, or none when a value
// only came in. The count is taken from a baseline read after the base set-up, and each edit made
// as another client has to go through otherClientSets() to be left out of it.
class SlotPanelOnServer : public SlotPanelShownTest {
protected:
    void SetUp() override {
        SlotPanelShownTest::SetUp();
        // A skip or fatal failure in the base set-up returns only from that function, so it is
        // checked again here before the servers are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Read last, so that any patch recorded during the base set-up is not charged to the test.
        patchesBefore = libraryPatches().size();
    }
    // Patches the program sent since the set-up, less those the test sent as another client.
    size_t programPatches() const { return libraryPatches().size() - patchesBefore - ownPatches; }
    // The edit lands in the same record as the program's own patches. One call sends one replace
    // operation in one request, so it counts as one; the count rises only after the server has
    // answered 204.
    void otherClientSets(int collection, int number, const std::string& type,
                         const std::string& key, const nlohmann::json& value) {
        ASSERT_NO_FATAL_FAILURE(serverSetModifier(collection, number, type, key, value));
        ++ownPatches;
    }

    // programPatches() subtracts both counts from the record's length in unsigned arithmetic. With
    // no patch at the baseline, four edits by the other client and four recorded lines, it gives
    // 0.
    size_t patchesBefore = 0;
    size_t ownPatches = 0;
};

TEST_F(SlotPanelOnServer, EachColourSliderSendsOneSlotPatchInTheStoredScale) {
    ASSERT_NO_FATAL_FAILURE(driver->openPage("color"));
    // Page 1 is the colour page; the test of a playlist entry, which opens no page, expects 0.
    ASSERT_EQ(driver->rootProperty("selectedPage").toInt(), 1);
    // The value shown is in the slider's scale, the value stored is what the server's modifier
    // must hold.
    struct Case {
        const char* slider;
        double shown;
        const char* modifier;
        const char* key;
        double stored;
    };
    // Contrast and saturation are stored as 1 + shown / 100, so 50 gives 1.5 and -50 gives 0.5.
    // Brightness and the three colours are shown / 100, hue is shown / 180, so 90 gives 0.5, and
    // gamma is stored as shown. Hue comes twice, so that the second drag starts from a value
    // already changed.
    const Case cases[] = {
        {"brightnessSlider", 40, "toneModifier", "brightness", 0.4},
        {"contrastSlider", 50, "toneModifier", "contrast", 1.5},
        {"gammaSlider", 2.5, "gammaModifier", "gamma", 2.5},
        {"saturationSlider", -50, "toneModifier", "saturation", 0.5},
        {"hueSlider", 90, "hueModifier", "hue", 0.5},
        {"hueSlider", -180, "hueModifier", "hue", -1.0},
        {"redSlider", -20, "rgbModifier", "r", -0.2},
        {"greenSlider", 30, "rgbModifier", "g", 0.3},
        {"blueSlider", 100, "rgbModifier", "b", 1.0},
    };
    // Rises by one for each drag, so a slider that sent a patch for every step of its drag would
    // fail at its own case.
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        ASSERT_NO_FATAL_FAILURE(driver->dragSliderTo(c.slider, c.shown));
        ++sent;
        // Each poll fetches the library with a GET, which libraryPatches() does not count. A
        // missing modifier reads as null, so the type is checked before get<double>(), which would
        // throw on it. The tolerance allows for the rounding of the scale conversion.
        ASSERT_TRUE(waitFor([&] {
            const nlohmann::json value = serverModifier(1, 2, c.modifier, c.key);
            return value.is_number() && std::abs(value.get<double>() - c.stored) < 1e-9;
        })) << serverModifier(1, 2, c.modifier, c.key).dump();
        // Shown once the server's echo is back in the replica.
        ASSERT_TRUE(waitFor([&] { return driver->sliderValue(c.slider) == c.shown; }))
            << driver->sliderValue(c.slider);
        // One request for the one adjustment, on the slot's own path.
        ASSERT_EQ(programPatches(), sent);
        // The record cannot be empty here: the count just checked is at least 1.
        const std::string last = libraryPatches().back();
        EXPECT_NE(last.find("/collections/1/slots/2/modifiers/"), std::string::npos) << last;
    }
    // The server's echoes of all of them sent nothing back.
    ASSERT_TRUE(waitFor([&] { return std::abs(slot(1, 2)->colors()->rgb().b - 1.0) < 1e-9; }));
    // The wait above is for blue, the last of the nine edits, so the count is read after that echo
    // has arrived.
    EXPECT_EQ(programPatches(), sent);
    EXPECT_TRUE(driver->item("single-media-side-panel-color-modified")->isVisible());
}

TEST_F(SlotPanelOnServer, ServerValuesShowInTheOperatorsScaleAndAreNotSentBack) {
    // In the operator's scale the contrast of 1.25 is (1.25 - 1) * 100 = 25, the hue of -0.5 is
    // -0.5 * 180 = -90, and the gamma of 2.37 shows as 2.4.
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "toneModifier", "contrast", 1.25));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "gammaModifier", "gamma", 2.37));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "hueModifier", "hue", -0.5));
    // The server keeps the level as a gain: 10 is +20 dB.
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "volumeModifier", "level", 10));
    // The four edits arrive as separate patches, so one condition waits for them all. Only gamma
    // needs a tolerance, as 2.4 has no exact binary form.
    ASSERT_TRUE(waitFor([&] {
        return driver->sliderValue("contrastSlider") == 25 &&
               std::abs(driver->sliderValue("gammaSlider") - 2.4) < 1e-9 &&
               driver->sliderValue("hueSlider") == -90 &&
               driver->item("volumeLevelText")->property("text").toString() == "+20 dB";
    })) << driver->sliderValue("contrastSlider")
        << " " << driver->sliderValue("gammaSlider") << " " << driver->sliderValue("hueSlider")
        << " " << driver->item("volumeLevelText")->property("text").toString().toStdString() << " "
        << slot(1, 2)->volume()->volumeLevel();
    // A level beyond the slider's range stays on the server as it is: the slider's end is not
    // written back, nor the gamma rounded to the slider's decimal.
    EXPECT_EQ(driver->sliderValue("volumeSlider"), 12);
    // The slot here holds decibels, 20 * log10(10) = 20, while the slider stops at 12. Both are
    // checked, as clamping the slot's own value would lose the level.
    ASSERT_TRUE(waitFor([&] { return std::abs(slot(1, 2)->volume()->volumeLevel() - 20) < 1e-9; }));
    // Lets events already queued run, so that a write-back posted by the new values gets its turn
    // before the patches are counted.
    QTest::qWait(0);
    EXPECT_EQ(programPatches(), 0u);
    // Compared exactly: 2.4 here would mean that the slider's rounded value had been written back.
    EXPECT_EQ(serverModifier(1, 2, "gammaModifier", "gamma"), 2.37);
    // JSON numbers compare by value, so 10 matches whether the server writes it as an integer or
    // as a decimal.
    EXPECT_EQ(serverModifier(1, 2, "volumeModifier", "level"), 10);
}

TEST_F(SlotPanelOnServer, VolumeAndMuteReachTheServer) {
    ASSERT_NO_FATAL_FAILURE(driver->openPage("volume"));
    ASSERT_NO_FATAL_FAILURE(driver->dragSliderTo("volumeSlider", -12));
    // -12 dB is a gain of 10^(-12/20) on the server.
    ASSERT_TRUE(waitFor([&] {
        // The expected gain is 10^-0.6, about 0.251. Until the modifier can be read as a number
        // the wait goes on.
        const nlohmann::json gain = serverModifier(1, 2, "volumeModifier", "level");
        return gain.is_number() && std::abs(gain.get<double>() - std::pow(10.0, -0.6)) < 1e-9;
    })) << serverModifier(1, 2, "volumeModifier", "level").dump();
    // The heading follows the slot's level in decibels, so this wait covers the way back from gain
    // to decibels before the mute button is clicked.
    ASSERT_TRUE(waitFor([&] {
        return driver->item("volumeLevelText")->property("text").toString() == "-12 dB";
    })) << driver->item("volumeLevelText")->property("text").toString().toStdString()
        << " " << slot(1, 2)->volume()->volumeLevel();
    ASSERT_NO_FATAL_FAILURE(driver->click(driver->item("muteVolumeButton")));
    // A missing value is null, which is not equal to true, so the wait goes on instead of
    // throwing.
    ASSERT_TRUE(waitFor([&] { return serverModifier(1, 2, "volumeModifier", "mute") == true; }))
        << serverModifier(1, 2, "volumeModifier", "mute").dump() << " muted here "
        << slot(1, 2)->volume()->isMuted() << " checked "
        << driver->item("muteVolumeButton")->property("checked").toBool() << " patches "
        << programPatches();
    // Checked once the server's echo is back.
    ASSERT_TRUE(
        waitFor([&] { return driver->item("muteVolumeButton")->property("checked").toBool(); }));
    // One patch for the whole drag and one for the mute.
    EXPECT_EQ(programPatches(), 2u);
    EXPECT_TRUE(driver->item("single-media-side-panel-volume-modified")->isVisible());
}

TEST_F(SlotPanelOnServer, GeometryControlsWriteTheirValues) {
    ASSERT_NO_FATAL_FAILURE(driver->openPage("geometry"));
    QQuickItem* fit = driver->item("geometry-adjustment-fit-mode");
    ASSERT_TRUE(fit);
    // Choosing "Cover" as the operator does: the activation of its row.
    QMetaObject::invokeMethod(fit, "activated", Q_ARG(int, 1));
    ASSERT_TRUE(waitFor([&] { return serverModifier(1, 2, "fitModifier", "fitMode") == "cover"; }));
    QQuickItem* alignment = driver->item("geometry-adjustment-alignment");
    // Rows count from 0, so 8 is the ninth. The result of invokeMethod is not checked; a signal
    // that could not be called shows up as a timeout in the wait below.
    QMetaObject::invokeMethod(alignment, "activated", Q_ARG(int, 8));
    ASSERT_TRUE(waitFor([&] {
        return serverModifier(1, 2, "alignmentModifier", "alignment") == "bottomRight";
    })) << serverModifier(1, 2, "alignmentModifier", "alignment").dump();
    ASSERT_NO_FATAL_FAILURE(driver->dragSliderTo("rotationSlider", 45));
    ASSERT_TRUE(waitFor([&] { return serverModifier(1, 2, "transformModifier", "rotate") == 45; }));
    ASSERT_NO_FATAL_FAILURE(driver->click(driver->item("horizontalFlipButton")));
    ASSERT_TRUE(waitFor([&] { return serverModifier(1, 2, "flipModifier", "flipX") == true; }));
    // Flipping one axis must leave the other as it was.
    EXPECT_EQ(serverModifier(1, 2, "flipModifier", "flipY"), false);
    // Scale in percent: 50 % wide is a scale of 0.5.
    QQuickItem* scale = driver->item("scale-adjustment");
    // The arguments are wrapped in QVariant because a QML function with untyped parameters is
    // exposed with QVariant ones; plain integers would not match its signature.
    QMetaObject::invokeMethod(scale, "applyValues", Q_ARG(QVariant, 50), Q_ARG(QVariant, 100));
    ASSERT_TRUE(waitFor([&] {
        // The list becomes a JSON array, width first. Both values are compared together, as the
        // modifier stores them under one key.
        return serverModifier(1, 2, "transformModifier", "scale") == nlohmann::json({0.5, 1.0});
    })) << serverModifier(1, 2, "transformModifier", "scale").dump();
    // Fit mode, alignment, rotation, flip and scale: one patch each, with both scale values in the
    // same one.
    EXPECT_EQ(programPatches(), 5u);
    EXPECT_TRUE(driver->item("single-media-side-panel-geometry-modified")->isVisible());
}

// The reset of each page restores the defaults on the server, and the entry's dot goes once
// the slot reports it is no longer modified.
TEST_F(SlotPanelOnServer, ResetValuesRestoresTheDefaultsAndTheDotGoes) {
    // The edits touch all three pages with a reset, so that each dot has something to show and
    // each reset something to undo.
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "toneModifier", "contrast", 1.5));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "rgbModifier", "g", 0.004));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "fitModifier", "fitMode", "native"));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "transformModifier", "translate", {12, -7}));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "transformModifier", "rotate", 30));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "flipModifier", "flipY", true));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "volumeModifier", "level", 0.5));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "volumeModifier", "mute", true));
    QQuickItem* colorDot = driver->item("single-media-side-panel-color-modified");
    QQuickItem* geometryDot = driver->item("single-media-side-panel-geometry-modified");
    QQuickItem* volumeDot = driver->item("single-media-side-panel-volume-modified");
    ASSERT_TRUE(colorDot && geometryDot && volumeDot);
    // Mute is the last edit and the volume dot can already show for the level alone, so mute is
    // awaited by itself before a reset begins.
    ASSERT_TRUE(waitFor([&] {
        return colorDot->isVisible() && geometryDot->isVisible() && volumeDot->isVisible() &&
               slot(1, 2)->volume()->isMuted();
    }));
    // None of the edits belongs to the properties page, so its dot stays hidden.
    EXPECT_FALSE(driver->item("single-media-side-panel-properties-modified")->isVisible());

    struct Case {
        const char* page;
        QQuickItem* dot;
        std::function<bool()> restored;
    };
    const Case cases[] = {
        {"color", colorDot,
         [&] {
             // A green of 0.004 shows as 0 on its slider and is restored all the same.
             return serverModifier(1, 2, "toneModifier", "contrast") == 1.0 &&
                    serverModifier(1, 2, "rgbModifier", "g") == 0.0;
         }},
        {"geometry", geometryDot,
         [&] {
             // Alignment and scale were not edited above, but must also read their defaults after
             // the reset.
             return serverModifier(1, 2, "fitModifier", "fitMode") == "fit" &&
                    serverModifier(1, 2, "alignmentModifier", "alignment") == "center" &&
                    serverModifier(1, 2, "transformModifier", "translate") ==
                        nlohmann::json({0, 0}) &&
                    serverModifier(1, 2, "transformModifier", "scale") == nlohmann::json({1, 1}) &&
                    serverModifier(1, 2, "transformModifier", "rotate") == 0 &&
                    serverModifier(1, 2, "flipModifier", "flipY") == false;
         }},
        {"volume", volumeDot,
         [&] {
             // The default level is a gain of 1, which is 0 dB.
             return serverModifier(1, 2, "volumeModifier", "level") == 1 &&
                    serverModifier(1, 2, "volumeModifier", "mute") == false;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_NO_FATAL_FAILURE(driver->openPage(c.page));
        // The same button name serves all three pages, so the page has to be opened before the
        // button is looked up.
        ASSERT_NO_FATAL_FAILURE(driver->click(driver->item("resetValuesButton")));
        ASSERT_TRUE(waitFor(c.restored))
            << serverLibrary()["collections"]["1"]["slots"]["2"]["modifiers"].dump() << " "
            << slot(1, 2)->volume()->volumeLevel() << " " << slot(1, 2)->volume()->isMuted();
        ASSERT_TRUE(waitFor([&] { return !c.dot->isVisible(); }));
    }
}

// A slot shown in place of another takes none of the other's values.
TEST_F(SlotPanelOnServer, ShowingAnotherSlotSendsNothing) {
    // These values differ from the defaults, so any of them carried over to slot 4 would be seen
    // there.
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "transformModifier", "translate", {12, -7}));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "transformModifier", "scale", {2, 3}));
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "toneModifier", "contrast", 1.5));
    ASSERT_NO_FATAL_FAILURE(driver->openPage("geometry"));
    // Contrast was edited last. Without this wait the panel could change slots before it had
    // received values that might leak.
    ASSERT_TRUE(waitFor([&] { return slot(1, 2)->colors()->contrast() == 1.5; }));
    ASSERT_NO_FATAL_FAILURE(playSlotOnPreview(1, 4));
    // A slider at 0 is a stored contrast of 1, so the panel has let go of slot 2's 1.5, shown as
    // 50.
    ASSERT_TRUE(
        waitFor([&] { return driver->showsSlot() && driver->sliderValue("contrastSlider") == 0; }));
    QTest::qWait(0);
    EXPECT_EQ(programPatches(), 0u);
    EXPECT_EQ(serverModifier(1, 4, "transformModifier", "translate"), nlohmann::json({0, 0}));
    EXPECT_EQ(serverModifier(1, 4, "transformModifier", "scale"), nlohmann::json({1, 1}));
    // The change of slot must not write defaults back to the slot left behind either.
    EXPECT_EQ(serverModifier(1, 2, "transformModifier", "translate"), nlohmann::json({12, -7}));
}

TEST_F(SlotPanelOnServer, APlaylistEntryLeavesTheAdjustmentsDisabledAndNeutral) {
    ASSERT_NO_FATAL_FAILURE(otherClientSets(1, 2, "toneModifier", "contrast", 1.5));
    // The slider has to leave 0 first, or finding it at 0 later would prove nothing.
    ASSERT_TRUE(waitFor([&] { return driver->sliderValue("contrastSlider") == 50; }));
    ASSERT_NO_FATAL_FAILURE(playEntryOnPreview(1, EntryAddress(2, 0)));
    ASSERT_TRUE(waitFor([&] { return !driver->showsSlot(); }));
    for (const char* page :
         {"colorAdjustmentPage", "geometryAdjustmentPage", "volumeAdjustmentPage"}) {
        // The pages are looked up by name without being opened, so they must exist while another
        // page is selected.
        QQuickItem* item = driver->item(page);
        ASSERT_TRUE(item) << page;
        EXPECT_FALSE(item->isEnabled()) << page;
    }
    // Neutral is the value that changes nothing: 0 for contrast, but 1 for gamma.
    EXPECT_EQ(driver->sliderValue("contrastSlider"), 0);
    EXPECT_EQ(driver->sliderValue("gammaSlider"), 1.0);
    // Nothing has reset slot 2, so the dot hides because no slot is shown, not because the
    // contrast was restored.
    EXPECT_FALSE(driver->item("single-media-side-panel-color-modified")->isVisible());
    // The properties page still describes the entry's media.
    QQuickItem* list = driver->item("singleMediaPropertiesList");
    ASSERT_TRUE(list);
    EXPECT_GT(list->property("count").toInt(), 0);
    EXPECT_EQ(driver->rootProperty("selectedPage").toInt(), 0);
}

// The level heading without a server: a volume object of the test's own.
TEST(VolumeAdjustmentPage, LevelTextIsWholeDecibelsWithAPlusAboveZero) {
    struct Case {
        double level;
        const char* text;
    };
    // The sign follows the rounded number: 4.6 gives "+5 dB", while 0.4 and -0.4 both give "0 dB",
    // without a plus or a minus.
    const Case cases[] = {{5, "+5 dB"},   {0, "0 dB"},   {-12, "-12 dB"}, {4.6, "+5 dB"},
                          {-0.4, "0 dB"}, {0.4, "0 dB"}, {12, "+12 dB"},  {-30, "-30 dB"}};
    QQmlComponent component(QMLManager::instance()->engine());
    // The page is built from inline QML with a plain object as its volume, holding the three
    // properties declared here, so that no session or slot is needed.
    component.setData(
        "import QtQuick\nimport ZvCommon\n"
        "VolumeAdjustmentPage {\n"
        "  width: 400; height: 200\n"
        "  volume: QtObject { property real volumeLevel: 0; property bool isMuted: false;"
        " property bool isModified: volumeLevel !== 0 }\n"
        "}\n",
        QUrl(QStringLiteral("qrc:/slotpaneltest/volume.qml")));
    // create() hands ownership to the caller and returns null when the QML does not compile; the
    // error string then tells why. The volume and text pointers below are borrowed from this page.
    std::unique_ptr<QObject> page(component.create());
    ASSERT_TRUE(page) << component.errorString().toStdString();
    QObject* volume = page->property("volume").value<QObject*>();
    ASSERT_TRUE(volume);
    QQuickItem* text = page->findChild<QQuickItem*>(QStringLiteral("volumeLevelText"));
    ASSERT_TRUE(text);
    for (const Case& c : cases) {
        // Setting the property re-evaluates the bindings that use it at once, so the text is read
        // without waiting.
        volume->setProperty("volumeLevel", c.level);
        EXPECT_EQ(text->property("text").toString(), QLatin1String(c.text)) << c.level;
        // Showing a level writes nothing back.
        EXPECT_EQ(volume->property("volumeLevel").toDouble(), c.level);
    }
}

} // namespace
} // namespace tessarine::test
