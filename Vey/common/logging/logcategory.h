#pragma once
// Settings of one Qt logging category: which levels are enabled and where its messages go.
#include "common/vey_export.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace tessarine {

class VEY_EXPORT LogCategory {
    Q_GADGET
public:
    // Level bits of enabledCategories.
    enum Level { Info = 1, Debug = 2, Warning = 4, Critical = 8, Fatal = 16, AllLevels = 31 };

    QString id = QStringLiteral("default");
    int enabledCategories = AllLevels;
    bool print = true;
    bool printToStdout = true;
    bool writeToFile = true;
    QString fileName = QStringLiteral("vantorix_log");

    bool operator==(const LogCategory& other) const = default;
};

// A log file name is used inside the run folder only: no separators, no "..".
VEY_EXPORT bool isSafeLogFileName(const QString& fileName);

} // namespace tessarine
Q_DECLARE_METATYPE(tessarine::LogCategory)
