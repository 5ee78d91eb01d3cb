#pragma once
// Saves a zip archive for support: every log file of every run and a manifest describing
// the program and the computer.
#include "common/vey_export.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>

class QDir;
struct archive;

namespace tessarine {

class VEY_EXPORT DiagnosticsManager {
    Q_DECLARE_TR_FUNCTIONS(DiagnosticsManager)
public:
    // Asks for the path with a file dialog, then writes the archive there.
    void saveDiagnostics() const;
    bool saveDiagnostics(const QString& zipPath) const;

    // Empty when the operator cancelled, or declined to replace an existing file.
    QString getSaveFileName(QString defaultName) const;
    // The chosen path with ".zip" appended when it lacks it; empty when that names an
    // existing file the operator declines to replace.
    QString withZipExtension(QString chosenPath) const;

    archive* openZip(const QString& zipPath) const;
    bool zipDirectory(archive* zip, const QString& folder, const QDir* baseFolder) const;
    bool addFileToZip(archive* zip, const QString& filePath, const QString& entryName) const;
    bool addManifestToZip(archive* zip, const QString& entryName) const;
    bool closeZip(archive* zip) const;

    QString getSystemInfo() const;
    QString getCurrentOS() const;
    void displayErrorDialog(const QString& title, const QString& message) const;

private:
    bool confirmOverwrite(const QString& path) const;
    bool writeEntry(archive* zip, const QString& entryName, const QByteArray& data,
                    const qint64* modificationTime) const;
};

} // namespace tessarine
