/*
 * Defines the provider's destructor and compiles in its moc-generated signal code.
 */
#include "common/media/abstractcuegroupprovider.h"

namespace tessarine {

AbstractCueGroupProvider::~AbstractCueGroupProvider() = default;

} // namespace tessarine

#include "moc_abstractcuegroupprovider.cpp"
