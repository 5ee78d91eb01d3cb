// Reading a patch from its text. A patch line may hold a whole scene (megabytes, tens of
// thousands of operations): its array is read one operation at a time, so that the document
// never exists as a whole beside the operations made from it.
#include "glimvane/core/patch.h"

#include <boost/json/basic_parser_impl.hpp>

#include "json_builder.h"
#include "patch_read.h"

namespace tessarine {

namespace {

// Builds the elements of the top-level array as Json, as the document reader does, but turns
// each finished element into an operation at once and lets its Json go. Anything that the
// operation reader would refuse or remark on stops the walk: the caller then reads the text
// the ordinary way, which reports it exactly as before.
class PatchArrayReader {
public:
    static constexpr std::size_t max_array_size = JsonBuilder::max_array_size;
    static constexpr std::size_t max_object_size = JsonBuilder::max_object_size;
    static constexpr std::size_t max_string_size = JsonBuilder::max_string_size;
    static constexpr std::size_t max_key_size = JsonBuilder::max_key_size;

    void clear() {
        builder_.clear();
        ops_.clear();
        if (ops_.capacity() > 4096)
            std::vector<PatchOp>().swap(ops_);
        depth_ = 0;
        irregular_ = false;
    }
    std::vector<PatchOp>& ops() { return ops_; }
    // Stopped at an element that the ordinary reader must see.
    bool irregular() const { return irregular_; }

    bool on_document_begin(error_code& ec) { return builder_.on_document_begin(ec); }
    bool on_document_end(error_code& ec) { return builder_.on_document_end(ec); }
    bool on_array_begin(error_code& ec) {
        ++depth_;
        return builder_.on_array_begin(ec);
    }
    bool on_object_begin(error_code& ec) {
        ++depth_;
        return builder_.on_object_begin(ec);
    }
    bool on_array_end(std::size_t count, error_code& ec) {
        --depth_;
        // The top-level array: its elements were taken one by one.
        if (depth_ == 0)
            return builder_.on_array_end(0, ec);
        return builder_.on_array_end(count, ec) && elementDone(ec);
    }
    bool on_object_end(std::size_t count, error_code& ec) {
        --depth_;
        return builder_.on_object_end(count, ec) && elementDone(ec);
    }

    bool on_string_part(string_view piece, std::size_t size, error_code& ec) {
        return builder_.on_string_part(piece, size, ec);
    }
    bool on_string(string_view piece, std::size_t size, error_code& ec) {
        return builder_.on_string(piece, size, ec) && elementDone(ec);
    }
    bool on_key_part(string_view piece, std::size_t size, error_code& ec) {
        return builder_.on_key_part(piece, size, ec);
    }
    bool on_key(string_view piece, std::size_t size, error_code& ec) {
        return builder_.on_key(piece, size, ec);
    }
    bool on_number_part(string_view piece, error_code& ec) {
        return builder_.on_number_part(piece, ec);
    }
    bool on_int64(int64_t value, string_view last, error_code& ec) {
        return builder_.on_int64(value, last, ec) && elementDone(ec);
    }
    bool on_uint64(uint64_t value, string_view last, error_code& ec) {
        return builder_.on_uint64(value, last, ec) && elementDone(ec);
    }
    bool on_double(double approximate, string_view piece, error_code& ec) {
        return builder_.on_double(approximate, piece, ec) && elementDone(ec);
    }
    bool on_bool(bool value, error_code& ec) {
        return builder_.on_bool(value, ec) && elementDone(ec);
    }
    bool on_null(error_code& ec) { return builder_.on_null(ec) && elementDone(ec); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // After a value has been finished: one directly inside the top-level array is an element.
    bool elementDone(error_code& ec) {
        if (depth_ != 1)
            return true;
        const Json element = builder_.takeLast();
        PatchOp& op = ops_.emplace_back();
        if (element.type() == JSON_OBJECT && readPatchOp(element.asObject(), op, true))
            return true;
        ops_.pop_back();
        irregular_ = true;
        ec = boost::json::error::syntax; // only stops the parser; the caller reads again
        return false;
    }

    JsonBuilder builder_;
    std::vector<PatchOp> ops_;
    int depth_ = 0;
    bool irregular_ = false;
};

using PatchArrayParser = boost::json::basic_parser<PatchArrayReader>;

bool startsArray(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return c == '[';
    }
    return false;
}

} // namespace

bool Patch::parseString(const std::string& text) {
    if (startsArray(text)) {
        // One reader per thread, reused like the document reader's.
        thread_local PatchArrayParser parser(boost::json::parse_options{});
        parser.reset();
        PatchArrayReader& reader = parser.handler();
        reader.clear();
        error_code error;
        const std::size_t used = parser.write_some(false, text.data(), text.size(), error);
        const bool complete = !error && used == text.size() && parser.done();
        if (complete)
            ops.swap(reader.ops());
        const bool irregular = reader.irregular();
        reader.clear();
        if (complete)
            return true;
        if (!irregular)
            return false; // not JSON: the ordinary reader would say no more
    }
    Json json;
    return Json::parseString(text, json) && parseJson(json);
}

} // namespace tessarine
