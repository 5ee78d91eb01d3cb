/*
 * Defines the provider's destructor and compiles in its moc-generated meta-object code.
 */
#include "common/media/abstractmedialibraryprovider.h"

namespace tessarine {

AbstractMediaLibraryProvider::~AbstractMediaLibraryProvider() = default;

} // namespace tessarine

#include "moc_abstractmedialibraryprovider.cpp"
