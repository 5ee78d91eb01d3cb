/*
 * Defines the provider's destructor and compiles in its moc-generated signal code.
 */
#include "common/media/abstractplaylistprovider.h"

namespace tessarine {

AbstractPlaylistProvider::~AbstractPlaylistProvider() = default;

} // namespace tessarine

#include "moc_abstractplaylistprovider.cpp"
