// Loading, finding and unloading modules through the process-wide manager, with the sample
// modules of extra/.
#include "sample_modules.h"

#include <dlfcn.h>
#include <fstream>
#include <thread>

namespace tessarine::testing {
namespace {

TEST_F(ModuleTest, LoadsByNameFromTheSearchPath) {
    // The pointer is borrowed: the manager holds the reference, and unloading the module may
    // destroy it unless the caller has taken a Ref.
    Module* module = manager->load("sample");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->getFilename(), sampleModule("sample"));
    EXPECT_STREQ(module->getModversion(), "3.6.0");
    EXPECT_TRUE(manager->isLoaded("sample"));
    EXPECT_NE(module->getSymbol("module_init"), nullptr);
    EXPECT_EQ(module->getSymbol("no_such_symbol"), nullptr);
    EXPECT_TRUE(log.contains("Loading module sample => " + sampleModule("sample")));
    // The record's module field pointed at the loading object.
    EXPECT_TRUE(log.contains("module_init sample " + sampleModule("sample")));
}

// load strips ".so" before it looks for an existing entry, so both spellings give one Module and
// module_init runs once. isLoaded and unload compare the name as given, so "sample.so" matches
// nothing there.
TEST_F(ModuleTest, SuffixIsDroppedByLoadButNotByIsLoaded) {
    Module* first = manager->load("sample.so");
    Module* second = manager->load("sample");
    EXPECT_EQ(first, second);
    EXPECT_EQ(count("module_init sample " + sampleModule("sample")), 1u);
    EXPECT_TRUE(manager->isLoaded("sample"));
    EXPECT_FALSE(manager->isLoaded("sample.so"));

    manager->unload("sample.so"); // exact names only: nothing happens
    EXPECT_TRUE(manager->isLoaded("sample"));
}

// A load can be refused before the file is opened (absent), when the entry point is looked up
// (noinit), or after module_init has run (initfail, noversion, v361). Each refusal must throw with
// the name, less its suffix, in the message. A module whose initialisation did not succeed never
// gets module_destroy.
TEST_F(ModuleTest, RefusedModulesAreClosedWithoutDestroyAndLeaveNothingLoaded) {
    struct Case {
        std::string name;
        std::string message;
    };
    const Case cases[] = {
        {"v361", "failed to load module 'v361': incorrect modversion"},
        {"noversion", "failed to load module 'noversion': module_init did not set modversion"},
        {"initfail", "failed to load module 'initfail': module_init returned with error code"},
        {"noinit", "failed to load module 'noinit': module_init is missing"},
        {"absent", "failed to load module 'absent': module absent not found"},
        {"absent.so", "failed to load module 'absent': module absent not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            manager->load(c.name);
            ADD_FAILURE() << "loaded";
        } catch (const ModuleLoadError& error) {
            EXPECT_EQ(std::string(error.what()), c.message);
        }
        EXPECT_FALSE(manager->isLoaded(c.name));
        EXPECT_EQ(count("module_destroy " + c.name), 0u);
    }
    EXPECT_TRUE(log.contains("Bad modversion, expected 3.6.0, got 3.6.1"));
    // Of the six cases only the version mismatch logs a warning; the others report through the
    // exception alone.
    EXPECT_EQ(log.entriesAt(LogLevel::WARNING).size(), 1u);
    // Opened ones are closed again; what they held went before their code.
    for (const char* name : {"v361", "noversion", "initfail", "noinit"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(count("Unloaded module " + sampleModule(name)), 1u);
    }
    // noinit is left out because it has no module_init to hold a widget. Its release line would
    // never be logged, and position would return the number of entries, which is not less than any
    // real position.
    for (const char* name : {"v361", "noversion", "initfail"}) {
        SCOPED_TRACE(name);
        // The widget's destructor is code inside the module, so releasing it after the library was
        // unmapped would jump into memory that is gone.
        EXPECT_LT(position(std::string("Held widget released ") + name),
                  position("Unloaded module " + sampleModule(name)));
    }
}

TEST_F(ModuleTest, UnopenableFileGivesTheLoadersText) {
    const std::string path = temp.file("broken.so");
    std::ofstream(path) << "not a shared object\n";
    // The manager must open the very path that is passed to dlopen below, since the loader's text
    // can name the file.
    manager->setSearchPaths({folderOf(temp)});
    // The peer: the dynamic loader's own account of the same file.
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW), nullptr);
    // dlerror describes the latest failure and its buffer may be reused, so the text is copied
    // before the manager makes its own attempt.
    const std::string loaderText = dlerror();

    try {
        manager->load("broken");
        ADD_FAILURE() << "loaded";
    } catch (const ModuleLoadError& error) {
        EXPECT_EQ(std::string(error.what()), "failed to load module 'broken': " + loaderText);
    }
    EXPECT_FALSE(manager->isLoaded("broken"));
}

TEST_F(ModuleTest, WithoutSearchPathsNothingIsFound) {
    manager->setSearchPaths({});
    EXPECT_EQ(manager->find("sample"), "");
    try {
        manager->load("sample");
        ADD_FAILURE() << "loaded";
    } catch (const ModuleLoadError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "failed to load module 'sample': module sample not found");
    }
    auto errors = log.entriesAt(LogLevel::ERROR);
    // The find and the load above together log this error only once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Module search path not set");
}

TEST_F(ModuleTest, FindTakesTheFirstSearchPathHoldingTheFile) {
    TempDir a, b;
    // One byte is enough, because find only looks for a file of that name and does not open it as
    // a library. x is in both folders and resolves to the first, y is only in the second, and z is
    // in neither and gives an empty string.
    std::ofstream(a.file("x.so")).put('x');
    std::ofstream(b.file("x.so")).put('x');
    std::ofstream(b.file("y.so")).put('y');
    const std::string dirA = folderOf(a), dirB = folderOf(b);
    manager->setSearchPaths({dirA, dirB});
    EXPECT_EQ(manager->getSearchPaths(), (std::vector<std::string>{dirA, dirB}));
    EXPECT_EQ(manager->find("x"), dirA + "/x.so");
    EXPECT_EQ(manager->find("y"), dirB + "/y.so");
    EXPECT_EQ(manager->find("z"), "");
}

TEST_F(ModuleTest, TryLoadLogsInsteadOfRaising) {
    EXPECT_EQ(manager->tryLoad("absent"), nullptr);
    auto warnings = log.entriesAt(LogLevel::WARNING);
    // The failure is logged as a warning here, while loadModuleList logs the same text as an
    // error.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].message,
              "Error loading module: failed to load module 'absent': module absent not found");
    EXPECT_NE(manager->tryLoad("sample"), nullptr);
}

// The order matters: module_destroy runs while the held objects still exist, and both it and their
// destructors need the module's code to be mapped.
TEST_F(ModuleTest, UnloadDestroysReleasesHeldObjectsThenUnmaps) {
    manager->load("sample");
    manager->unload("sample");
    EXPECT_FALSE(manager->isLoaded("sample"));
    const size_t destroyed = position("module_destroy sample");
    const size_t released = position("Held widget released sample");
    const size_t unloaded = position("Unloaded module " + sampleModule("sample"));
    EXPECT_LT(destroyed, released);
    EXPECT_LT(released, unloaded);
    // position returns the number of entries for text it cannot find. This check therefore proves
    // that the unload line exists, and through the two comparisons above that the other lines do
    // too.
    EXPECT_LT(unloaded, log.messages().size());

    manager->unload("sample"); // no longer loaded: nothing happens
    manager->unload("never-loaded");
    EXPECT_EQ(count("Unloaded module " + sampleModule("sample")), 1u);
}

// module_destroy is optional, unlike module_init, whose absence makes a load fail.
TEST_F(ModuleTest, ModuleWithoutDestroyEntryUnloads) {
    manager->load("nodestroy");
    manager->unload("nodestroy");
    EXPECT_EQ(count("Unloaded module " + sampleModule("nodestroy")), 1u);
    EXPECT_EQ(count("module_destroy nodestroy"), 0u);
}

// unload only drops the manager's entry and its reference. module_destroy and the unmapping wait
// for the last Ref, so a caller that keeps one can go on using the module's symbols.
TEST_F(ModuleTest, CallerReferenceKeepsAnUnloadedModuleAlive) {
    Ref<Module> kept(manager->load("sample"));
    manager->unload("sample");
    EXPECT_FALSE(manager->isLoaded("sample"));
    EXPECT_EQ(count("module_destroy sample"), 0u);
    EXPECT_NE(kept->getSymbol("module_init"), nullptr);
    kept.reset();
    EXPECT_EQ(count("module_destroy sample"), 1u);
    EXPECT_EQ(count("Unloaded module " + sampleModule("sample")), 1u);
}

TEST_F(ModuleTest, ReloadInitialisesAFreshModule) {
    manager->load("sample");
    // The result of the first load is not kept, because reload lets go of that object. With no
    // other reference it is destroyed, which gives one module_destroy against two module_init
    // calls.
    Module* again = manager->reload("sample");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(manager->isLoaded("sample"));
    EXPECT_EQ(count("module_init sample " + sampleModule("sample")), 2u);
    EXPECT_EQ(count("module_destroy sample"), 1u);
}

TEST_F(ModuleTest, UnloadAllReleasesEveryModule) {
    manager->load("sample");
    manager->load("nodestroy");
    manager->unloadAll();
    EXPECT_FALSE(manager->isLoaded("sample"));
    EXPECT_FALSE(manager->isLoaded("nodestroy"));
    // Unload lines are compared with the opening and closing lines only, so the test sets no order
    // between the two modules.
    const size_t begin = position("Unloading all modules...");
    const size_t end = position("Modules unloaded.");
    EXPECT_LT(begin, position("Unloaded module " + sampleModule("sample")));
    EXPECT_LT(position("Unloaded module " + sampleModule("nodestroy")), end);
    EXPECT_LT(end, log.messages().size());
}

TEST_F(ModuleTest, ModuleMayLoadAnotherWhileInitialising) {
    // The manager's lock is held through module_init; the nested load takes it again.
    manager->load("nested");
    // The inner load finishes while the outer module has not yet reported its version, so the
    // manager has to cope with its set of modules changing in the middle of a load.
    EXPECT_TRUE(manager->isLoaded("nested"));
    EXPECT_TRUE(manager->isLoaded("sample"));
}

// The registered type holds a reference to its module, because the factory and the widget's code
// live there. Unloading removes the name from the manager but leaves the library mapped until the
// type goes.
TEST_F(ModuleTest, RegisteredTypeKeepsItsModuleLoaded) {
    Module* module = manager->load("registers");
    TypeInfo* type = TypeInfo::get("ExtraWidget");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getModule(), module);

    manager->unload("registers");
    EXPECT_FALSE(manager->isLoaded("registers"));
    EXPECT_EQ(count("Unloaded module " + sampleModule("registers")), 0u);
    // The module's code is still there to make its objects.
    EXPECT_TRUE(TypeInfo::instantiate("ExtraWidget"));

    // Removing the types drops the last reference, and only now is the library closed.
    TypeInfo::removeAll();
    EXPECT_EQ(count("Unloaded module " + sampleModule("registers")), 1u);
}

TEST_F(ModuleTest, OneManagerForAllThreads) {
    ModuleManager* seen[4] = {};
    std::vector<std::thread> threads;
    // Each thread captures a reference to its own array element, not to the loop variable, so the
    // writes need no lock. The joins below make them visible before the comparison.
    for (auto& slot : seen)
        threads.emplace_back([&slot] { slot = ModuleManager::get(); });
    for (auto& thread : threads)
        thread.join();
    for (ModuleManager* other : seen)
        EXPECT_EQ(other, manager);
}

TEST_F(ModuleTest, ManagerIsARegisteredTypeWithoutFactory) {
    // The fixture registers Object alone, so the manager's type is added here, after the base it
    // refers to.
    ModuleManager::registerType();
    const TypeInfo* type = TypeInfo::get("ModuleManager");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getBase(), TypeInfo::get("Object"));
    EXPECT_EQ(type->getFactory(), nullptr);
    EXPECT_TRUE(type->getProperties().empty());
    EXPECT_EQ(manager->getTypeName(), "ModuleManager");
}

} // namespace
} // namespace tessarine::testing
