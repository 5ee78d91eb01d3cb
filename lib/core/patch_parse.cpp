// Reading a patch from its text. A patch line may hold a whole scene (megabytes, tens of
// thousands of operations): its array is read one operation at a time, so that the document
// never exists as a whole beside the operations made from it, and it can be read while it
// still arrives.
#include "glimvane/core/patch.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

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
//
// The usual element, an object of "op", "path" and perhaps "from" and "value", is read
// without becoming Json: the texts of the first three are gathered straight from the parser
// and only the value is built. Any other key, a repeated one or a text member that holds no
// string hands what was gathered to the builder, which builds the element as it would have.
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
        direct_ = false;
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
        if (depth_ == 0)
            array_ = true;
        valueStarts(ec);
        ++depth_;
        return builder_.on_array_begin(ec);
    }
    bool on_object_begin(error_code& ec) {
        if (depth_ == 1 && array_ && kept_.empty())
            startDirect();
        else
            valueStarts(ec);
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
        if (direct_ && depth_ == 1)
            return finishDirect(count, ec);
        return builder_.on_object_end(count, ec) && elementDone();
    }

    bool on_string_part(string_view chunk, std::size_t size, error_code& ec) {
        if (std::string* text = directText()) {
            text->append(chunk.data(), chunk.size());
            return true;
        }
        return builder_.on_string_part(chunk, size, ec);
    }
    bool on_string(string_view chunk, std::size_t size, error_code& ec) {
        if (std::string* text = directText()) {
            text->append(chunk.data(), chunk.size());
            return true;
        }
        return builder_.on_string(chunk, size, ec) && elementDone();
    }
    bool on_key_part(string_view chunk, std::size_t size, error_code& ec) {
        if (direct_ && depth_ == 2) {
            key_.append(chunk.data(), chunk.size());
            return true;
        }
        return builder_.on_key_part(chunk, size, ec);
    }
    bool on_key(string_view chunk, std::size_t size, error_code& ec) {
        if (!direct_ || depth_ != 2)
            return builder_.on_key(chunk, size, ec);
        std::string_view key(chunk.data(), chunk.size());
        if (!key_.empty()) {
            key_.append(key);
            key = key_;
        }
        if (!takeKey(key, ec))
            builder_.on_key(string_view(key.data(), key.size()), key.size(), ec);
        key_.clear();
        return true;
    }
    bool on_number_part(string_view chunk, error_code& ec) {
        valueStarts(ec);
        return builder_.on_number_part(chunk, ec);
    }
    bool on_int64(int64_t value, string_view last, error_code& ec) {
        valueStarts(ec);
        return builder_.on_int64(value, last, ec) && elementDone();
    }
    bool on_uint64(uint64_t value, string_view last, error_code& ec) {
        valueStarts(ec);
        return builder_.on_uint64(value, last, ec) && elementDone();
    }
    bool on_double(double approximate, string_view chunk, error_code& ec) {
        valueStarts(ec);
        return builder_.on_double(approximate, chunk, ec) && elementDone();
    }
    bool on_bool(bool value, error_code& ec) {
        valueStarts(ec);
        return builder_.on_bool(value, ec) && elementDone();
    }
    bool on_null(error_code& ec) {
        valueStarts(ec);
        return builder_.on_null(ec) && elementDone();
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    // The members an element read directly may have, in the order of kMemberNames.
    enum Member : uint8_t { fromMember, opMember, pathMember, valueMember, noMember };
    static constexpr std::array<std::string_view, 4> kMemberNames = {"from", "op", "path", "value"};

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

    void startDirect() {
        direct_ = true;
        seen_ = 0;
        order_.clear();
        member_ = noMember;
        key_.clear();
    }

    bool seen(Member member) const { return seen_ & (1u << member); }

    // A key of the element read directly; false when it ended direct reading.
    bool takeKey(std::string_view key, error_code& ec) {
        const auto named = std::find(kMemberNames.begin(), kMemberNames.end(), key);
        const auto member = static_cast<Member>(named - kMemberNames.begin());
        if (member == noMember || seen(member)) {
            handOver(true, ec);
            return false;
        }
        seen_ |= 1u << member;
        order_.push_back(member);
        member_ = member;
        if (member != valueMember)
            texts_[member].clear();
        return true;
    }

    // The string event belongs to a text member of the element read directly: its text.
    std::string* directText() {
        return direct_ && depth_ == 2 && member_ != valueMember ? &texts_[member_] : nullptr;
    }

    // A value other than a string starts: for a text member of the element read directly, the
    // element is irregular.
    void valueStarts(error_code& ec) {
        if (direct_ && depth_ == 2 && member_ != valueMember)
            handOver(false, ec);
    }

    // Gives the builder the members gathered so far, in their order, as if it had read them
    // itself; it builds the rest of the element. A finished value is the top of its stack.
    // Without lastDone the last key has no value yet.
    void handOver(bool lastDone, error_code& ec) {
        std::optional<Json> finished;
        if (seen(valueMember))
            finished = builder_.takeLast();
        for (std::size_t i = 0; i < order_.size(); ++i) {
            const Member member = order_[i];
            const std::string_view name = kMemberNames[member];
            builder_.on_key(string_view(name.data(), name.size()), name.size(), ec);
            if (!lastDone && i + 1 == order_.size())
                break;
            if (member == valueMember)
                builder_.push(std::move(*finished));
            else
                builder_.on_string(string_view(texts_[member]), texts_[member].size(), ec);
        }
        direct_ = false;
    }

    PatchOpText gathered(Member member) const {
        if (!seen(member))
            return {};
        return {PatchOpText::string, texts_[member]};
    }

    bool finishDirect(std::size_t count, error_code& ec) {
        PatchOpMembers members;
        members.from = gathered(fromMember);
        members.op = gathered(opMember);
        members.path = gathered(pathMember);
        if (seen(valueMember))
            members.value = builder_.takeLast();
        PatchOp& read = ops_.emplace_back();
        if (readPatchOp(members, read, true)) {
            direct_ = false;
            return true;
        }
        ops_.pop_back();
        // Kept as Json for the ordinary reading, the same rules failing it again.
        if (members.value)
            builder_.push(std::move(*members.value));
        handOver(true, ec);
        builder_.on_object_end(count, ec);
        kept_.push_back(builder_.takeLast());
        return true;
    }

    JsonBuilder builder_;
    std::vector<PatchOp> ops_;
    JsonArray kept_;
    int depth_ = 0;
    bool array_ = false;

    // The element being read directly.
    bool direct_ = false;
    unsigned seen_ = 0;                // bit per member met
    std::vector<Member> order_;        // the members in the order met
    Member member_ = noMember;         // the member whose value comes next
    std::array<std::string, 3> texts_; // "from", "op", "path"
    std::string key_;                  // a key arriving in chunks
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

void PatchLineReader::feed(std::string_view chunk) {
    State& s = *state_;
    if (s.start.size() < kKeptStart)
        s.start.append(chunk.substr(0, kKeptStart - s.start.size()));
    s.length += chunk.size();
    if (s.invalid || chunk.empty())
        return;
    if (s.ended) {
        s.invalid = !std::all_of(chunk.begin(), chunk.end(), isJsonSpace);
        return;
    }
    error_code error;
    const std::size_t used = s.parser.write_some(true, chunk.data(), chunk.size(), error);
    if (error) {
        s.invalid = true;
    } else if (used < chunk.size()) {
        // The document ended inside this chunk.
        s.ended = true;
        s.invalid = !std::all_of(chunk.begin() + static_cast<std::ptrdiff_t>(used), chunk.end(),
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
