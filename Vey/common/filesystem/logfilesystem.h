#pragma once
// Logging categories of the file systems: "files.filesystem" (readers, extensions, home
// locations), "files.filesystem.local" (the local disk and its operations) and
// "files.filesystem.server" (the server's storage and its operations).
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

VEY_EXPORT const QLoggingCategory& LogFilesFileSystem();
VEY_EXPORT const QLoggingCategory& LogFilesFileSystemLocal();
VEY_EXPORT const QLoggingCategory& LogFilesFileSystemServer();
