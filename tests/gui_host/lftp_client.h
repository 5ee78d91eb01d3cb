#pragma once
// lftp, the FTP oracle, run on the server side's FTP port with one login: a script of lftp
// commands that stops at the first failure, one try per connection, no TLS (the server has
// none).
#include "support/peer_process.h"

#include <string>

namespace tessarine::test {

struct LftpRun {
    int exitCode = -1;
    std::string output;
};

inline LftpRun runLftp(const std::string& user, const std::string& password,
                       const std::string& commands) {
    testing::PeerProcess lftp({"lftp", "-c",
                               "set cmd:fail-exit yes; set net:max-retries 1; set net:timeout 30; "
                               "set ftp:ssl-allow no; open -u '" +
                                   user + "','" + password + "' ftp://127.0.0.1:21; " + commands});
    LftpRun run;
    run.output = lftp.readAll();
    run.exitCode = lftp.wait();
    return run;
}

} // namespace tessarine::test
