// HTTP requests, responses, query parameters, the router and the core API's JSON answers.
#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_response.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/core_api_responses.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using test::LogCapture;

TEST(HttpValues, MethodNamesStatusCodesAndDefaults) {
    EXPECT_STREQ(toStr(HttpMethod::GET), "GET");
    EXPECT_STREQ(toStr(HttpMethod::DELETE), "DELETE");
    EXPECT_STREQ(toStr(HttpMethod(5)), "<invalid>");
    const std::pair<HttpStatus, int> codes[] = {
        {HttpStatus::OK, 200}, {HttpStatus::NO_CONTENT, 204}, {HttpStatus::UNPROCESSABLE_ENTITY, 422},
        {HttpStatus::NOT_IMPLEMENTED, 501}, {HttpStatus::PAYLOAD_TOO_LARGE, 413}, {HttpStatus(99), 500}};
    for (const auto& [status, code] : codes)
        EXPECT_EQ(httpStatusCode(status), code);
    HttpResponse response;
    EXPECT_EQ(response.status, HttpStatus::INTERNAL_SERVER_ERROR);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_FALSE(response.keepAlive);
    Json value;
    value["a"] = 1;
    response.setJson(value);
    EXPECT_EQ(response.contentType, "application/json");
    EXPECT_EQ(response.body, R"({"a":1})");
    response.setFile("/tmp/x");
    EXPECT_EQ(response.contentType, "application/octet-stream");
    EXPECT_EQ(response.file, "/tmp/x");
}

TEST(HttpRequestQuery, SingleAndMultiValuedParameters) {
    HttpRequest request;
    request.target = "/x?a=1&a=2&flag&=v&b=&c=x=y%20z&";
    using Single = std::map<std::string, std::string>;
    EXPECT_EQ(request.getQueryParams(),
              (Single{{"a", "2"}, {"flag", "true"}, {"", "v"}, {"b", ""}, {"c", "x=y%20z"}}));
    using Multi = std::map<std::string, std::vector<std::string>>;
    EXPECT_EQ(request.getQueryParamsMulti(),
              (Multi{{"a", {"1", "2"}}, {"", {"v"}}, {"b", {""}}, {"c", {"x=y%20z"}}}));
    for (const char* target : {"/x", "/x?"}) {
        request.target = target;
        EXPECT_TRUE(request.getQueryParams().empty()) << target;
        EXPECT_TRUE(request.getQueryParamsMulti().empty()) << target;
    }
}

TEST(HttpRouter, BuildsExpressionsFromPatterns) {
    HttpRouter router;
    router.addPath("/library/collections/<id>", nullptr, "");
    router.addPath("/", nullptr, "");
    ASSERT_EQ(router.getRoutes().size(), 2u);
    EXPECT_EQ(router.getRoutes()[0].regexText, R"(^\/library(?:\/+)collections(?:\/+)([^\/]*)(?:\/+)?)");
    EXPECT_EQ(router.getRoutes()[0].variableNames, std::vector<std::string>{"id"});
    EXPECT_EQ(router.getRoutes()[1].regexText, R"(^\/?)");
}

TEST(HttpRouter, MatchesWholePathsWithPlaceholders) {
    HttpRouter router;
    router.addPath(HttpMethod::POST, "/a/<b>/c", nullptr, "post");
    router.addPath("/a/<b>/c", [](const HttpContext&) {}, "get");
    const struct {
        HttpMethod method;
        const char* target;
        bool matches;
        const char* b;
    } cases[] = {
        {HttpMethod::GET, "/a/x/c", true, "x"},      {HttpMethod::GET, "/a/x/c/", true, "x"},
        {HttpMethod::GET, "/a//x//c", true, "x"},    {HttpMethod::GET, "/a//c", true, ""},
        {HttpMethod::GET, "/a/x/y/c", false, ""},    {HttpMethod::GET, "/A/x/c", false, ""},
        {HttpMethod::POST, "/a/x/c?q=1", true, "x"}, {HttpMethod::PUT, "/a/x/c", false, ""},
        {HttpMethod::GET, "/a/x%2Fy/c", false, ""},
    };
    for (const auto& c : cases) {
        HttpRouteMatch match;
        EXPECT_EQ(router.match(c.method, c.target, match), c.matches) << c.target;
        EXPECT_EQ(match.matched, c.matches) << c.target;
        if (c.matches) {
            EXPECT_EQ(match.getVariable("b"), c.b) << c.target;
            EXPECT_EQ(match.method, c.method);
            EXPECT_EQ(match.pattern, "/a/<b>/c");
        }
    }
}

TEST(HttpRouter, FirstRouteWinsAndMissingVariablesWarn) {
    HttpRouter router;
    int which = 0;
    router.addPath("/same", [&](const HttpContext&) { which = 1; }, "");
    router.addPath("/same", [&](const HttpContext&) { which = 2; }, "");
    HttpRouteMatch match;
    ASSERT_TRUE(router.match(HttpMethod::GET, "/same", match));
    match.handler(HttpContext(nullptr, nullptr, &match, nullptr));
    EXPECT_EQ(which, 1);
    EXPECT_FALSE(router.match(HttpMethod::POST, "/same", match));
    EXPECT_FALSE(match.matched);
    EXPECT_FALSE(match.handler);
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(match.hasVariable("id"));
    EXPECT_EQ(&match.getVariable("id"), &HttpRouteMatch::nullString);
    EXPECT_TRUE(log.contains("<id> was not defined in the route"));
}

TEST(HttpRouter, RefusesMalformedPatterns) {
    HttpRouter router;
    LogCapture log(LogLevel::ERROR);
    router.addPath("/a/b_c", nullptr, "");
    router.addPath("/a/<b", nullptr, "");
    EXPECT_TRUE(router.getRoutes().empty());
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Expecting path chunks to contain only alphanumeric characters and hyphens",
                                  "Expecting matching '>' character"}));
    EXPECT_THROW(router.addPath("/a\\", nullptr, ""), std::runtime_error);
}

TEST(CoreApiResponses, FillOnlyTheResponse) {
    HttpResponse response;
    HttpContext context(nullptr, nullptr, nullptr, &response);
    CoreApiResponses::setNoContentResponse(context);
    EXPECT_EQ(response.status, HttpStatus::NO_CONTENT);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_TRUE(response.body.empty());

    CoreApiResponses::setMissingQueryParameterResponse(context, "id");
    EXPECT_EQ(response.status, HttpStatus::BAD_REQUEST);
    EXPECT_EQ(response.contentType, "application/json");
    EXPECT_EQ(response.body, R"({"error":"Missing parameter 'id' from the query."})");
    CoreApiResponses::setMissingRequestFieldResponse(context, "name");
    EXPECT_EQ(response.body, R"({"error":"Missing field 'name' from the request."})");
    CoreApiResponses::setErrorResponse(context, CoreApiResponses::ExternalTimecodeSource);
    EXPECT_EQ(response.status, HttpStatus::METHOD_NOT_ALLOWED);
    EXPECT_EQ(response.body, R"({"error":"Timecode source controls cannot be used with external source."})");
    Json ok;
    ok["done"] = true;
    CoreApiResponses::setOkResponse(context, ok);
    EXPECT_EQ(response.status, HttpStatus::OK);
    EXPECT_EQ(response.body, R"({"done":true})");
    EXPECT_FALSE(response.keepAlive);
    EXPECT_EQ(CoreApiResponses::MissingLibraryKeys.message, "Missing 'collections' and/or 'playlists' key.");
}

} // namespace
} // namespace tessarine
