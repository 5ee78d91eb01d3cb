/*
 * Hands the check for complete, valid UTF-8 to Beast's own checker.
 */
#include "network/websocket_text.h"

#include <boost/beast/websocket/detail/utf8_checker.hpp>

namespace tessarine {

bool isWholeUtf8Text(const char* data, std::size_t size) {
    return boost::beast::websocket::detail::check_utf8(data, size);
}

} // namespace tessarine
