// The wire form of patch operations and patches: hand-typed lines read and print back byte for
// byte, rejected lines give their exact messages, and the text and file forms.
#include "glimvane/core/patch.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

#include "core/patch_test_util.h"

namespace tessarine {
namespace {

using patchtest::Logged;
using patchtest::logged;
using test::LogCapture;
using patchtest::parsed;

using testing::readFile;

// One row of the table of single operations. The line is parsed and printed again. For a row that
// is accepted, an empty "printed" stands for the line itself, so the text has to be given just
// where reading drops or normalises something, as with "//a//b/" becoming "/a/b".
struct OpCase {
    std::string line;
    // Compared as a whole message, not a fragment. One kind of row is accepted although this is
    // filled in: invoke arguments that are not an object are logged and the operation is still
    // taken.
    std::string error;   // empty: accepted
    std::string printed; // what the accepted operation prints; empty: the line itself
};

// Lines a peer may send: accepted ones print back as typed (members in key order), or in the
// form noted; rejected ones log exactly this text.
const std::vector<OpCase> kOpCases = {
    {R"({"op":"add","path":"/a/1","value":5})", "", ""},
    {R"({"op":"add","path":"/a","value":null})", "", ""},
    {R"({"op":"add","path":"/media/7/title","value":"Ünïcode \"quoted\""})", "", ""},
    {R"({"op":"remove","path":"/a/0"})", "", ""},
    {R"({"from":"/a/0","op":"move","path":"/a/2"})", "", ""},
    {R"({"from":"/x","op":"copy","path":"/y/z"})", "", ""},
    {R"({"op":"invoke","path":"/x/doIt","value":{"count":2,"name":"n"}})", "", ""},
    {R"({"op":"replace","path":"/","value":[1,"two",null,true,{"k":-0.5}]})", "", ""},
    {R"({"op":"get","path":"/"})", "", ""},
    {R"({"op":"get","path":"/a","value":3})", "", R"({"op":"get","path":"/a"})"},
    {R"({"op":"remove","path":"/b","value":3})", "", R"({"op":"remove","path":"/b"})"},
    {R"({"from":"/q","op":"remove","path":"/b"})", "", R"({"op":"remove","path":"/b"})"},
    {R"({"from":"/a","op":"move","path":"/b","value":1})", "", R"({"from":"/a","op":"move","path":"/b"})"},
    {R"({"op":"add","path":"/a","value":1,"x":2,"zz":{}})", "", R"({"op":"add","path":"/a","value":1})"},
    {R"({"op":"remove","path":""})", "", R"({"op":"remove","path":"/"})"},
    {R"({"op":"remove","path":"//a//b/"})", "", R"({"op":"remove","path":"/a/b"})"},
    {R"({  "path" : "/a",  "op" : "add", "value" : [ 1 , 2 ] })", "", R"({"op":"add","path":"/a","value":[1,2]})"},
    {R"({"op":"invoke","path":"/x/doIt","value":[1,2]})",
     "Expecting invoke arguments to be an JSON_OBJECT", ""},
    {R"({"op":"add","path":"/a"})", "Missing key 'value'", ""},
    {R"({"op":"replace","path":"/a"})", "Missing key 'value'", ""},
    {R"({"op":"invoke","path":"/a"})", "Missing key 'value'", ""},
    {R"({"op":"move","path":"/b"})", "Missing key 'from'", ""},
    {R"({"op":"copy","path":"/b","value":1})", "Missing key 'from'", ""},
    {R"({"op":"remove","path":"/b","from":"x"})", "Could not parse path 'x'", ""},
    {R"({"op":"ADD","path":"/a","value":1})", "Unknown patch op 'ADD'", ""},
    {R"({"op":"test","path":"/a","value":1})", "Unknown patch op 'test'", ""},
    {R"({"op":"add","path":"a","value":1})", "Could not parse path 'a'", ""},
    {R"({"op":1,"path":"/a"})", "Missing key or invalid value for 'op'", ""},
    {R"({"path":"/a"})", "Missing key or invalid value for 'op'", ""},
    {R"({"op":"add","value":1})", "Missing key or invalid value for 'path'", ""},
    {R"({"op":"add","path":null,"value":1})", "Missing key or invalid value for 'path'", ""},
    {R"({"from":5,"op":"move","path":"/a"})", "Expecting 'from' to be a string", ""},
    // The checks run in a fixed order: "from" first, then "op", "path", the op name, "value".
    {R"({"from":1})", "Expecting 'from' to be a string", ""},
    {R"({"from":"bad","op":2})", "Could not parse path 'bad'", ""},
    {R"({"op":"spam"})", "Missing key or invalid value for 'path'", ""},
    {R"({"op":"spam","path":"x"})", "Could not parse path 'x'", ""},
    {R"({"op":"spam","path":"/x"})", "Unknown patch op 'spam'", ""},
    {R"([1])", "Expecting a json object (got JSON_ARRAY)", ""},
};

// Each row is parsed into an operation that already holds something, then judged by three things:
// the returned flag, the operation's printed text, and the messages captured during the parse.
// Printed texts are compared byte for byte, so spacing and member order count as well as content.
TEST(PatchOpWire, LinesParseAndPrintBack) {
    for (const OpCase& test : kOpCases) {
        SCOPED_TRACE(test.line);
        // rfind with position 0 can match only at the start, so this is a prefix test. It picks
        // out the invoke row with value [1,2]: parseJson returns true, the operation prints back
        // with [1,2], and an error is logged all the same.
        bool tolerated = test.error.rfind("Expecting invoke", 0) == 0;
        // Starting from a filled operation makes leftovers visible. A rejected line must not have
        // overwritten part of it, and an accepted one must not keep the old value:
        // {"op":"get","path":"/"} would otherwise print with "value":"kept", since a get that
        // holds a value prints it.
        PatchOp op = PatchOp::replace("/before", Json("kept"));
        LogCapture log(LogLevel::WARNING);
        bool ok = op.parseJson(parsed(test.line));
        if (test.error.empty() || tolerated) {
            ASSERT_TRUE(ok);
            EXPECT_EQ(op.toJson().toString(false), test.printed.empty() ? test.line : test.printed);
        } else {
            EXPECT_FALSE(ok);
            // A rejected line leaves the operation as it was.
            EXPECT_EQ(op.toJson().toString(false),
                      R"({"op":"replace","path":"/before","value":"kept"})");
        }
        if (test.error.empty()) {
            EXPECT_TRUE(logged(log).empty());
        } else {
            // Exactly one message is allowed, because parsing stops at the first failed check:
            // {"from":"bad","op":2} has two faults but reports just the path. The count is
            // asserted rather than expected, so that a failure ends the test before index 0 of an
            // empty list is read.
            ASSERT_EQ(logged(log).size(), 1u);
            // The level is ERROR for the accepted invoke row too, so the presence of an error
            // message does not by itself mean that the operation was refused.
            EXPECT_EQ(logged(log)[0], (Logged{LogLevel::ERROR, "patch", "parseJson", test.error}));
        }
    }
}

// Looks at the fields directly, since the printed text hides some of them: a remove stores the
// "from" it was sent but prints without it.
TEST(PatchOpWire, ParsedFieldsAndFromKeptForAnyOperation) {
    PatchOp op;
    ASSERT_TRUE(op.parseJson(parsed(R"({"from":"/q/r","op":"remove","path":"/b"})")));
    EXPECT_EQ(op.op, PatchOpType::remove);
    EXPECT_EQ(op.path, Path("/b"));
    EXPECT_EQ(op.from, Path("/q/r"));
    // A missing value is left as null, the same type that an explicit null has. The two can be
    // told apart only by whether the key is present while parsing, not by looking at this field
    // later.
    EXPECT_EQ(op.value.type(), JSON_NULL);

    // An add of null is an add whose value is null, not a missing value.
    ASSERT_TRUE(op.parseJson(parsed(R"({"op":"add","path":"/a","value":null})")));
    EXPECT_EQ(op.op, PatchOpType::add);
    // The same operation object was used for the previous parse, which set "from" to "/q/r". This
    // line has no "from", so an empty path here shows that a successful parse resets the field
    // instead of leaving the old one.
    EXPECT_TRUE(op.from == Path());

    // The map form reads the same members.
    PatchOp fromMap;
    // Passing the object's map picks the other overload of parseJson. The operation it builds must
    // equal one written from the same members, so callers holding just the map need not wrap it in
    // a Json first.
    ASSERT_TRUE(fromMap.parseJson(parsed(R"({"op":"replace","path":"/x","value":[1]})").asObject()));
    EXPECT_EQ(fromMap.toJson(), parsed(R"({"op":"replace","path":"/x","value":[1]})"));
}

// Covers the makers with text paths and with path views, and the wire object each one gives. For
// move and copy the destination is the first argument and the source the second, which is easy to
// swap by mistake because both have the same type.
TEST(PatchOpWire, MakersAndTheirWireObjects) {
    // Three segments: m, 3 and title. The view built below from begin() to begin() + 2 covers the
    // first two and so prints as "/m/3".
    Path deep("/m/3/title");
    struct MakerCase {
        PatchOp op;
        std::string printed;
    };
    // Makers are more lenient about paths than parseJson: "no-slash" becomes the root here, while
    // a parsed operation with path "a" is refused. The view of the temporary Path("/src") no
    // longer has anything to point at when the loop prints the cases, so the operation must hold
    // its own copy of the path.
    const std::vector<MakerCase> cases = {
        {PatchOp::add("/a/1", Json(5)), R"({"op":"add","path":"/a/1","value":5})"},
        {PatchOp::add(PathView(deep), Json("t")), R"({"op":"add","path":"/m/3/title","value":"t"})"},
        {PatchOp::get(""), R"({"op":"get","path":"/"})"},
        {PatchOp::get(PathView(deep)), R"({"op":"get","path":"/m/3/title"})"},
        {PatchOp::replace("no-slash", Json(true)), R"({"op":"replace","path":"/","value":true})"},
        {PatchOp::replace(PathView(deep.begin(), deep.begin() + 2), Json()),
         R"({"op":"replace","path":"/m/3","value":null})"},
        {PatchOp::remove("/a/0"), R"({"op":"remove","path":"/a/0"})"},
        {PatchOp::remove(PathView()), R"({"op":"remove","path":"/"})"},
        {PatchOp::move("/dst", "/src"), R"({"from":"/src","op":"move","path":"/dst"})"},
        {PatchOp::move(PathView(deep), PathView(Path("/src"))),
         R"({"from":"/src","op":"move","path":"/m/3/title"})"},
        {PatchOp::copy("/dst", "/src/0"), R"({"from":"/src/0","op":"copy","path":"/dst"})"},
        {PatchOp::invoke("/x/doIt", {{"name", Json("n")}, {"count", Json(2)}}),
         R"({"op":"invoke","path":"/x/doIt","value":{"count":2,"name":"n"}})"},
        {PatchOp::invoke(PathView(deep), {}), R"({"op":"invoke","path":"/m/3/title","value":{}})"},
    };
    for (const MakerCase& test : cases)
        EXPECT_EQ(test.op.toJson().toString(false), test.printed);

    // A get made in code may carry a value, and then sends it.
    PatchOp get = PatchOp::get("/a");
    // Printing and reading are not symmetric for this. The text printed here includes "value":3,
    // but the table above shows that parsing that same text gives a get that prints without it.
    get.value = Json(3);
    EXPECT_EQ(get.toJson().toString(false), R"({"op":"get","path":"/a","value":3})");

    // Makers leave "from" empty except for move and copy.
    EXPECT_TRUE(PatchOp::add("/a", Json(1)).from == Path());
    EXPECT_EQ(PatchOp::move("/dst", "/src").path, Path("/dst"));
    EXPECT_EQ(PatchOp::move("/dst", "/src").from, Path("/src"));
}

// Pins the number behind each operation as well as its name, so reordering the enumerators fails
// here. The values 7 and -1 lie just outside the range 0 to 6 and must still give a printable
// text.
TEST(PatchOpWire, OperationNames) {
    const std::vector<std::pair<int32_t, std::string>> names = {
        {0, "add"},  {1, "get"},  {2, "replace"}, {3, "remove"},    {4, "move"},
        {5, "copy"}, {6, "invoke"}, {7, "<invalid>"}, {-1, "<invalid>"}};
    for (const auto& [value, name] : names)
        EXPECT_EQ(toStr(static_cast<PatchOpType>(value)), name) << value;
    // The default is get, whose number is 1, and not add, which is number 0. An operation made by
    // zeroing its type would therefore differ from a default one.
    EXPECT_EQ(PatchOp().op, PatchOpType::get);
}

TEST(PatchOpWire, CopiesAreIndependentAndSwapExchangesAll) {
    PatchOp original = PatchOp::move("/a/b", "/c");
    // A move does not need a value, but giving it one lets this test see whether copying carries
    // the value as well as the paths.
    original.value = parsed(R"({"deep":[1]})");
    PatchOp copy = original;
    copy.path = Path("/z");
    // Writes inside the nested object instead of replacing the whole value. If the copy shared its
    // value with the original, the original's "deep" would change from [1] to 2 as well.
    copy.value["deep"] = Json(2);
    EXPECT_EQ(original.path, Path("/a/b"));
    EXPECT_EQ(original.value, parsed(R"({"deep":[1]})"));

    PatchOp other = PatchOp::add("/n", Json(1));
    // The two sides differ in type, path, "from" and value, so a field left out of the swap stays
    // on the wrong side. The checks read "from" on one side and the value on the other, besides
    // the type on both.
    other.swap(original);
    EXPECT_EQ(other.op, PatchOpType::move);
    EXPECT_EQ(other.from, Path("/c"));
    EXPECT_EQ(original.op, PatchOpType::add);
    EXPECT_EQ(original.value, Json(1));
}

// A small patch that also serves as the earlier content in the parsing tests. With two operations
// in it, a failed read that clears, replaces or appends to the patch can be noticed.
Patch twoOps() {
    Patch patch;
    patch.append(PatchOp::add("/a/1", Json(5)));
    patch.append(PatchOp::remove("/a/0"));
    return patch;
}

// Reads every text by both routes, as a parsed document and as a string, and requires the same
// flag, contents and message from each. A bare object counts as a patch of one operation and
// therefore prints back inside an array.
TEST(PatchWire, ReadsArraysAndBareObjects) {
    struct PatchCase {
        std::string text;
        std::string error; // empty: accepted
        // Unlike in the operation table, an empty text here does not stand for the input. Accepted
        // rows spell out the result, and rejected ones are compared with the patch as it was
        // before.
        std::string printed;
    };
    const std::vector<PatchCase> cases = {
        {R"([{"op":"add","path":"/a/1","value":5},{"op":"remove","path":"/a/0"}])", "",
         R"([{"op":"add","path":"/a/1","value":5},{"op":"remove","path":"/a/0"}])"},
        {R"({"op":"remove","path":"/a/0"})", "", R"([{"op":"remove","path":"/a/0"}])"},
        {"[]", "", "[]"},
        {R"([{"op":"add","path":"/a/1","value":5},{"op":"remove"}])",
         "Missing key or invalid value for 'path'", ""},
        {R"([{"op":"remove","path":"/a/0"},7])", "Expecting a json object (got JSON_NUMBER)", ""},
        {R"({"op":"nope","path":"/a"})", "Unknown patch op 'nope'", ""},
        {"5", "Expecting a json array (got JSON_NUMBER)", ""},
        {R"("text")", "Expecting a json array (got JSON_STRING)", ""},
        {"null", "Expecting a json array (got JSON_NULL)", ""},
        {"true", "Expecting a json array (got JSON_BOOL)", ""},
    };
    // What the patch holds before each read. Success must replace it, so "[]" leaves no
    // operations, and failure must keep it. In the row whose second operation lacks a path, the
    // first one is valid but must not appear in the patch.
    const std::string before = R"([{"op":"get","path":"/old"}])";
    for (const PatchCase& test : cases) {
        SCOPED_TRACE(test.text);
        for (bool viaString : {false, true}) {
            Patch patch;
            patch.append(PatchOp::get("/old"));
            LogCapture log(LogLevel::WARNING);
            bool ok = viaString ? patch.parseString(test.text) : patch.parseJson(parsed(test.text));
            EXPECT_EQ(ok, test.error.empty());
            EXPECT_EQ(patch.toString(false), ok ? test.printed : before);
            if (test.error.empty()) {
                EXPECT_TRUE(logged(log).empty());
            } else {
                ASSERT_EQ(logged(log).size(), 1u);
                // The function named in the message is parseJson even when the text came in
                // through parseString, so both routes can be checked against one expected entry.
                EXPECT_EQ(logged(log)[0],
                          (Logged{LogLevel::ERROR, "patch", "parseJson", test.error}));
            }
        }
    }
    // Text that is no JSON at all fails quietly and changes nothing.
    Patch patch = twoOps();
    // The element before the trailing comma is a complete operation. A reader that stored
    // operations as it met them would leave one or three in the patch, not the original two.
    EXPECT_FALSE(patch.parseString(R"([{"op":"remove","path":"/a"},])"));
    EXPECT_EQ(patch.size(), 2u);
}

// Long arrays are read one operation at a time; whatever the text, the result, the operations
// and the messages are those of reading the whole document first.
TEST(PatchWire, TextReadsExactlyAsItsDocument) {
    // Builds 2000 operations and leaves the array open, so that the list below can finish it in
    // different ways: closed properly, with a bad last operation, or never closed. For i = 1 the
    // piece added is ,{"op":"replace","path":"/p/1/properties/v","value":{"n":[1,"x",null,true]}}.
    std::string many = "[";
    for (int i = 0; i < 2000; ++i)
        many += std::string(i ? "," : "") + R"({"op":"replace","path":"/p/)" + std::to_string(i) +
                R"(/properties/v","value":{"n":[)" + std::to_string(i) + R"(,"x",null,true]}})";
    // No expected results are listed, because the loop works them out by parsing the whole
    // document. Some texts have a bad operation followed by broken JSON, such as the one with 7
    // and then an unclosed object. There the syntax error decides, so the reader must not report
    // the 7 before it knows that the rest is valid.
    const std::vector<std::string> texts = {
        "[]",
        " \n\t[ ]",
        R"([{"op":"add","path":"/a","value":{}},{"op":"get","path":""}])",
        R"([{"value":1,"path":"/a","op":"replace","extra":[1,{"k":2}]}])",
        R"([{"op":"replace","path":"/a","value":1,"value":2,"op":"add"}])",
        R"([{"op":"move","from":"/b","path":"/a"},{"op":"copy","from":"/b","path":"/c"}])",
        R"([{"op":"invoke","path":"/m","value":[1]},{"op":"remove","path":"/a"}])",
        R"([{"op":"invoke","path":"/m","value":{"x":1}}])",
        "[{\"op\":\"replace\",\"path\":\"/a\\\"b/\\u00e9\\n\",\"value\":[-0,1e300,\"\\u0001\"]}]",
        R"([{"op":"move","path":"/a"}])",
        R"([{"op":"copy","from":5,"path":"/a"}])",
        R"([{"op":"copy","from":"nope","path":"/a"}])",
        R"([{"op":"add","path":"a"}])",
        R"([{"op":"add","path":"/a"}])",
        R"([{"op":7,"path":"/a"}])",
        R"([{"op":"zap","path":"/a"}])",
        R"([{"op":"remove","path":"/a"},[],"x",1.5])",
        R"([{"op":"remove","path":"/a"},7,{"op":"remove"])",
        R"([{"op":"remove","path":"/a"},{"op":"zap","path":"/a"},)",
        R"([{"op":"remove","path":"/a"}] 5)",
        R"([{"op":"remove","path":"/a"})",
        R"({"op":"remove","path":"/a"})",
        R"({"op":"zap"})",
        "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
        "",
        "null",
        many + "]",
        many + R"(,{"op":"zap","path":"/a"}])",
        many + R"(,{"op":"remove","path":"/a"})",
        // Operation objects of unusual shape, each followed by a regular one: repeated keys (the
        // last wins), keys in any order, other keys anywhere, texts that are no strings, and
        // keys, names and paths written with escapes.
        R"([{"op":"add","op":"replace","path":"/a","value":1},{"op":"remove","path":"/z"}])",
        R"([{"path":"/a","op":"remove","path":"/b"},{"op":"remove","path":"/z"}])",
        R"([{"from":"/x","op":"move","from":"/y","path":"/a"},{"op":"remove","path":"/z"}])",
        R"([{"value":{"k":[2]},"op":"add","path":"/a","value":3},{"op":"remove","path":"/z"}])",
        R"([{"op":"add","path":"/a","value":1,"op":"zap"},{"op":"remove","path":"/z"}])",
        R"([{"path":"/a","op":"add","path":"b","value":1},{"op":"remove","path":"/z"}])",
        R"([{"value":{"a":1},"from":"/f","path":"/p","op":"copy"},{"op":"remove","path":"/z"}])",
        R"([{"x":1,"op":"remove","path":"/a"},{"op":"remove","path":"/z"}])",
        R"([{"op":"add","x":{"y":[1,{"op":2}]},"path":"/a","value":2},{"op":"remove","path":"/z"}])",
        R"([{"op":"add","path":"/a","value":[1],"zz":null},{"op":"remove","path":"/z"}])",
        R"([{"value":[1,2],"path":"/a","op":{"x":1}},{"op":"remove","path":"/z"}])",
        R"([{"op":"add","value":3,"path":7},{"op":"remove","path":"/z"}])",
        R"([{"op":"add","path":"/a","value":1,"from":true},{"op":"remove","path":"/z"}])",
        R"([{"path":"/a","op":"remove","from":[1]},{"op":"remove","path":"/z"}])",
        R"([{"op":-0.5,"path":"/a"},{"op":"remove","path":"/z"}])",
        R"([{"op":"remove","path":null},{"op":"remove","path":"/z"}])",
        R"([{"o\u0070":"remove","p\u0061th":"/a","\u0078":1},{"op":"remove","path":"/z"}])",
        R"([{"op":"rem\u006fve","path":"/a\/b\u00e9/c\\\"d//"},{"op":"remove","path":"/z"}])",
        R"([{"op":"add","path":"\/a","value":"\n"},{"from":"\/q","op":"copy","path":"/b"}])",
        R"([{"op":"remove","path":"/a"},{"op":"remove","path":"bad"},{"op":"remove","path":"/c"}])",
        R"([{"op":"remove","path":"/a"},{"op":"copy","from":"bad","path":"/b"},{"op":"get","path":""}])",
        R"([{"op":"get","path":"/a","value":{"deep":[1]}},{"op":"get","path":"/b","value":null}])",
        R"([{"op":"invoke","path":"/m","value":5},{"op":"invoke","path":"/m","value":{}}])",
        R"([{"op":"add","path":"/a","value":{"op":"x","path":5,"from":{},"value":[{"op":1}]}}])",
        R"([{"op":"add","path":"/a","value":"text"},{},{"op":"remove","path":"/z"}])",
        R"([{}])",
        R"([{"op":"remove","path":"/a"},{"op":"remove","path":"/b","op":"add"}])",
    };
    for (const std::string& text : texts) {
        // The texts built from the 2000 operations run to over 100,000 characters, so the trace
        // shows just the beginning. Shorter texts are shown whole, and the empty one is fine
        // because position 0 is valid for it.
        SCOPED_TRACE(text.substr(0, 120));
        // Both patches start out equal and filled, so the comparison is also meaningful when the
        // text is refused: each must still hold the same two operations.
        Patch expected = twoOps();
        bool expectedOk = false;
        std::vector<Logged> expectedLog;
        {
            // This capture has its own scope, and its messages are copied out before it ends, so
            // those of the reference read stay apart from those of the read under test. DEBUG
            // makes the comparison cover less severe messages than the WARNING used in the other
            // tests.
            LogCapture log(LogLevel::DEBUG);
            Json json;
            // The && sets the order that parseString has to reproduce: when the text is not valid
            // JSON, parseJson never runs and so logs nothing about any operation.
            expectedOk = Json::parseString(text, json) && expected.parseJson(json);
            expectedLog = logged(log);
        }
        Patch actual = twoOps();
        LogCapture log(LogLevel::DEBUG);
        EXPECT_EQ(actual.parseString(text), expectedOk);
        EXPECT_EQ(logged(log), expectedLog);
        EXPECT_EQ(actual.toString(true), expected.toString(true));
        // The compact text is printed one operation at a time, and is the document's text.
        EXPECT_EQ(actual.toString(false), actual.toJson().toString(false));
    }
}

TEST(PatchWire, CompactAndPrettyText) {
    Patch patch = twoOps();
    const std::string first = R"({"op":"add","path":"/a/1","value":5})";
    const std::string second = R"({"op":"remove","path":"/a/0"})";
    EXPECT_EQ(patch.toString(false), "[" + first + "," + second + "]");
    // The pretty form puts each operation in its compact form on its own line and ends with a line
    // break, which the compact form does not have.
    EXPECT_EQ(patch.toString(true), "[\n" + first + ",\n" + second + "\n]\n");
    EXPECT_EQ(patch.toJson(), parsed(patch.toString(false)));
    EXPECT_EQ(Patch().toString(false), "[]");
    // Just one line break stands between the brackets. The break before "]" belongs to the last
    // operation, so an empty patch does not print a blank line.
    EXPECT_EQ(Patch().toString(true), "[\n]\n");

    // Nested values stay on their operation's line in the pretty form.
    Patch nested;
    nested.append(PatchOp::add("/x", parsed(R"({"b":[1,{"c":null}],"a":"s"})")));
    // The value was given with "b" before "a" but prints in key order, as objects do elsewhere on
    // the wire.
    EXPECT_EQ(nested.toString(true), "[\n" R"({"op":"add","path":"/x","value":{"a":"s","b":[1,{"c":null}]}})" "\n]\n");
}

// Operations made in code, with what no parsed text holds: a get with a value, an unknown
// type, paths and values with bytes that need escapes or are not UTF-8. Both texts are those of
// the document.
TEST(PatchWire, MadeOperationsPrintAsTheirDocument) {
    PatchOp unknown = PatchOp::remove("/a");
    // Parsing refuses unknown names, so such a type can come only from code. Printing must still
    // cope with it, and in the same way by both routes.
    unknown.op = static_cast<PatchOpType>(42);
    PatchOp getWithValue = PatchOp::get("/g");
    getWithValue.value = Json(JsonObject{{"depth", Json(2.5)}});
    // The expected texts are not written out: the direct printing is compared with printing
    // through toJson. The odd bytes matter because the two must agree on escapes and on bytes that
    // are not valid UTF-8, such as 0xff, in paths as well as in values.
    const std::vector<PatchOp> operations = {
        PatchOp::get("/g"),
        getWithValue,
        unknown,
        PatchOp::add(std::string_view("/\x01\xff\\/\"q\""), Json(std::string("\xc3\x28 \t"))),
        PatchOp::move("/to/\xe2\x82\xac", "/from/\x7f"),
        PatchOp::copy("/to", "/from/\xed\xa0\x80"),
        PatchOp::invoke("/m", JsonObject{{"b", Json(JsonArray{})}, {"a", Json()}}),
        PatchOp::replace(std::string_view(""), Json(JsonObject{})),
    };
    for (const PatchOp& op : operations) {
        Patch one;
        one.append(op);
        EXPECT_EQ(one.toString(false), one.toJson().toString(false));
        EXPECT_EQ(one.toString(true), "[\n" + op.toJson().toString(false) + "\n]\n");
    }
    // Printing all of them in one patch adds what the single ones cannot show: the commas between
    // operations, and that an unusual operation does not affect the text of the next.
    Patch all;
    for (const PatchOp& op : operations)
        all.append(op);
    EXPECT_EQ(all.toString(false), all.toJson().toString(false));
}

TEST(PatchWire, ContainerOperations) {
    Patch patch = twoOps();
    patch.prepend(PatchOp::get("/first"));
    // After the prepend there are three operations, so index 3 equals the size and inserts at the
    // end. This has to come before the next insert: with four operations, index 3 would land in
    // front of "/a/0".
    patch.insert(3, PatchOp::get("/last"));
    patch.insert(1, PatchOp::get("/second"));
    std::vector<std::string> paths;
    for (const PatchOp& op : patch)
        paths.push_back(op.path.toString());
    EXPECT_EQ(paths, (std::vector<std::string>{"/first", "/second", "/a/1", "/a/0", "/last"}));

    Patch other;
    // The other patch is empty, so the swap must both hand over all five operations and leave this
    // one with none.
    other.swap(patch);
    EXPECT_TRUE(patch.empty());
    EXPECT_EQ(other.size(), 5u);
    other.clear();
    EXPECT_TRUE(other.empty());
}

TEST(PatchWire, WritesFilesAndReportsFailure) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    auto folder = std::filesystem::temp_directory_path() /
                  ("glim_patch_wire_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    Patch patch = twoOps();
    for (bool pretty : {false, true}) {
        auto file = folder / (pretty ? "pretty.json" : "compact.json");
        {
            // The inner block closes the stream, and so flushes it, before writeFile opens the
            // same file. The 500 bytes are far longer than either form of the patch, 68 bytes
            // compact and 72 pretty, so a file that was not truncated would keep a tail of x.
            std::ofstream stale(file);
            stale << std::string(500, 'x'); // truncated, not overwritten in place
        }
        ASSERT_TRUE(patch.writeFile(file.string(), pretty));
        EXPECT_EQ(readFile(file), patch.toString(pretty));
        Patch back;
        // Both forms must be readable again, so the line breaks of the pretty one are no obstacle
        // to parseString.
        ASSERT_TRUE(back.parseString(readFile(file)));
        EXPECT_EQ(back.toJson(), patch.toJson());

        // A file that cannot be created is a failure, not a silent success.
        EXPECT_FALSE(patch.writeFile((folder / "missing-dir" / "p.json").string(), pretty));
        // Here the path does exist but names a directory, which cannot be opened as a file for
        // writing. It is a different failure from the missing parent folder above.
        EXPECT_FALSE(patch.writeFile(folder.string(), pretty));
        // Nor is one that opens but takes no bytes.
        if (std::filesystem::exists("/dev/full"))
            EXPECT_FALSE(patch.writeFile("/dev/full", pretty));
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace tessarine
