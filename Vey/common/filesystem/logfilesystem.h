#pragma once
// Logging categories of the file systems: "files.filesystem" (readers, extensions, home
// locations) and "files.filesystem.local" (the local disk and its operations).
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

VEY_EXPORT const QLoggingCategory& LogFilesFileSystem();
VEY_EXPORT const QLoggingCategory& LogFilesFileSystemLocal();
