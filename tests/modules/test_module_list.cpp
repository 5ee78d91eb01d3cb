// Module list files: which lines name modules, and loading every module a list names.
#include "sample_modules.h"

#include <filesystem>
#include <fstream>

namespace tessarine::testing {
namespace {

// Binary mode writes the text byte for byte, so a carriage return or a missing final line feed
// reaches the reader unchanged. The temporary stream is closed at the end of its statement, before
// the path is returned. Each call in a test overwrites the same file, so a list has to be read
// before the next one is written.
std::string writeList(const TempDir& dir, const std::string& text) {
    const std::string path = dir.file("modules.list");
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A line is skipped when it is empty, holds only blanks, or has # as its first character after
// blanks. Any other line becomes a name in full, with its blanks, carriage return and later #
// signs, and duplicates stay.
TEST_F(ModuleTest, ListKeepsNamedLinesExactly) {
    struct Case {
        const char* label;
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"skipped lines", "\n   \n# comment\n \t # indented comment\nvideo\n", {"video"}},
        {"no final line feed", "audio\nvideo", {"audio", "video"}},
        {"blanks kept", "  audio  \n\tvideo\n", {"  audio  ", "\tvideo"}},
        {"carriage return kept", "audio\r\n", {"audio\r"}},
        {"no inline comments", "audio # main\n", {"audio # main"}},
        {"order kept", "b\na\nb\n", {"b", "a", "b"}},
        {"empty file", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The old entry must be gone afterwards, even for the empty file: the names replace the
        // vector's contents and are not appended.
        std::vector<std::string> names{"left over"};
        ModuleManager::collectModulesFromFile(writeList(temp, c.text), names);
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(ModuleTest, UnreadableListRaises) {
    // The second path exists but is a folder, so opening and reading problems must both end in the
    // same error.
    for (const std::string& path : {temp.file("missing.list"), folderOf(temp)}) {
        SCOPED_TRACE(path);
        std::vector<std::string> names{"left over"};
        try {
            ModuleManager::collectModulesFromFile(path, names);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "error reading module list: " + path);
        }
        EXPECT_THROW(manager->loadModuleList(path), std::runtime_error);
    }
}

TEST_F(ModuleTest, ListLoadsEveryNameAndSkipsFailures) {
    // The failing v361 comes before sample and absent before nodestroy.so, so each later success
    // shows that loading went on after a failure. The last name is then found without its suffix.
    manager->loadModuleList(writeList(temp, "# modules\nv361\nsample\nabsent\nnodestroy.so\n"));
    EXPECT_TRUE(manager->isLoaded("sample"));
    EXPECT_TRUE(manager->isLoaded("nodestroy"));
    EXPECT_FALSE(manager->isLoaded("v361"));
    std::vector<std::string> errors;
    for (const LogEntry& entry : log.entriesAt(LogLevel::ERROR))
        errors.push_back(entry.message);
    // Comparing the whole vector also fixes the order and rules out further errors.
    EXPECT_EQ(errors,
              (std::vector<std::string>{
                  "Error loading module: failed to load module 'v361': incorrect modversion",
                  "Error loading module: failed to load module 'absent': module absent not found",
              }));
}

TEST_F(ModuleTest, TrailingBlanksBelongToTheFileName) {
    const std::string list = writeList(temp, "sample  \n");
    manager->loadModuleList(list);
    EXPECT_FALSE(manager->isLoaded("sample  "));
    EXPECT_TRUE(log.contains(
        "Error loading module: failed to load module 'sample  ': module sample   not found"));

    // The file "sample  .so" is the one searched for.
    std::filesystem::copy_file(sampleModule("sample"), temp.file("sample  .so"));
    // This replaces the sample folder, so a plain sample.so is out of reach and only the name with
    // two blanks can match.
    manager->setSearchPaths({folderOf(temp)});
    manager->loadModuleList(list);
    EXPECT_TRUE(manager->isLoaded("sample  "));
    EXPECT_FALSE(manager->isLoaded("sample"));
}

TEST(ModuleLoadError, NullTextReadsNull) {
    // A std::string must not be built from a null pointer, so null needs its own handling.
    EXPECT_STREQ(ModuleLoadError(static_cast<const char*>(nullptr)).what(), "null");
    EXPECT_STREQ(ModuleLoadError("text").what(), "text");
    EXPECT_EQ(std::string(ModuleLoadError(std::string("text")).what()), "text");
}

} // namespace
} // namespace tessarine::testing
