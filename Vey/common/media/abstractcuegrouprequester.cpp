/*
 * Defines the requester's destructor and compiles in its moc-generated signal code.
 */
#include "common/media/abstractcuegrouprequester.h"

namespace tessarine {

AbstractCueGroupRequester::~AbstractCueGroupRequester() = default;

} // namespace tessarine

#include "moc_abstractcuegrouprequester.cpp"
