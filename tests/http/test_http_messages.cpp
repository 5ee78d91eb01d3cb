// HTTP requests, responses, query parameters, the router and the core API's JSON answers.
#include "support/small_stack.h"
#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_response.h"
#include "glimvane/http/http_router.h"
#include "glimvane/network/core_api_responses.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace tessarine {
namespace {

using test::LogCapture;

TEST(HttpValues, MethodNamesStatusCodesAndDefaults) {
    EXPECT_STREQ(toStr(HttpMethod::GET), "GET");
    EXPECT_STREQ(toStr(HttpMethod::DELETE), "DELETE");
    // A value outside the enumeration still gives a printable text, so it can go straight into a
    // message.
    EXPECT_STREQ(toStr(HttpMethod(5)), "<invalid>");
    // The enumerators are not themselves the numeric codes, hence the conversion. HttpStatus(99)
    // names no status and falls back to 500.
    const std::pair<HttpStatus, int> codes[] = {
        {HttpStatus::OK, 200}, {HttpStatus::NO_CONTENT, 204}, {HttpStatus::UNPROCESSABLE_ENTITY, 422},
        {HttpStatus::NOT_IMPLEMENTED, 501}, {HttpStatus::PAYLOAD_TOO_LARGE, 413}, {HttpStatus(99), 500}};
    for (const auto& [status, code] : codes)
        EXPECT_EQ(httpStatusCode(status), code);
    // A fresh response is already an error: a handler that sets nothing answers 500, not an empty
    // success.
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
    // One query covers the odd forms. "a" comes twice: the single map keeps the last value, 2, the
    // multi map keeps both in order. "flag" has no '=': it reads as "true" in the single map and
    // is left out of the multi map. An empty name or value is kept, "c" splits at its first '='
    // and its %20 stays undecoded, and the trailing '&' adds nothing.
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
    // The handlers can be null because this test looks at the stored expressions and calls
    // nothing.
    router.addPath("/library/collections/<id>", nullptr, "");
    router.addPath("/", nullptr, "");
    ASSERT_EQ(router.getRoutes().size(), 2u);
    // Each slash between chunks accepts a run of slashes, the placeholder becomes a group that may
    // be empty but never spans a slash, and slashes at the end are optional. There is no '$': the
    // expression has to be applied to the whole path, as std::regex_match does.
    EXPECT_EQ(router.getRoutes()[0].regexText, R"(^\/library(?:\/+)collections(?:\/+)([^\/]*)(?:\/+)?)");
    EXPECT_EQ(router.getRoutes()[0].variableNames, std::vector<std::string>{"id"});
    EXPECT_EQ(router.getRoutes()[1].regexText, R"(^\/?)");
}

TEST(HttpRouter, MatchesWholePathsWithPlaceholders) {
    HttpRouter router;
    router.addPath(HttpMethod::POST, "/a/<b>/c", nullptr, "post");
    router.addPath("/a/<b>/c", [](const HttpContext&) {}, "get");
    // b is compared just where matches is true. "/a//c" matches with an empty b, as one slash goes
    // to each side of the placeholder. "/a/x%2Fy/c" must fail, although an undecoded "x%2Fy" would
    // fit the placeholder. The POST case shows that the query is cut off first and that a null
    // handler does not stop a match.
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

// Every path of up to eight characters of "/", "a" and "x" against routes of every shape:
// the router matches exactly where the route's expression does, as std::regex reads it, and
// each placeholder takes what the expression's group takes (where slashes can be shared out
// among empty placeholders in several ways too).
TEST(HttpRouter, MatchesWhereTheRouteExpressionMatchesWithTheSameCaptures) {
    const char* patterns[] = {"/",
                              "/a",
                              "/<p>",
                              "/a/<b>/x",
                              "/<a>/<b>",
                              "/<a>/<b>/<c>",
                              "/a/<b>/<c>/x",
                              "/<a>/a/<b>/<c>",
                              "/x/<a>/<b>/a/<c>"};
    // Built breadth first: each path is extended by three characters until the first path of eight
    // comes up, at index 3280, when those of seven have all been extended. That leaves 1 + 3 + 9 +
    // ... + 6561 = 9841 paths, the empty one included. The sum with c is a new string, so growth
    // of the vector during push_back does not disturb it.
    std::vector<std::string> paths{""};
    for (size_t from = 0; paths[from].size() < 8; ++from)
        for (char c : {'/', 'a', 'x'})
            paths.push_back(paths[from] + c);
    for (const char* pattern : patterns) {
        HttpRouter router;
        router.addPath(pattern, nullptr, "");
        const HttpRoute& route = router.getRoutes().at(0);
        const std::regex expression(route.regexText, std::regex::ECMAScript);
        size_t matched = 0;
        for (const std::string& path : paths) {
            HttpRequest request;
            // Setting path directly keeps the parsing of a target out of the comparison.
            request.path = path;
            HttpRouteMatch match;
            std::smatch groups;
            const bool expected = std::regex_match(path, groups, expression);
            ASSERT_EQ(router.match(request, match), expected) << pattern << " on " << path;
            if (!expected)
                continue;
            ++matched;
            // Group 0 is the whole match, so the name at index i belongs to group i + 1.
            for (size_t i = 0; i < route.variableNames.size(); ++i)
                EXPECT_EQ(match.getVariable(route.variableNames[i]), groups[i + 1].str())
                    << pattern << " on " << path << ": " << route.variableNames[i];
        }
        // Guards against an empty comparison: a pattern that matched none of the paths would
        // otherwise pass without a single capture checked.
        EXPECT_GT(matched, 0u) << pattern;
    }
}

// Runs body on a thread whose stack is 128 KiB.
void onSmallStack(const std::function<void()>& body) {
    // The full name is needed: an unqualified call would find this function first and not the
    // two-argument helper.
    tessarine::testing::onSmallStack(body, 128 * 1024);
}

TEST(HttpRouter, MatchesPathsOfAMegabyteOnASmallStack) {
    HttpRouter router;
    router.addPath("/a/<b>/c", nullptr, "abc");
    router.addPath("/<x>/<y>", nullptr, "xy");
    // 1,048,576 characters, eight times the bytes of the stack used below, so a matcher that
    // recursed once per character would run out of it.
    const std::string mega(1 << 20, 'x');
    const std::string slashes(1 << 20, '/');
    std::string runs;
    for (int i = 0; i < (1 << 19); ++i)
        runs += "/x";
    // The path of slashes alone fits "/<x>/<y>" with both placeholders empty. The two failing
    // paths have too many segments for either route: four in one, 524,288 in the other.
    const struct {
        std::string path;
        const char* label;  // empty when nothing matches
        std::string first;  // b or x
        std::string second; // y
    } cases[] = {
        {"/a/" + mega + "/c", "abc", mega, ""},
        {"/a" + slashes + "x" + slashes + "c" + slashes, "abc", "x", ""},
        {"/" + mega + "/" + mega, "xy", mega, mega},
        {slashes, "xy", "", ""},
        {"/a/" + mega + "/" + mega + "/c", "", "", ""},
        {runs, "", "", ""},
    };
    // Results are stored here and checked after the thread is done, which keeps the assertions and
    // their messages off the small stack.
    std::vector<HttpRouteMatch> matches(std::size(cases));
    std::vector<bool> results(std::size(cases));
    onSmallStack([&] {
        for (size_t i = 0; i < std::size(cases); ++i) {
            HttpRequest request;
            request.path = cases[i].path;
            results[i] = router.match(request, matches[i]);
        }
    });
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const bool expected = *cases[i].label != 0;
        ASSERT_EQ(results[i], expected);
        if (!expected)
            continue;
        const HttpRouteMatch& match = matches[i];
        const bool abc = std::string_view(cases[i].label) == "abc";
        EXPECT_EQ(match.pattern, abc ? "/a/<b>/c" : "/<x>/<y>");
        EXPECT_EQ(match.variables.at(abc ? "b" : "x"), cases[i].first);
        if (!abc)
            EXPECT_EQ(match.variables.at("y"), cases[i].second);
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
    // The match object from the successful lookup is passed again on purpose: a failed lookup has
    // to clear the old result, or a caller could run the handler of an earlier request.
    EXPECT_FALSE(router.match(HttpMethod::POST, "/same", match));
    EXPECT_FALSE(match.matched);
    EXPECT_FALSE(match.handler);
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(match.hasVariable("id"));
    // Compares addresses: a missing variable gives a reference to the one shared string, not to a
    // temporary or a new map entry.
    EXPECT_EQ(&match.getVariable("id"), &HttpRouteMatch::nullString);
    EXPECT_TRUE(log.contains("<id> was not defined in the route"));
}

TEST(HttpRouter, RefusesMalformedPatterns) {
    HttpRouter router;
    LogCapture log(LogLevel::ERROR);
    router.addPath("/a/b_c", nullptr, "");
    router.addPath("/a/<b", nullptr, "");
    EXPECT_TRUE(router.getRoutes().empty());
    // The list is compared whole, so each refused pattern must log exactly one message: the
    // underscore the first, the unclosed '<' the second.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{
                                  "Expecting path chunks to contain only alphanumeric characters and hyphens",
                                  "Expecting matching '>' character"}));
    // A backslash is reported by an exception, unlike the two patterns above, which are logged and
    // dropped.
    EXPECT_THROW(router.addPath("/a\\", nullptr, ""), std::runtime_error);
}

TEST(CoreApiResponses, FillOnlyTheResponse) {
    HttpResponse response;
    // Client, request and match are null, so a setter that reached for any of them would fail
    // here.
    HttpContext context(nullptr, nullptr, nullptr, &response);
    CoreApiResponses::setNoContentResponse(context);
    EXPECT_EQ(response.status, HttpStatus::NO_CONTENT);
    EXPECT_EQ(response.contentType, "text/html");
    EXPECT_TRUE(response.body.empty());

    // The same response is filled again and again, so each setter must replace what the one before
    // it left, such as the "text/html" of the empty answer.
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
    // None of the setters above has touched keepAlive, which is the connection's and the handler's
    // to decide.
    EXPECT_FALSE(response.keepAlive);
    EXPECT_EQ(CoreApiResponses::MissingLibraryKeys.message, "Missing 'collections' and/or 'playlists' key.");
}

} // namespace
} // namespace tessarine
