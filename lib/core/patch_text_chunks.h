#pragma once
// The compact text of a long patch (Patch::toString()) made a chunk at a time, so that a sender
// can pass the first chunks on while the rest is still being printed. The chunks joined are
// exactly that text.
#include <cstddef>
#include <string>

#include "glimvane/core/patch.h"

namespace tessarine {

class PatchTextChunks {
public:
    explicit PatchTextChunks(Patch patch) : patch_(std::move(patch)) {}

    // The next chunk in chunk: whole operations until it holds at least bytes bytes (or the
    // text ends). False, chunk empty, once the whole text has been given.
    bool next(std::size_t bytes, std::string& chunk);
    // The last chunk has been given.
    bool done() const { return done_; }

private:
    Patch patch_;
    std::size_t next_ = 0;
    bool done_ = false;
};

} // namespace tessarine
