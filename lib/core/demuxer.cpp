/*
 * Supplies demuxer defaults, not live and unable to seek, and registers the type.
 */
#include "glimvane/core/demuxer.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

// Enum's lookups stop at the last row, so new rows go before it.
const Enum seekTypeEnums[] = {
    {"forward", 0},
    {"backward", 1},
    {"closest", 2},
    {"", 0},
};

Demuxer::Demuxer() = default;
Demuxer::~Demuxer() = default;

bool Demuxer::isLive() { return false; }

bool Demuxer::seek(long long, SeekType) { return false; }

void Demuxer::registerType() {
    TypeInfo::add("Demuxer", typeid(Demuxer), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine
