#pragma once
// Test helper: the loopback media server (tools/loopback_server) run as a child with a data
// folder of the test's own. It reads the server's "ready" line for the ports in use; the
// server ends (SIGTERM, saving its state) when the helper goes. Test programs that use it
// define GLIM_LOOPBACK_SERVER as the program's path (tests/<folder>/target.cmake).
#include "support/peer_process.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tessarine::testing {

class LoopbackServerProcess {
public:
    // arguments follow the data folder ("--any-ports" for free ports, none for the fixed ones).
    // launcher, when given, runs the server (prlimit with its options, say); patience bounds the
    // wait for the ready line (a large library takes longer to load).
    LoopbackServerProcess(const std::string& dataFolder, std::vector<std::string> arguments,
                          std::chrono::milliseconds patience)
        : LoopbackServerProcess(dataFolder, std::move(arguments), {}, patience) {}
    LoopbackServerProcess(
        const std::string& dataFolder, std::vector<std::string> arguments,
        std::vector<std::string> launcher = {},
        std::chrono::milliseconds patience = std::chrono::milliseconds(patienceMs(20000)))
        : LoopbackServerProcess(Unready{}, dataFolder, std::move(arguments), std::move(launcher)) {
        readReadyLine(patience);
    }
    // Started only: the ready line is left for readReadyLine(), so that a client may meet the
    // server while it still starts (on ports given in the arguments).
    struct Unready {};
    LoopbackServerProcess(Unready, const std::string& dataFolder,
                          std::vector<std::string> arguments,
                          std::vector<std::string> launcher = {}) {
        std::vector<std::string> argv = std::move(launcher);
        argv.insert(argv.end(), {GLIM_LOOPBACK_SERVER, "--data", dataFolder});
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        m_process = std::make_unique<PeerProcess>(argv);
    }

    // Waits for the ready line and reads the ports from it; ready() tells whether it came.
    void readReadyLine(std::chrono::milliseconds patience) {
        const std::string output = m_process->readUntil("\n", patience);
        std::istringstream words(output.substr(0, output.find('\n')));
        std::string word;
        words >> word;
        if (word != "ready")
            return;
        while (words >> word) {
            const auto equals = word.find('=');
            if (equals != std::string::npos)
                m_ports[word.substr(0, equals)] = static_cast<uint16_t>(std::stoi(word.substr(equals + 1)));
        }
    }

    // True once the server has said which ports it serves.
    bool ready() const { return m_ports.count("link") && m_ports.count("http"); }
    uint16_t port(const std::string& name) const {
        const auto found = m_ports.find(name);
        return found == m_ports.end() ? 0 : found->second;
    }
    uint16_t linkPort() const { return port("link"); }
    uint16_t httpPort() const { return port("http"); }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(httpPort()) + path;
    }
    // The given ports again, for a server started after this one on the same folder.
    std::vector<std::string> samePorts() const {
        return {"--link-port", std::to_string(linkPort()), "--http-port", std::to_string(httpPort()),
                "--preview-port", std::to_string(port("preview")), "--discovery-port",
                std::to_string(port("discovery"))};
    }

    // Everything the server wrote on its standard output so far (the ready line first), once
    // that holds marker or the patience for 20 s (stretched by the load) passed.
    std::string outputUntil(const std::string& marker) { return m_process->readUntil(marker); }
    // SIGTERM and the exit code (0 when the state was saved).
    int stop() {
        m_process->signal(SIGTERM);
        return m_process->wait();
    }
    // SIGTERM and the exit code once the server has ended within the patience (a guard for a
    // server that would never end; it is then killed, and nothing is returned).
    std::optional<int> stopWithin(std::chrono::milliseconds patience) {
        m_process->signal(SIGTERM);
        const std::optional<int> code = m_process->waitWithin(patience);
        if (!code)
            kill();
        return code;
    }
    // SIGKILL: nothing is saved on the way out.
    void kill() {
        m_process->signal(SIGKILL);
        m_process->wait();
    }
    // SIGSTOP, returning once every thread of the server stands still.
    bool pause() { return m_process->stop(); }
    pid_t pid() const { return m_process->pid(); }

private:
    std::unique_ptr<PeerProcess> m_process;
    std::map<std::string, uint16_t> m_ports;
};

} // namespace tessarine::testing
