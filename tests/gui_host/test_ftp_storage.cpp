// The FTP server serves the loopback server's media folder (the root of its "file://" URLs) to
// the program's default storage login, and nothing outside it; lftp is the client.
#include "lftp_client.h"
#include "server_side_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

// Acts on the server through lftp and checks the outcome directly in the media folder on disk, so
// the server's own replies are not the only evidence.
class FtpStorageTest : public ServerSideTest {
protected:
    // Each call is a separate lftp process with its own login, so a "cd" in one script has no
    // effect on the next.
    LftpRun lftp(const std::string& commands) const {
        return runLftp(login.user.toStdString(), login.password.toStdString(), commands);
    }
    std::string media(const std::string& name) const { return servers->mediaFolder() + "/" + name; }
    // A local file of every byte value, outside what the server serves.
    std::string localFile(const std::string& name) {
        // 7 and 256 share no factor, so i * 7 % 256 passes through all 256 values in every 256
        // steps, and 70000 bytes repeat that 273 times. Line endings and zero bytes are among
        // them, so a transfer that converts text would change the file.
        std::string bytes;
        for (int i = 0; i < 70000; ++i)
            bytes += static_cast<char>(i * 7 % 256);
        // The temporary stream is flushed and closed at the end of this statement, before the path
        // is handed to lftp.
        std::ofstream(folder.file(name), std::ios::binary) << bytes;
        return folder.file(name);
    }
    // Some demo medium the server wrote.
    std::string aMedium() const {
        // Directory order is unspecified, so this may be any visible regular file. An empty name
        // means there is none, and callers assert on that before using it.
        for (const auto& entry : fs::directory_iterator(servers->mediaFolder()))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                return entry.path().filename().string();
        return {};
    }
};

TEST_F(FtpStorageTest, ListsTheMediaFolder) {
    const LftpRun run = lftp("cls -1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::set<std::string> listed;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);)
        listed.insert(line);
    std::set<std::string> onDisk;
    for (const auto& entry : fs::directory_iterator(servers->mediaFolder()))
        if (entry.path().filename().string().front() != '.')
            onDisk.insert(entry.path().filename().string());
    EXPECT_FALSE(onDisk.empty()) << "the server wrote no demo media";
    EXPECT_EQ(listed, onDisk);
}

TEST_F(FtpStorageTest, UploadsIntoTheMediaFolderByteForByte) {
    const std::string local = localFile("upload.bin");
    // Both commands share one script that stops at the first failure, so a failed mkdir also shows
    // in the exit code.
    const LftpRun run = lftp("mkdir clips; put " + local + " -o clips/uploaded.bin");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(testing::readFile(media("clips/uploaded.bin")), testing::readFile(local));
}

TEST_F(FtpStorageTest, DownloadsAMediumByteForByte) {
    const std::string medium = aMedium();
    ASSERT_FALSE(medium.empty());
    const LftpRun run = lftp("get " + medium + " -o " + folder.file("downloaded"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string bytes = testing::readFile(folder.file("downloaded"));
    // Two files that are both empty or could not be read would otherwise compare as equal.
    EXPECT_FALSE(bytes.empty());
    EXPECT_EQ(bytes, testing::readFile(media(medium)));
}

TEST_F(FtpStorageTest, RenamesAndRemovesMedia) {
    const std::string medium = aMedium();
    ASSERT_FALSE(medium.empty());
    // Read before the rename, because the old path is gone afterwards.
    const std::string bytes = testing::readFile(media(medium));
    LftpRun run = lftp("mv " + medium + " renamed.bin");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(media(medium)));
    EXPECT_EQ(testing::readFile(media("renamed.bin")), bytes);

    run = lftp("rm renamed.bin");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::exists(media("renamed.bin")));
}

TEST_F(FtpStorageTest, RefusesEveryPathOutsideTheMediaFolder) {
    // A file beside the media folder, and one far outside it.
    std::ofstream(servers->dataFolder() + "/beside.txt") << "not served";
    // Every script has to fail. They climb with "..", name absolute paths, or change directory
    // first, and the last two try to delete or move the file beside the folder.
    const char* const refused[] = {
        "get ../beside.txt -o {local}",
        "get ../../../../../../../../etc/hostname -o {local}",
        "get /etc/hostname -o {local}",
        "cd ..; get beside.txt -o {local}",
        "cd /tmp",
        "rm ../beside.txt",
        "mv ../beside.txt taken.txt",
    };
    for (const char* script : refused) {
        std::string commands = script;
        const std::string local = folder.file("fetched");
        // Scripts that download nothing have no placeholder and run unchanged; 7 is the length of
        // "{local}".
        const auto at = commands.find("{local}");
        if (at != std::string::npos)
            commands.replace(at, 7, local);
        SCOPED_TRACE(commands);
        const LftpRun run = lftp(commands);
        EXPECT_NE(run.exitCode, 0) << run.output;
        // An empty local file is tolerated; only one with content counts as fetched.
        EXPECT_FALSE(fs::exists(local) && fs::file_size(local) > 0);
        // Clears the way for the next script, which uses the same path. Removing a file that does
        // not exist is no error here.
        fs::remove(local);
        // Checked after each script, so the trace names the one that touched the file.
        EXPECT_EQ(testing::readFile(servers->dataFolder() + "/beside.txt"), "not served");
    }
    EXPECT_FALSE(fs::exists(media("taken.txt")));

    // An upload aimed above the root lands inside it, never beside the media folder.
    const LftpRun run = lftp("put " + localFile("upload.bin") + " -o ../escaped.bin");
    // The exit code is deliberately left unchecked: what counts is where the file ended up.
    EXPECT_FALSE(fs::exists(servers->dataFolder() + "/escaped.bin")) << run.output;
    EXPECT_FALSE(fs::exists(folder.file("side/escaped.bin")));
}

TEST_F(FtpStorageTest, RefusesAnotherPassword) {
    // The prefix makes the password differ from the real one, whatever that is.
    const LftpRun run =
        runLftp(login.user.toStdString(), "not-" + login.password.toStdString(), "cls -1");
    EXPECT_NE(run.exitCode, 0);
    // Not even part of a listing may come through.
    EXPECT_EQ(run.output, "");
}

} // namespace
} // namespace tessarine::test
