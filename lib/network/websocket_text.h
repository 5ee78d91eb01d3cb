#pragma once
// The check of a text message read whole. Beast checks the last character of a text message
// only when the message's last frame carries bytes: a message ended by an empty frame gets
// through even when it stops in the middle of a character. Readers check it again.
#include <cstddef>

namespace tessarine {

// Whether the bytes are valid UTF-8 to their end.
bool isWholeUtf8Text(const char* data, std::size_t size);

} // namespace tessarine
