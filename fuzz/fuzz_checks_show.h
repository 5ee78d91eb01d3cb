#pragma once
// What the fuzz target of the show file does with one input (see fuzz_checks.h): a show file
// as the loopback server's show import takes it from HTTP, its descriptor and each of its
// sections read by the persistence file of that section. The server's show files (from
// tools/loopback_server) work on a memory filesystem and the scene of
// fuzz_checks_persistence.h.
#include "fuzz_checks_persistence.h"

#include "library_editor.h"
#include "show_files.h"
#include "write_behind_filesystem.h"

#include <string>
#include <vector>

namespace glim_fuzz {

// The parts of a server that its show files need, started.
struct ShowServer {
    tessarine::Ref<MemoryFilesystem> filesystem{new MemoryFilesystem};
    // As the server has it: the show files' saves written behind.
    tessarine::Ref<tessarine::WriteBehindFilesystem> files{
        new tessarine::WriteBehindFilesystem(filesystem)};
    tessarine::Ref<tessarine::Scene> scene = persistenceScene();
    tessarine::LibraryEditor library{tessarine::Ref<tessarine::MediaLibrary>(new tessarine::MediaLibrary)};
    tessarine::ShowFiles shows{*files, *scene, library, "/data"};

    ShowServer() { GLIM_FUZZ_CHECK(shows.start()); }
};

// An exported show without its descriptor, whose time changes from export to export.
inline tessarine::Json sectionsOf(const std::string& exported) {
    tessarine::Json show;
    GLIM_FUZZ_CHECK(tessarine::Json::parseString(exported, show));
    GLIM_FUZZ_CHECK(show.type() == tessarine::JSON_OBJECT);
    if (show.type() != tessarine::JSON_OBJECT)
        return {};
    tessarine::JsonObject members = show.asObject();
    members.erase("show");
    return tessarine::Json(std::move(members));
}

// The first byte chooses the import's query: bit 6 lists the sections of bits 0 to 5 (and,
// with none of them, a name that is no section), bit 7 forces a show of a newer format in.
// The rest is the show file. A refused show changes nothing; a show taken in, whole or in
// part, exports a show that another server takes in whole and exports the same again.
inline void checkShowFile(const uint8_t* data, size_t size) {
    using tessarine::ShowFiles;
    if (size < 1)
        return;
    std::vector<std::string> sections;
    if (data[0] & 0x40) {
        for (size_t i = 0; i < ShowFiles::sectionKeys().size(); ++i)
            if (data[0] & (1u << i))
                sections.push_back(ShowFiles::sectionKeys()[i]);
        if (sections.empty())
            sections.push_back("nothing");
    }
    const bool force = (data[0] & 0x80) != 0;

    // What a fresh server exports, made once: an export is most of an input's time.
    static const tessarine::Json before = sectionsOf(ShowServer().shows.exportShow());
    ShowServer server;
    const ShowFiles::ImportResult result =
        server.shows.importShow(std::string(textOf(data + 1, size - 1)), sections, force);
    const std::string exported = server.shows.exportShow();
    if (result != ShowFiles::ImportResult::imported && result != ShowFiles::ImportResult::failed) {
        GLIM_FUZZ_CHECK(sectionsOf(exported) == before);
        return;
    }
    ShowServer other;
    GLIM_FUZZ_CHECK(other.shows.importShow(exported, {}, false) == ShowFiles::ImportResult::imported);
    // Mappings aimed at one output come back with the targets the scene starts with.
    tessarine::Json expected = sectionsOf(exported);
    if (expected.type() == tessarine::JSON_OBJECT && expected.hasKey("output"))
        withTargetsRefused(expected["output"]);
    GLIM_FUZZ_CHECK(sectionsOf(other.shows.exportShow()) == expected);
}

} // namespace glim_fuzz
