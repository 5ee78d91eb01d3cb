#pragma once
// nginx (Debian's package) as the peer of the HTTP benchmarks: run as a child on 127.0.0.1 with
// a configuration of its own in a temporary folder, serving the given bytes as static files.
// Built for serving speed as it is usually set up: access log off, sendfile, keep-alive.
#include "support/loopback.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

class NginxPeer {
public:
    // files maps a request path ("/api/core/v1/medialibrary") to its bytes, served as JSON.
    NginxPeer(const std::map<std::string, std::string>& files, int workers) {
        namespace fs = std::filesystem;
        const std::string home = fs::path(folder_.file("www")).parent_path().string();
        const std::string root = folder_.file("www");
        for (const auto& [path, bytes] : files) {
            const fs::path file = root + path;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary) << bytes;
        }
        fs::create_directories(folder_.file("temp"));
        // The workers drop to an unprivileged user when started by root: they must reach the
        // files.
        for (const auto& entry : fs::recursive_directory_iterator(home))
            chmod(entry.path().c_str(), entry.is_directory() ? 0755 : 0644);
        chmod(home.c_str(), 0755);
        port_ = tessarine::testing::freePort();
        const std::string temp = folder_.file("temp");
        std::ofstream(folder_.file("nginx.conf"))
            << "daemon off;\n"
            << "worker_processes " << workers << ";\n"
            << "pid " << folder_.file("nginx.pid") << ";\n"
            << "error_log " << folder_.file("error.log") << ";\n"
            << "events { worker_connections 1024; }\n"
            << "http {\n"
            << "  access_log off;\n"
            << "  sendfile on;\n"
            << "  tcp_nopush on;\n"
            << "  tcp_nodelay on;\n"
            << "  keepalive_requests 1000000;\n"
            << "  client_body_temp_path " << temp << "/body;\n"
            << "  proxy_temp_path " << temp << "/proxy;\n"
            << "  fastcgi_temp_path " << temp << "/fastcgi;\n"
            << "  uwsgi_temp_path " << temp << "/uwsgi;\n"
            << "  scgi_temp_path " << temp << "/scgi;\n"
            << "  server {\n"
            << "    listen 127.0.0.1:" << port_ << ";\n"
            << "    root " << root << ";\n"
            << "    default_type application/json;\n"
            << "  }\n"
            << "}\n";
        process_ = std::make_unique<tessarine::testing::PeerProcess>(
            std::vector<std::string>{"nginx", "-p", home, "-e", folder_.file("error.log"), "-c",
                                     folder_.file("nginx.conf")});
        ready_ = tessarine::testing::eventually(
            [&] { return tessarine::testing::LoopbackSocket::connectTo(port_).fd() >= 0; });
    }

    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    tessarine::testing::TempDir folder_;
    std::unique_ptr<tessarine::testing::PeerProcess> process_;
    uint16_t port_ = 0;
    bool ready_ = false;
};
