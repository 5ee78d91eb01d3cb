#include "common/filesystem/logfilesystem.h"

// Every level is on by default, so that the logging rules alone decide what is shown.
Q_LOGGING_CATEGORY(LogFilesFileSystem, "files.filesystem", QtDebugMsg)
Q_LOGGING_CATEGORY(LogFilesFileSystemLocal, "files.filesystem.local", QtDebugMsg)
