// EDID files in and out of the modeline dialog: the project's real EDIDs in text and binary
// form, EDIDs broken on purpose (lengths, checksums, extension counts, sizes), and exports
// that import back equal.
#include "modeline_test_support.h"

#include "common/outputs/edidfile.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>

#include <functional>

namespace tessarine::test {
namespace {

using testing::TempDir;

TEST(EdidFile, ImportsTextAndBinaryFormsOfRealEdids) {
    TempDir dir;
    for (const std::string& name :
         {kHdmiMonitor, kDpMonitor, std::string("Digital_AOC_AOC2778_384CB5338DC1.bin")}) {
        SCOPED_TRACE(name);
        const QByteArray bytes = testdataEdid(name);
        ASSERT_FALSE(bytes.isEmpty());
        struct Form {
            std::string file;
            QByteArray content;
        };
        const Form forms[] = {
            {"plain.bin", bytes},
            {"binary-named.txt", bytes}, // the content decides, not the name
            {"loose.txt", looseText(bytes)},
            {"upper.edid", bytes.toHex().toUpper()},
        };
        for (const Form& form : forms) {
            SCOPED_TRACE(form.file);
            QString problem = QStringLiteral("untouched");
            const QString edid =
                readEdidFile(writeTestFile(dir, form.file, form.content), &problem);
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            EXPECT_EQ(edid, hexOf(bytes));
            EXPECT_EQ(edidHexProblem(edid), QString());
        }
    }
}

// The first 64 bytes of the bytes, their last byte set so that they sum to 0; with header
// false they need not start with the EDID header.
QByteArray halfBlock(const QByteArray& bytes, bool header = true) {
    QByteArray half = bytes.left(64);
    if (header)
        half.replace(0, 8, QByteArray::fromHex("00FFFFFFFFFFFF00"));
    half[63] = 0;
    unsigned char sum = 0;
    for (char c : half)
        sum += static_cast<unsigned char>(c);
    half[63] = static_cast<char>(static_cast<unsigned char>(-sum));
    return half;
}

// 64 bytes with the header and a sum of 0 pass: the dialog then lists no format for them.
TEST(EdidFile, AcceptsAHalfBlockThatSumsToZero) {
    const QByteArray half = halfBlock(testdataEdid(kHdmiMonitor));
    ASSERT_EQ(half.size(), 64);
    TempDir dir;
    for (const QByteArray& content : {half, half.toHex(), looseText(half)}) {
        QString problem = QStringLiteral("untouched");
        const QString edid = readEdidFile(writeTestFile(dir, "half.txt", content), &problem);
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        EXPECT_EQ(edid.size(), 128);
        EXPECT_EQ(edidHexProblem(edid), QString());
    }
}

TEST(EdidFile, RefusesBrokenEdidsWithAReason) {
    const QByteArray monitor = testdataEdid(kHdmiMonitor); // a base block and one extension
    ASSERT_EQ(monitor.size(), 256);
    const QByteArray base = monitor.left(128);

    struct Case {
        std::string name;
        QByteArray content;
        QString reason; // part of the reason given
    };
    std::vector<Case> cases;
    cases.push_back({"empty", QByteArray(), "empty"});
    cases.push_back({"blanks", " \t\r\n\n  \r", "empty"});
    {
        // Halves of a block are whole when they sum to 0, and never stand for a block.
        QByteArray half = halfBlock(base);
        half[63] = static_cast<char>(half.at(63) + 1);
        cases.push_back({"half block with a wrong sum", half.toHex(), "Block 0"});
        const QByteArray andAHalf = base + halfBlock(monitor.mid(128, 64), false);
        cases.push_back({"block and a half", andAHalf, "announces 1 extension blocks but holds 0"});
        cases.push_back({"odd length", monitor.left(100), "64-byte halves"});
    }
    {
        // Each block is wrong, by +1 and -1, so that the sum over both is still 0.
        QByteArray wrong = monitor;
        wrong[20] = static_cast<char>(wrong.at(20) + 1);
        wrong[128 + 20] = static_cast<char>(wrong.at(128 + 20) - 1);
        cases.push_back({"compensating checksums", wrong, "checksum"});
        QByteArray extension = monitor;
        extension[200] = static_cast<char>(extension.at(200) ^ 1);
        cases.push_back({"extension checksum", extension.toHex(), "Block 1"});
    }
    {
        QByteArray header = monitor;
        header[0] = 1;
        fixChecksum(header, 0);
        cases.push_back({"header", header, "header"});
        cases.push_back({"not an EDID", "hello, world\n", "header"});
    }
    {
        // Two extensions announced, one present.
        QByteArray announced = monitor;
        announced[126] = 2;
        fixChecksum(announced, 0);
        cases.push_back({"extension count", announced, "announces 2 extension blocks but holds 1"});
    }
    {
        // 257 blocks that each sum to 0: more than any EDID can announce.
        QByteArray longest = base;
        longest[126] = static_cast<char>(255);
        fixChecksum(longest, 0);
        longest += QByteArray(256 * 128, '\0');
        cases.push_back({"257 blocks", longest, "longer"});
    }
    cases.push_back({"too large", QByteArray(kMaxEdidFileSize + 1, 'A'), "larger"});
    // The project's EDIDs that edid-decode finds cut short.
    for (const std::string& name : {std::string("Digital_Philips_PHLC17D_2C8AE0450488.bin"),
                                    std::string("Digital_Goldstar_GSM4BC3_1E2618B05144.bin")})
        cases.push_back({name, testdataEdid(name), "announces 1 extension blocks but holds 0"});

    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString problem;
        const QString edid = readEdidFile(writeTestFile(dir, "file", c.content), &problem);
        if (problem.isEmpty())
            problem = edidHexProblem(edid);
        EXPECT_TRUE(problem.contains(c.reason)) << problem.toStdString();
        EXPECT_FALSE(isValidEdidHex(edid));
    }
}

TEST(EdidFile, AcceptsMoreBlocksThanAnnounced) {
    // Many displays give 256 bytes with no extension announced (the second block zeros), and
    // HDMI sinks announce blocks past the first extension elsewhere: both decode.
    const QByteArray padded = testdataEdid("Analog_Dell_DELF003_6674354DDD3B.bin");
    ASSERT_EQ(padded.size(), 256);
    ASSERT_EQ(padded.at(126), 0);
    EXPECT_EQ(edidHexProblem(hexOf(padded)), QString());
}

TEST(EdidFile, MissingFileIsRefused) {
    TempDir dir;
    QString problem;
    EXPECT_EQ(readEdidFile(QString::fromStdString(dir.file("none.bin")), &problem), QString());
    EXPECT_FALSE(problem.isEmpty());
}

TEST(EdidFile, ExportsImportBackEqual) {
    TempDir dir;
    for (const std::string& name :
         {kHdmiMonitor, std::string("Digital_AOC_AOC2778_384CB5338DC1.bin")}) {
        SCOPED_TRACE(name);
        const QString edid = hexOf(testdataEdid(name));
        const QString binary = QString::fromStdString(dir.file("out.bin"));
        const QString text = QString::fromStdString(dir.file("out.txt"));
        ASSERT_TRUE(writeBinaryFile(binary, edid));
        ASSERT_TRUE(writeTextFile(text, edid));
        EXPECT_EQ(readTestFile(binary), testdataEdid(name));
        const QByteArray written = readTestFile(text);
        EXPECT_TRUE(written.startsWith("00 FF FF FF FF FF FF 00 "));
        EXPECT_FALSE(written.endsWith('\n'));
        EXPECT_EQ(written.size(), edid.size() / 2 * 3 - 1);
        EXPECT_EQ(readEdidFile(binary), edid);
        EXPECT_EQ(readEdidFile(text), edid);
    }
    // Writing over a longer file leaves nothing of it behind.
    const QString binary = QString::fromStdString(dir.file("out.bin"));
    ASSERT_TRUE(writeBinaryFile(binary, hexOf(testdataEdid(kHdmiMonitor).left(128))));
    EXPECT_EQ(readTestFile(binary).size(), 128);

    const QString nowhere = QString::fromStdString(dir.file("missing/out.bin"));
    EXPECT_FALSE(writeBinaryFile(nowhere, hexOf(testdataEdid(kHdmiMonitor))));
    EXPECT_FALSE(writeTextFile(nowhere, hexOf(testdataEdid(kHdmiMonitor))));
}

TEST(EdidFile, NormalisingAndChecksum) {
    EXPECT_EQ(normalizedEdidHex(QStringLiteral(" 0a\tFf\r\n1b\r2c\n")), QStringLiteral("0AFF1B2C"));
    EXPECT_FALSE(containsNonHexDigits(QStringLiteral("0123456789ABCDEF")));
    EXPECT_TRUE(containsNonHexDigits(QStringLiteral("0a")));
    EXPECT_TRUE(containsNonHexDigits(QStringLiteral("0G")));
    // Pairs that are not hexadecimal are left out of the sum.
    EXPECT_EQ(edidChecksum(QStringLiteral("FF01ZZ02")), (0xFF + 1 + 2) % 256);
}

} // namespace
} // namespace tessarine::test
