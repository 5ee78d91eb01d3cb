/*
 * Gives the abstract manager's destructor and meta-object code one home.
 */
#include "common/timecode/abstracttimecodecuegroupmanager.h"

namespace tessarine {

AbstractTimecodeCueGroupManager::~AbstractTimecodeCueGroupManager() = default;

} // namespace tessarine

#include "moc_abstracttimecodecuegroupmanager.cpp"
