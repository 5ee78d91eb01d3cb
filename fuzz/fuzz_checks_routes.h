#pragma once
// What the fuzz target of the loopback server's HTTP routes does with one input (see
// fuzz_checks.h): what a client sends on one connection to the server's library, show, media
// and system routes, answered by the server's own routes (tools/loopback_server, compiled in)
// over a demo library, the show files on a memory filesystem and an empty media folder.
#include "fuzz_checks_scene.h"
#include "fuzz_checks_show.h"

#include "demo_library.h"
#include "event_channels.h"
#include "library_routes.h"
#include "library_text_cache.h"
#include "loopback_http_server.h"
#include "media_catalog.h"
#include "media_routes.h"
#include "show_routes.h"

#include "glimvane/media/media_library.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

namespace glim_fuzz {

// The server's parts behind its routes, made once and kept (its connections may outlive a
// check); the library is put back to the demo library after an input with a request done.
struct RoutesServer {
    ShowServer show;
    tessarine::Ref<tessarine::MediaLibrary> demo = tessarine::makeDemoLibrary(0);
    tessarine::LibraryTextCache texts{show.library.library()};
    tessarine::EventChannels channels{nullptr};
    std::string dataFolder;
    std::unique_ptr<tessarine::MediaCatalog> media;
    tessarine::Ref<tessarine::LoopbackHttpServer> http;
    // The demo library as the library reads it, where every input starts, and its text as the
    // read route serves it.
    tessarine::Json demoRead;
    std::string demoText;
    // The scene's save where the next input starts; empty when an input may have changed it.
    std::optional<tessarine::Patch> sceneSaved;

    RoutesServer() {
        using namespace tessarine;
        fillStrandLocks();
        std::string pattern =
            (std::filesystem::temp_directory_path() / "fuzz_routes_XXXXXX").string();
        GLIM_FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
        dataFolder = pattern;
        static std::string made;
        made = dataFolder;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(made, ignored);
        });
        const MediaFolders folders = MediaFolders::inside(dataFolder);
        for (const std::string& made :
             {folders.media, folders.metadata, folders.thumbnails, folders.scratch})
            std::filesystem::create_directories(made);
        std::ofstream(folders.media + "/clip.y4m") << "YUV4MPEG2 W2 H2 F25:1 C420\n";
        media = std::make_unique<MediaCatalog>(folders, show.library, [](const Event&) {});
        auto router = std::make_shared<HttpRouter>();
        addLibraryRoutes(*router, show.library, texts, channels);
        addSystemRoute(*router, Json(JsonObject{{"name", Json("fuzz")}}));
        addShowRoutes(*router, show.shows);
        addMediaRoutes(*router, *media);
        http = new LoopbackHttpServer(router);
        GLIM_FUZZ_CHECK(http->listen("127.0.0.1", 0));
        settle();
        demoRead = show.library.read("");
        demoText = *texts.text("");
    }

    // After an input with a request done: puts the library back to the demo library, and the
    // text cache into one state whatever the input read: every member's text printed. The
    // cache keeps the texts read since the library last changed; left as an input left it,
    // the next input would print and keep (or find) another set of texts, and libFuzzer would
    // take the difference for a possible leak (a run again, then a scan of the whole heap).
    // The library is put back even when it reads as the demo library: left alone, it kept
    // blocks that some inputs made for a later input to free.
    void settle() {
        show.library.reset(*demo);
        for (const char* member : {"", "collections", "playlists", "cuegroups"})
            (void)texts.text(member);
    }
};

inline RoutesServer& routesServer() {
    static RoutesServer* const server = new RoutesServer;
    return *server;
}

// The body of a whole response, or nothing.
inline std::string bodyOf(const std::string& response) {
    const size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

// Whether any answer of the exchange may say that a request was done (2xx).
inline bool anyDone(const std::string& answer) {
    return answer.find("HTTP/1.1 2") != std::string::npos;
}

// The input is what one client sends on one connection to the server with the demo library.
// Every answer is HTTP; when none says the request was done, the library and the scene are as
// they were. Afterwards the library read through its route is the library itself (the text
// cache followed every change).
//
// Most inputs are refused: for them the checks cost no more than they must. The scene's save
// where an input starts is the one the input before it was checked against, unless that input
// had a request done; the library is read once, after the read route's answer (which must not
// change it either); the served text, when it is the demo library's to the byte, is the demo
// library without being parsed; and only an input with a request done puts the server back.
inline void checkRoutes(const uint8_t* data, size_t size) {
    using namespace tessarine;
    RoutesServer& server = routesServer();
    if (!server.sceneSaved)
        server.sceneSaved = savedSceneLocked(*server.show.scene);
    const uint16_t port = server.http->getTcpServer()->getPort();
    std::string answer;
    {
        const LoopbackPeer peer(port);
        GLIM_FUZZ_CHECK(peer.connected());
        peer.send(textOf(data, size));
        peer.endSending();
        GLIM_FUZZ_CHECK(peer.receive(answer));
    }
    if (!answer.empty())
        GLIM_FUZZ_CHECK(answer.rfind("HTTP/1.1 ", 0) == 0);
    const bool done = anyDone(answer);
    if (!done)
        GLIM_FUZZ_CHECK(samePatch(savedSceneLocked(*server.show.scene), *server.sceneSaved));
    std::string read;
    {
        const LoopbackPeer peer(port);
        GLIM_FUZZ_CHECK(peer.connected());
        peer.send("GET /api/core/v1/medialibrary HTTP/1.1\r\nConnection: close\r\n\r\n");
        peer.endSending();
        GLIM_FUZZ_CHECK(peer.receive(read));
    }
    GLIM_FUZZ_CHECK(read.rfind("HTTP/1.1 200 OK\r\n", 0) == 0);
    const Json library = server.show.library.read("");
    const bool demo = library == server.demoRead;
    if (!done)
        GLIM_FUZZ_CHECK(demo);
    const std::string body = bodyOf(read);
    if (!demo || body != server.demoText) {
        Json served;
        GLIM_FUZZ_CHECK(Json::parseString(body, served));
        GLIM_FUZZ_CHECK(served == library);
    }
    if (done) {
        server.settle();
        server.sceneSaved.reset();
    }
}

} // namespace glim_fuzz
