/*
 * Gives decoders a flush that does nothing and registers their type under Object.
 */
#include "glimvane/core/decoder.h"

#include "glimvane/core/typeinfo.h"

namespace tessarine {

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

void Decoder::flush() {}

void Decoder::registerType() {
    TypeInfo::add("Decoder", typeid(Decoder), TypeInfo::get(typeid(Object)));
}

} // namespace tessarine
