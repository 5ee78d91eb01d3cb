#pragma once
// Test helpers: the FTP peers of the engine and client tests, each on 127.0.0.1 with a port
// of its own: pure-ftpd serving a temporary media folder, a scripted peer, and a recording
// proxy that prints what the client sends.
#include "support/command_output.h"
#include "support/ftp_server_process.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

namespace tessarine::test {

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline const char* const kFtpUser = "lorbanet";
inline const char* const kFtpPassword = "galvorin";

// A port nobody listens on right now.
inline uint16_t freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// pure-ftpd serving media/ below a temporary folder, with the program's storage login; given
// more of the server script's arguments ("--storage-size", "4m" say) after the port.
class PureFtpd {
public:
    explicit PureFtpd(uint16_t port = 0, std::vector<std::string> arguments = {})
        : media_(dir_.file("media")), port_(port ? port : freePort()),
          arguments_(std::move(arguments)) {
        std::filesystem::create_directories(media_);
        start();
    }

    void start() {
        std::vector<std::string> arguments{"--port", std::to_string(port_)};
        arguments.insert(arguments.end(), arguments_.begin(), arguments_.end());
        server_ =
            std::make_unique<testing::FtpServerProcess>(media_, dir_.file("state"), arguments);
    }
    void stop() {
        if (server_)
            server_->stop();
        server_.reset();
    }
    bool ready() const { return server_ && server_->ready(); }
    // The server script's pid (pure-ftpd runs below it); 0 while stopped.
    pid_t pid() const { return server_ ? server_->pid() : 0; }
    uint16_t port() const { return port_; }
    const std::string& media() const { return media_; }
    std::string media(const std::string& path) const { return media_ + "/" + path; }
    // A path of the media as the running server sees it: in the storage of its own when it
    // was given one (which the media folder only seeded), where the test reads and writes too.
    std::string served(const std::string& path) const {
        if (!ready())
            return media(path);
        std::ifstream pidFile(dir_.file("state/pure-ftpd.pid"));
        std::string pid;
        pidFile >> pid;
        return "/proc/" + pid + "/root" + media(path);
    }
    QUrl url() const { return QUrl(QStringLiteral("ftp://127.0.0.1:%1").arg(port_)); }
    std::string curlUrl(const std::string& path) const {
        return "ftp://" + std::string(kFtpUser) + ":" + kFtpPassword +
               "@127.0.0.1:" + std::to_string(port_) + "/" + path;
    }
    // Files the test made (as root) become the sessions' own, to rename, replace and remove.
    void give(const std::string& path) const {
        testing::runCommand("chown -R nobody:nogroup '" + served(path) + "'");
    }

private:
    testing::TempDir dir_;
    std::string media_;
    uint16_t port_;
    std::vector<std::string> arguments_;
    std::unique_ptr<testing::FtpServerProcess> server_;
};

// vsftpd serving media/ below a temporary folder to anonymous logins (user "anonymous", any
// password), uploads, folder creation, renames and removals allowed there. Its Debian package
// conflicts with pure-ftpd's, so scripts/install-deps.sh unpacks it under /opt/glim-vsftpd.
class Vsftpd {
public:
    static std::string program() {
        for (const char* path : {"/opt/glim-vsftpd/usr/sbin/vsftpd", "/usr/sbin/vsftpd"})
            if (std::filesystem::exists(path))
                return path;
        return {};
    }

    Vsftpd() : root_(dir_.file("root")), port_(freePort()) {
        std::filesystem::create_directories(root_ + "/media");
        std::filesystem::create_directories(dir_.file("empty"));
        // The anonymous root must not be writable by the sessions; media/ is theirs.
        std::filesystem::permissions(root_, std::filesystem::perms(0555));
        testing::runCommand("chown ftp:ftp '" + root_ + "/media'");
        const std::string config = dir_.file("vsftpd.conf");
        std::ofstream(config)
            << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_
            << "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
               "anon_upload_enable=YES\nanon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
               "anon_umask=022\nno_anon_password=YES\nanon_root="
            << root_
            << "\nseccomp_sandbox=NO\nxferlog_enable=NO\nuse_localtime=NO\nftp_username=ftp\n"
               "secure_chroot_dir="
            << dir_.file("empty") << "\n";
        process_ = std::make_unique<testing::PeerProcess>(std::vector<std::string>{program(), config});
        // vsftpd says nothing when it listens: its greeting says so.
        for (int attempt = 0; attempt < 200 && !ready_; ++attempt) {
            QTcpSocket probe;
            probe.connectToHost(QStringLiteral("127.0.0.1"), port_);
            ready_ = probe.waitForConnected(100) && probe.waitForReadyRead(1000) &&
                     probe.readAll().startsWith("220");
            if (!ready_)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    bool ready() const { return ready_; }
    uint16_t port() const { return port_; }
    std::string media(const std::string& path) const { return root_ + "/media/" + path; }
    std::string curlUrl(const std::string& path) const {
        return "ftp://anonymous:x@127.0.0.1:" + std::to_string(port_) + "/media/" + path;
    }
    void give(const std::string& path) const {
        testing::runCommand("chown -R ftp:ftp '" + media(path) + "'");
    }

private:
    testing::TempDir dir_;
    std::string root_;
    uint16_t port_;
    bool ready_ = false;
    std::unique_ptr<testing::PeerProcess> process_;
};

// A Python peer of this folder (scripted_ftp_peer.py, recording_ftp_proxy.py) with its
// arguments; it prints "ready PORT", then one "> LINE" per line the client sent.
class PythonPeer {
public:
    PythonPeer(const std::string& script, std::vector<std::string> arguments) {
        std::vector<std::string> argv{testing::python3(),
                                      std::string(GLIM_FTP_TEST_DIR) + "/" + script};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        process_ = std::make_unique<testing::PeerProcess>(argv);
        const std::string output = process_->readUntil("\n");
        if (output.rfind("ready ", 0) == 0)
            port_ = static_cast<uint16_t>(std::stoi(output.substr(6)));
    }

    uint16_t port() const { return port_; }
    pid_t pid() const { return process_->pid(); }
    bool stop() { return process_->stop(); }
    // The client lines received so far, waiting (briefly) for one that contains marker.
    QStringList linesUntil(const std::string& marker) {
        const std::string output = process_->readUntil(marker, std::chrono::seconds(5));
        QStringList lines;
        for (const QString& line : QString::fromStdString(output).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String("> ")))
                lines << line.mid(2);
        return lines;
    }

private:
    std::unique_ptr<testing::PeerProcess> process_;
    uint16_t port_ = 0;
};

} // namespace tessarine::test
