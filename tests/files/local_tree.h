#pragma once
// Test helper: the same small folder tree made twice, once for the local file system to work
// on and once for the coreutils command that serves as reference, and the comparison of the
// two with `find` and `diff -r`.
#include "support/command_output.h"
#include "support/temp_dir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <string>

namespace tessarine::test {

inline void writeTreeFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// src/ holds media, images and other files, a nested show, an empty folder, a folder of files
// only, and the siblings b and bc; dst/ holds a file and a folder.
inline void makeTree(const QString& root) {
    const auto file = [&](const char* path) {
        writeTreeFile(root + QLatin1Char('/') + QString::fromUtf8(path),
                      QByteArray("content of ") + path);
    };
    for (const char* path :
         {"src/a.mov", "src/b.png", "src/notes.txt", "src/show/clip.mov", "src/show/stills/s1.png",
          "src/show/stills/deep/s2.png", "src/flat/x.mov", "src/flat/y.txt", "src/b/one.mov",
          "src/bc/two.mov", "dst/existing.mov", "dst/sub/inner.mov"})
        file(path);
    for (const char* folder : {"src/empty", "src/show/empty", "dst/emptydir"})
        QDir().mkpath(root + QLatin1Char('/') + QString::fromUtf8(folder));
}

class TreePair {
public:
    TreePair() {
        ours_ = QString::fromStdString(dir_.file("ours"));
        reference_ = QString::fromStdString(dir_.file("reference"));
        makeTree(ours_);
        makeTree(reference_);
    }

    const QString& ours() const { return ours_; }
    QString ours(const char* path) const {
        return ours_ + QLatin1Char('/') + QString::fromUtf8(path);
    }

    // Runs the reference command inside the reference tree; its exit status.
    int runReference(const std::string& command) const {
        return testing::runCommand("cd '" + reference_.toStdString() + "' && " + command +
                                   " 2>/dev/null")
            .status;
    }
    // Every path below a tree, sorted, as `find` lists them.
    std::string listing(const QString& root) const {
        return testing::runCommand("cd '" + root.toStdString() + "' && find . | LC_ALL=C sort")
            .output;
    }
    std::string oursListing() const { return listing(ours_); }
    std::string referenceListing() const { return listing(reference_); }
    // True when `diff -r` finds the trees equal, names and contents.
    bool sameContent() const {
        return testing::runCommand("diff -r '" + ours_.toStdString() + "' '" +
                                   reference_.toStdString() + "' >/dev/null")
                   .status == 0;
    }

private:
    testing::TempDir dir_;
    QString ours_;
    QString reference_;
};

} // namespace tessarine::test
