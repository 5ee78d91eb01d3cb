// A Module used directly, without the manager.
#include "sample_modules.h"

namespace tessarine::testing {
namespace {

// Ref owns the module here, whereas the Module temporaries further down are expected to throw from
// the constructor itself, for a refused version as well as for a missing file.
TEST_F(ModuleTest, ConstructionLoadsAndInitialises) {
    Ref<Module> module(new Module(sampleModule("sample")));
    EXPECT_EQ(module->getFilename(), sampleModule("sample"));
    EXPECT_STREQ(module->getModversion(), "3.6.0");
    EXPECT_TRUE(log.contains("module_init sample " + sampleModule("sample")));
    EXPECT_THROW(Module(sampleModule("v361")), ModuleLoadError);
    EXPECT_THROW(Module(temp.file("missing.so")), ModuleLoadError);
}

TEST_F(ModuleTest, FreeCallsDestroyWithoutUnloading) {
    Ref<Module> module(new Module(sampleModule("sample")));
    module->free();
    EXPECT_EQ(count("module_destroy sample"), 1u);
    // The symbol still resolves, so free has run module_destroy but left the library open.
    EXPECT_NE(module->getSymbol("module_init"), nullptr);
}

TEST_F(ModuleTest, ClosedModuleHasNoSymbolsAndSkipsDestroy) {
    Ref<Module> module(new Module(sampleModule("sample")));
    module->close();
    EXPECT_EQ(count("Unloaded module " + sampleModule("sample")), 1u);
    EXPECT_EQ(module->getSymbol("module_init"), nullptr);
    module->close(); // already closed: nothing more
    try {
        // With the library closed no entry point can be found, so init fails with the same text as
        // for a module that exports none.
        module->init();
        ADD_FAILURE() << "initialised";
    } catch (const ModuleLoadError& error) {
        EXPECT_STREQ(error.what(), "module_init is missing");
    }
    // Dropping the last reference must not repeat the work of close, so the unload line still
    // appears once.
    module.reset();
    EXPECT_EQ(count("module_destroy sample"), 0u);
    EXPECT_EQ(count("Unloaded module " + sampleModule("sample")), 1u);
}

} // namespace
} // namespace tessarine::testing
