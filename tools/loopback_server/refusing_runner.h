#pragma once
// The system object's command runner in the loopback server: a test server must never power
// off, reboot or restart the machine it runs on. Every command is refused (-1) and told on
// standard output as one line "refused: <program> <arguments...>", so that a test sees what
// a client asked for.
#include "glimvane/object/system_command_runner.h"

namespace tessarine {

class AnnouncingRefusingRunner : public SystemCommandRunner {
public:
    int run(const std::vector<std::string>& command) override;

private:
    RefusingCommandRunner refusing_;
};

} // namespace tessarine
