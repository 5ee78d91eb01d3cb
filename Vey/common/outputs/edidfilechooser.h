#pragma once
// How the modeline dialog asks the operator for EDID files: the system's file dialogs, or
// whatever a test puts in their place.
#include "common/vey_export.h"

#include <QtCore/QString>

class QWidget;

namespace tessarine {

class VEY_EXPORT EdidFileChooser {
public:
    virtual ~EdidFileChooser();

    // The file to import; empty when the operator chose none.
    virtual QString importFileName(QWidget* parent);
    // The file to export to, starting from the suggested name; empty when the operator chose
    // none. defaultSuffix ("bin" or "txt") follows the name filter the operator ended with.
    virtual QString exportFileName(const QString& suggestedName, QString& defaultSuffix);
};

} // namespace tessarine
