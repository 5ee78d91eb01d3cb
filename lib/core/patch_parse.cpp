// Reading a patch from its text. A patch line may hold a whole scene (megabytes, tens of
// thousands of operations): its array is read one operation at a time, so that the document
// never exists as a whole beside the operations made from it, and it can be read while it
// still arrives.
#include "glimvane/core/patch.h"

#include <algorithm>

#include <boost/json/basic_parser_impl.hpp>

#include "json_builder.h"
#include "patch_line_reader.h"
#include "patch_read.h"
#include "util/log_excerpt.h"

namespace tessarine {

namespace {

// Builds the elements of a top-level array as Json, as the document reader does, but turns
// each finished element into an operation at once and lets its Json go. From the first
// element that the operation reader would refuse or remark on, the elements are kept as Json
// and read the ordinary way once the whole text has proved to be JSON, so that the remarks
// and refusals are exactly those of reading the whole document. Any other document is built
// whole.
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
        JsonArray().swap(kept_);
        depth_ = 0;
        array_ = false;
    }
    std::vector<PatchOp>& ops() { return ops_; }
    // The elements from the first irregular one on, in order.
    const JsonArray& kept() const { return kept_; }
    // The top level is an array, read element by element; else the document was built whole.
    bool array() const { return array_; }
    Json& document() { return builder_.result(); }

    bool on_document_begin(error_code& ec) { return builder_.on_document_begin(ec); }
    bool on_document_end(error_code& ec) { return builder_.on_document_end(ec); }
    bool on_array_begin(error_code& ec) {
        if (depth_++ == 0)
            array_ = true;
        return builder_.on_array_begin(ec);
    }
    bool on_object_begin(error_code& ec) {
        ++depth_;
        return builder_.on_object_begin(ec);
    }
    bool on_array_end(std::size_t count, error_code& ec) {
        --depth_;
        // The top-level array: its elements were taken one by one.
        if (depth_ == 0 && array_)
            return builder_.on_array_end(0, ec);
        return builder_.on_array_end(count, ec) && elementDone();
    }
    bool on_object_end(std::size_t count, error_code& ec) {
        --depth_;
        return builder_.on_object_end(count, ec) && elementDone();
    }

    bool on_string_part(string_view piece, std::size_t size, error_code& ec) {
        return builder_.on_string_part(piece, size, ec);
    }
    bool on_string(string_view piece, std::size_t size, error_code& ec) {
        return builder_.on_string(piece, size, ec) && elementDone();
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
        return builder_.on_int64(value, last, ec) && elementDone();
    }
    bool on_uint64(uint64_t value, string_view last, error_code& ec) {
        return builder_.on_uint64(value, last, ec) && elementDone();
    }
    bool on_double(double approximate, string_view piece, error_code& ec) {
        return builder_.on_double(approximate, piece, ec) && elementDone();
    }
    bool on_bool(bool value, error_code& ec) {
        return builder_.on_bool(value, ec) && elementDone();
    }
    bool on_null(error_code& ec) { return builder_.on_null(ec) && elementDone(); }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // After a value has been finished: one directly inside the top-level array is an element.
    bool elementDone() {
        if (depth_ != 1 || !array_)
            return true;
        Json element = builder_.takeLast();
        if (kept_.empty() && element.type() == JSON_OBJECT) {
            PatchOp& op = ops_.emplace_back();
            if (readPatchOp(element.asObject(), op, true))
                return true;
            ops_.pop_back();
        }
        kept_.push_back(std::move(element));
        return true;
    }

    JsonBuilder builder_;
    std::vector<PatchOp> ops_;
    JsonArray kept_;
    int depth_ = 0;
    bool array_ = false;
};

using PatchArrayParser = boost::json::basic_parser<PatchArrayReader>;

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Enough of the text's start for a log excerpt, which looks one byte past its limit.
constexpr std::size_t kKeptStart = kLogExcerptLength + 1;

} // namespace

struct PatchLineReader::State {
    PatchArrayParser parser{boost::json::parse_options{}};
    std::string start;
    std::size_t length = 0;
    bool ended = false;  // the document is complete; only spaces may follow
    bool invalid = false; // no JSON document
};

PatchLineReader::PatchLineReader() : state_(std::make_unique<State>()) { reset(); }
PatchLineReader::~PatchLineReader() = default;

void PatchLineReader::reset() {
    State& s = *state_;
    s.parser.reset();
    s.parser.handler().clear();
    s.start.clear();
    s.length = 0;
    s.ended = false;
    s.invalid = false;
}

std::string_view PatchLineReader::start() const { return state_->start; }
std::size_t PatchLineReader::length() const { return state_->length; }

void PatchLineReader::feed(std::string_view piece) {
    State& s = *state_;
    if (s.start.size() < kKeptStart)
        s.start.append(piece.substr(0, kKeptStart - s.start.size()));
    s.length += piece.size();
    if (s.invalid || piece.empty())
        return;
    if (s.ended) {
        s.invalid = !std::all_of(piece.begin(), piece.end(), isJsonSpace);
        return;
    }
    error_code error;
    const std::size_t used = s.parser.write_some(true, piece.data(), piece.size(), error);
    if (error) {
        s.invalid = true;
    } else if (used < piece.size()) {
        // The document ended inside this piece.
        s.ended = true;
        s.invalid = !std::all_of(piece.begin() + static_cast<std::ptrdiff_t>(used), piece.end(),
                                 isJsonSpace);
    }
}

PatchLineReader::Result PatchLineReader::finish(Patch& out) {
    State& s = *state_;
    if (!s.invalid && !s.ended) {
        error_code error;
        s.parser.write_some(false, nullptr, 0, error);
        s.invalid = error || !s.parser.done();
    }
    if (s.invalid)
        return Result::notJson;
    PatchArrayReader& reader = s.parser.handler();
    if (!reader.array()) {
        Patch whole;
        if (!whole.parseJson(reader.document()))
            return Result::notPatch;
        out.ops.swap(whole.ops);
        return Result::patch;
    }
    std::vector<PatchOp>& ops = reader.ops();
    for (const Json& element : reader.kept()) {
        PatchOp& op = ops.emplace_back();
        if (!op.parseJson(element))
            return Result::notPatch;
    }
    out.ops.swap(ops);
    return Result::patch;
}

bool Patch::parseString(const std::string& text) {
    // One reader per thread, reused: short texts such as patch lines then parse without
    // allocating the parser's and the builder's stacks anew each time.
    thread_local PatchLineReader reader;
    reader.feed(text);
    const bool parsed = reader.finish(*this) == PatchLineReader::Result::patch;
    reader.reset();
    return parsed;
}

} // namespace tessarine
