/*
 * Defines the FTP logging category, debug messages enabled by default.
 */
#include "common/ftp/logfilesclientftp.h"

Q_LOGGING_CATEGORY(LogFilesClientFtp, "files.client.ftp", QtDebugMsg)
