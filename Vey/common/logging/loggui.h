#pragma once
// The logging category "gui" of notifications, their models and views.
#include "common/vey_export.h"

#include <QtCore/QLoggingCategory>

namespace tessarine {
VEY_EXPORT const QLoggingCategory& LogGui();
}
