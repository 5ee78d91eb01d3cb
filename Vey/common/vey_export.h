#pragma once
// Export mark of the framework library, which is built with hidden visibility.
#include <QtCore/qglobal.h>

#if defined(VEY_BUILD_LIBRARY)
#define VEY_EXPORT Q_DECL_EXPORT
#else
#define VEY_EXPORT Q_DECL_IMPORT
#endif
