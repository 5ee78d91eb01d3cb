/*
 * Maps status and method enumerators to their HTTP codes and texts by using the enumerator's
 * number as an array index. A number beyond the table gives the row of 500 or the text
 * "<invalid>".
 */
#include "glimvane/http/http_method.h"
#include "glimvane/http/http_status.h"
#include "http/http_status_table.h"

#include <array>

namespace tessarine {

namespace {

// Rows stand in enumerator order, not code order (413 is last): moving one changes the answer of
// other statuses.
constexpr std::array<HttpStatusRow, 11> kStatuses{{
    {200, "OK"},
    {204, "No Content"},
    {400, "Bad Request"},
    {403, "Forbidden"},
    {404, "Not Found"},
    {405, "Method Not Allowed"},
    {409, "Conflict"},
    {422, "Unprocessable Entity"},
    {500, "Internal Server Error"},
    {501, "Not Implemented"},
    {413, "Payload Too Large"},
}};

constexpr std::array<const char*, 5> kMethods{"GET", "POST", "PUT", "PATCH", "DELETE"};

} // namespace

const HttpStatusRow& httpStatusRow(HttpStatus status) {
    // Unsigned, so a negative value would become huge and fail the same bound check.
    const auto index = static_cast<std::size_t>(status);
    return index < kStatuses.size() ? kStatuses[index]
                                    : kStatuses[static_cast<std::size_t>(HttpStatus::INTERNAL_SERVER_ERROR)];
}

int httpStatusCode(HttpStatus status) { return httpStatusRow(status).code; }

const char* toStr(HttpMethod method) {
    const auto index = static_cast<std::size_t>(method);
    return index < kMethods.size() ? kMethods[index] : "<invalid>";
}

} // namespace tessarine
