#pragma once
// Private to the library: what a log line may quote of text received from a peer. Whole
// bodies and lines can be megabytes long; the log keeps a bounded prefix of them.
#include <cstddef>
#include <string>
#include <string_view>

namespace tessarine {

constexpr std::size_t kLogExcerptLength = 200;

// The text itself when it is short; else its first bytes (never cutting a UTF-8 sequence),
// "..." and the full length in bytes.
std::string logExcerpt(std::string_view text, std::size_t limit = kLogExcerptLength);
// The same for a text of which only the start is at hand (at least limit + 1 bytes of it, or
// all of it), and its whole length.
std::string logExcerptOfStart(std::string_view start, std::size_t length,
                       std::size_t limit = kLogExcerptLength);

} // namespace tessarine
