#pragma once
// The source of the log manager's categories.
#include "common/logging/logcategory.h"
#include "common/vey_export.h"

#include <QtCore/QList>

namespace tessarine {

class VEY_EXPORT LogSettingsReader {
public:
    virtual ~LogSettingsReader();
    virtual bool isValid() const = 0;
    virtual QList<LogCategory> getCategories() = 0;
};

} // namespace tessarine
