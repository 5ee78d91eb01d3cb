// The simple reflected scene types: modelines, GPU mappings and take settings.
#include "save_test_types.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

using Lines = std::vector<std::string>;

// Checks reflected types at two levels: what their registration declares, and what an instance
// does when values reach it through the reflection interface. Registration tests flatten the
// property metadata into text rows and compare whole lists, while value tests write through
// setProperty and read back through the typed getters, so the conversion between them is what is
// tested. The scene tests attach a ChangeJournal and then call update, because changes reach
// listeners at a tick and not inside the setter. Journals are cleared or attached after the setup
// steps, so that only the change under test is counted.
class ReflectedTypesTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this is constructed before the test body
    // runs and outlives the body's local objects.
    SaveTestTypes types;
};

// Gives one row per property in registration order: name, type, default, optional range,
// description. Separators are added even around empty parts, so an empty default leaves two spaces
// ("id String  Id of...") and an empty description leaves a trailing one ("view String program ").
std::vector<std::string> describedPropertyRows(const TypeInfo* type) {
    std::vector<std::string> rows;
    for (const PropertyInfo* p : type->getProperties()) {
        std::string row = p->name + " " + toStr(p->type) + " " + p->def.asString(2);
        // An Undefined minimum means the property has no range; the maximum is not checked
        // separately. Bounds print floating-point values with one decimal, defaults with two,
        // hence "0.00 [0.0, 1000.0]".
        if (p->min.type() != VariantType::Undefined)
            row += " [" + p->min.asString(1) + ", " + p->max.asString(1) + "]";
        rows.push_back(row + " " + p->description);
    }
    return rows;
}

TEST_F(ReflectedTypesTest, ModelineRegistration) {
    const TypeInfo* type = TypeInfo::get("Modeline");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getBase(), TypeInfo::get("Object"));
    EXPECT_EQ(describedPropertyRows(type),
              (Lines{"id String  Id of this modeline", "label String  GUI label of this modeline",
                     "width Int 0 [0, 16384] Horizontal resolution of the modeline",
                     "height Int 0 [0, 16384] Vertical resolution of the modeline",
                     "standard Bool false Modeline is a standard modeline",
                     "interlaced Bool false Modeline is interlaced",
                     "refreshRate Double 0.00 [0.0, 1000.0] Refresh rate of the modeline"}));
    EXPECT_TRUE(type->getMethods().empty());
}

TEST_F(ReflectedTypesTest, ModelineValues) {
    Ref<Object> made = TypeInfo::instantiate("Modeline");
    // The dynamic cast proves that the factory built the right class; the pointer is borrowed from
    // the reference above.
    auto* modeline = dynamic_cast<Modeline*>(made.get());
    ASSERT_NE(modeline, nullptr);
    EXPECT_EQ(modeline->getId(), "");
    EXPECT_EQ(modeline->getWidth(), 0);
    EXPECT_EQ(modeline->getRefreshRate(), 0.0);
    EXPECT_FALSE(modeline->standard || modeline->interlaced);
    made->setProperty("refreshRate", Variant(60));
    EXPECT_EQ(modeline->getRefreshRate(), 60.0);
    // Text is not parsed as a number: the write replaces 60.0 with 0.0 instead of being ignored.
    made->setProperty("refreshRate", Variant("59.94"));
    EXPECT_EQ(modeline->getRefreshRate(), 0.0);
    made->setProperty("width", Variant(20000)); // the range is not applied
    EXPECT_EQ(modeline->getWidth(), 20000);
    // Conversion to Int truncates, so 1080.9 becomes 1080 and not 1081.
    made->setProperty("height", Variant(1080.9));
    EXPECT_EQ(modeline->getHeight(), 1080);
    made->setProperty("interlaced", Variant(true));
    EXPECT_TRUE(modeline->interlaced);
}

TEST_F(ReflectedTypesTest, GpuMappingRegistration) {
    const TypeInfo* type = TypeInfo::get("GpuMapping");
    EXPECT_EQ(describedPropertyRows(type),
              (Lines{"name String  Name of this mapping", "target String  Mapping target surface",
                     "enabled Bool true Enable/disable this mapping", "view String program ",
                     "backgroundColor Color rgba(0,0,0,0) "}));
    const PropertyInfo* view = type->findProperty("view");
    // Asserted, not just expected, because the next line indexes the second entry.
    ASSERT_EQ(view->enums.size(), 2u);
    EXPECT_EQ(view->enums[1].name, "preview");
    const MethodInfo* select = type->findMethod("selectBackgroundColor");
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->description, "Sets the background color of this mapping");
    ASSERT_EQ(select->parameters.size(), 1u);
    EXPECT_EQ(select->parameters[0].name, "color");
    EXPECT_EQ(select->parameters[0].type, VariantType::String);
}

TEST_F(ReflectedTypesTest, GpuMappingValues) {
    Ref<Object> made = TypeInfo::instantiate("GpuMapping");
    auto* mapping = static_cast<GpuMapping*>(made.get());
    Variant value;
    made->getProperty("view", value);
    EXPECT_EQ(value.asString(), "program");
    EXPECT_TRUE(mapping->enabled);
    // A new mapping is opaque black, unlike the registered default.
    EXPECT_EQ(mapping->getBackgroundColor(), (Color{0, 0, 0, 1}));

    // Enum names are case-sensitive, so "Preview" does not select preview.
    made->setProperty("view", Variant("Preview"));
    EXPECT_EQ(mapping->view, MappingView::program);
    made->setProperty("view", Variant("preview"));
    EXPECT_EQ(mapping->view, MappingView::preview);
    // An integer is stored even when no enumerator has that value. Reading it back then yields the
    // Int itself, since there is no name to return.
    made->setProperty("view", Variant(5));
    made->getProperty("view", value);
    EXPECT_EQ(value.type(), VariantType::Int);
    {
        // Scoped so that this capture ends before the INFO capture below starts.
        LogCapture capture(LogLevel::WARNING);
        EXPECT_STREQ(toStr(mapping->view), "program");
        EXPECT_EQ(capture.messages(), Lines{"Missing enum mapping. Defaulting to 'program'"});
    }

    // Stays open to the end of the test: each of the four colour writes below must log exactly one
    // line, in order.
    LogCapture capture(LogLevel::INFO);
    made->setProperty("backgroundColor", Variant(Color{0.5f, 0.25f, 1.0f, 0.5f}));
    EXPECT_EQ(mapping->getBackgroundColor(), (Color{0.5f, 0.25f, 1.0f, 0.5f}));
    // Only colour values carry a colour into the property; text goes through the method.
    made->setProperty("backgroundColor", Variant("#ff0000"));
    // The text write does not keep the previous colour; it resets it to opaque black.
    EXPECT_EQ(mapping->getBackgroundColor(), (Color{0, 0, 0, 1}));
    ASSERT_TRUE(made->getTypeInfo()->findMethod("selectBackgroundColor")->invoke(
        made.get(), VariantMap{{"color", Variant("#ff0000")}}));
    EXPECT_EQ(mapping->getBackgroundColor(), (Color{1, 0, 0, 1}));
    // Text that cannot be parsed gives alpha 0, unlike the alpha 1 left by the text property write
    // above.
    mapping->setBackgroundColor(std::string("nonsense"));
    EXPECT_EQ(mapping->getBackgroundColor(), (Color{0, 0, 0, 0}));
    EXPECT_EQ(capture.messages(), (Lines{"Setting bg color to 0.50 0.25 1.00 0.50",
                                         "Setting bg color to 0.00 0.00 0.00 1.00",
                                         "Setting bg color to 1.00 0.00 0.00 1.00",
                                         "Setting bg color to 0.00 0.00 0.00 0.00"}));
}

TEST_F(ReflectedTypesTest, GpuMappingIsPolledWhileInAScene) {
    Ref<Scene> scene(new Scene(new SaveDevice));
    // The player has to exist first, as the mapping is added beneath it.
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ChangeJournal journal;
    journal.attach(*scene);
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    auto* mapping = static_cast<GpuMapping*>(scene->findObject("/device/players/0/mappings/0"));
    // Drops whatever adding the mapping reported, leaving the update's batch as the only one.
    journal.batches.clear();
    scene->update(); // first report: every property
    ASSERT_EQ(journal.batches.size(), 1u);
    EXPECT_EQ(journal.batches[0].size(), 5u);
    journal.batches.clear();
    mapping->setTarget("hdmi2");
    // The setter alone tells nobody; the next update finds the difference by polling. The second
    // update shows that it is told only once.
    EXPECT_TRUE(journal.batches.empty());
    scene->update();
    scene->update();
    EXPECT_EQ(journal.batches,
              (std::vector<Lines>{{"modified /device/players/0/mappings/0/properties/target = hdmi2"}}));
    // Out of the scene, writes are never reported.
    Ref<Object> kept(mapping);
    // The extra reference keeps the mapping alive after its removal, so the raw pointer can still
    // be used below.
    ASSERT_TRUE(scene->removeObject("/device/players/0/mappings/0"));
    journal.batches.clear();
    mapping->setTarget("hdmi3");
    scene->update();
    EXPECT_TRUE(journal.batches.empty());
}

TEST_F(ReflectedTypesTest, TakeRegistrationAndValues) {
    const TypeInfo* type = TypeInfo::get("Take");
    // Without a factory the type cannot be instantiated by name, so the test creates its Take
    // directly.
    EXPECT_EQ(type->getFactory(), nullptr);
    EXPECT_EQ(
        describedPropertyRows(type),
        (Lines{"mode String swap Take mode toggle",
               "startPoint String inpoint Take playhead position",
               "transitionType String crossfade Take transition type",
               "transitionDuration Double 1.00 [0.0, 1000000.0] Duration of the transition"}));
    EXPECT_EQ(type->findProperty("transitionType")->enums.size(), 3u);

    Ref<Take> take(new Take);
    // A new take holds 0.0 though the registered default is 1.0.
    EXPECT_EQ(take->getTransitionDuration(), 0.0);
    EXPECT_EQ(take->getMode(), TakeMode::swap);
    LogCapture capture(LogLevel::WARNING);
    take->setProperty("mode", Variant("Copy"));
    EXPECT_EQ(take->getMode(), TakeMode::swap);
    EXPECT_TRUE(capture.messages().empty());
    take->setProperty("mode", Variant(1));
    EXPECT_EQ(take->getMode(), TakeMode::copy);
    // Neither storing 7 nor reading it through getProperty warns; the single captured message
    // comes from toStr.
    take->setProperty("mode", Variant(7));
    Variant value;
    take->getProperty("mode", value);
    EXPECT_EQ(value.type(), VariantType::Int);
    EXPECT_STREQ(toStr(take->getMode()), "swap");
    EXPECT_EQ(capture.messages(), Lines{"Missing enum mapping. Defaulting to 'swap'"});
    // A Bool converts to a number, true giving 1.0, whereas the text "2" below gives 0.0.
    take->setProperty("transitionDuration", Variant(true));
    EXPECT_EQ(take->getTransitionDuration(), 1.0);
    take->setProperty("transitionDuration", Variant("2"));
    EXPECT_EQ(take->getTransitionDuration(), 0.0);
    take->setProperty("startPoint", Variant("position"));
    EXPECT_EQ(take->getStartPoint(), TakeStartPoint::position);
    EXPECT_STREQ(toStr(static_cast<TakeStartPoint>(4)), "inpoint");
}

TEST_F(ReflectedTypesTest, TakeQueuesItsChangesOnlyInAScene) {
    Ref<Scene> scene(new Scene(new SaveDevice));
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    auto* take = static_cast<Take*>(scene->findObject("/device/players/0/take"));
    // The first check reports every property that has a value. Flushing that before the journal is
    // attached leaves just the later change to be recorded.
    scene->checkAndNotifyChangedProperties(take);
    scene->update();
    ChangeJournal journal;
    journal.attach(*scene);
    take->setTransitionType(TransitionType::directCut);
    // The setter queues its record, and delivery waits for the update.
    EXPECT_TRUE(journal.batches.empty());
    scene->update();
    EXPECT_EQ(journal.flat(),
              Lines{"modified /device/players/0/take/properties/transitionType = directCut"});

    Ref<Take> loose(new Take);
    loose->setTransitionDuration(3.0); // no scene: nobody to tell
    EXPECT_EQ(loose->getTransitionDuration(), 3.0);
}

} // namespace
} // namespace tessarine::test
