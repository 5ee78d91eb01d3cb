#pragma once
// The logging category "files.client.ftp" of the FTP client.
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

VEY_EXPORT const QLoggingCategory& LogFilesClientFtp();
