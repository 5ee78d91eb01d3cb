#pragma once
// The compact text of a long patch (Patch::toString()) made a piece at a time, so that a sender
// can pass the first pieces on while the rest is still being printed. The pieces joined are
// exactly that text.
#include <cstddef>
#include <string>

#include "glimvane/core/patch.h"

namespace tessarine {

class PatchTextPieces {
public:
    explicit PatchTextPieces(Patch patch) : patch_(std::move(patch)) {}

    // The next piece in piece: whole operations until it holds at least bytes bytes (or the
    // text ends). False, piece empty, once the whole text has been given.
    bool next(std::size_t bytes, std::string& piece);
    // The last piece has been given.
    bool done() const { return done_; }

private:
    Patch patch_;
    std::size_t next_ = 0;
    bool done_ = false;
};

} // namespace tessarine
