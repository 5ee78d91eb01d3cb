#pragma once
// Black-box peers for the file system tests: a sample tree, a textual snapshot of a tree
// (kind, mode, owner and content or link target of every entry) and a runner for the
// system's own tools (cp, mv, rm, mkdir, chown, find), started without a shell.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace tessarine::testing {

namespace stdfs = std::filesystem;

// Exit status of the program (-1 when it could not run); its standard output goes to out
// when given, else with its errors to /dev/null.
inline int runPeer(const std::vector<std::string>& command, std::string* out = nullptr) {
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (out && pipe(pipeEnds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (out) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    }
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (out) {
        close(pipeEnds[1]);
        char buffer[4096];
        ssize_t got;
        while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0)
            out->append(buffer, static_cast<size_t>(got));
        close(pipeEnds[0]);
    }
    if (error != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Under root: src/ with files (one hidden, one executable), nested and empty folders, links
// to a file, to a folder, to nothing and to outside/, a folder beside src/.
inline void makeSampleTree(const std::string& root) {
    stdfs::create_directories(root + "/src/sub/deeper");
    stdfs::create_directories(root + "/src/emptydir");
    stdfs::create_directories(root + "/outside");
    writeText(root + "/src/a.txt", "alpha");
    writeText(root + "/src/empty.txt", "");
    writeText(root + "/src/.hidden", "h");
    writeText(root + "/src/run.sh", "#!/bin/sh\n");
    stdfs::permissions(root + "/src/run.sh", stdfs::perms(0755));
    writeText(root + "/src/sub/b.txt", "beta");
    writeText(root + "/src/sub/deeper/c.txt", "gamma");
    writeText(root + "/outside/o.txt", "omega");
    stdfs::create_symlink("a.txt", root + "/src/link_a");
    stdfs::create_symlink("sub", root + "/src/link_sub");
    stdfs::create_symlink("missing", root + "/src/dangling");
    stdfs::create_symlink("../outside", root + "/src/link_out");
}

// One line per entry, in path order: path, kind, mode, owner, then the content of a file or
// the target of a link. The root itself is ".".
inline std::string snapshot(const std::string& root) {
    std::map<std::string, std::string> lines;
    auto describe = [&](const stdfs::path& path, const std::string& name) {
        struct stat status {};
        if (lstat(path.c_str(), &status) != 0)
            return;
        std::string line = name;
        if (S_ISLNK(status.st_mode))
            line += " link -> " + stdfs::read_symlink(path).string();
        else if (S_ISDIR(status.st_mode))
            line += " dir";
        else if (S_ISREG(status.st_mode))
            line += " file '" + readFile(path.string()) + "'";
        else
            line += " other";
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
        line += std::string(" mode ") + mode + " owner " + std::to_string(status.st_uid) + ":" +
                std::to_string(status.st_gid);
        lines[name] = line;
    };
    describe(root, ".");
    for (const auto& entry : stdfs::recursive_directory_iterator(root))
        describe(entry.path(), entry.path().lexically_relative(root).string());
    std::string text;
    for (const auto& [name, line] : lines)
        text += line + "\n";
    return text;
}

// Two copies of the sample tree: one for the operation under test, one for the peer.
struct TreePair {
    TempDir dir;
    std::string ours = dir.file("ours");
    std::string theirs = dir.file("theirs");
    TreePair() {
        makeSampleTree(ours);
        makeSampleTree(theirs);
    }
};

} // namespace tessarine::testing
