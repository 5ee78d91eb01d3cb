#include "glimvane/core/patch.h"

#include <algorithm>

#include <fstream>
#include <utility>

#include "json_text_writer.h"
#include "patch_log.h"
#include "patch_text_chunks.h"

namespace tessarine {

void Patch::merge(Patch other) {
    if (ops.empty()) {
        ops.swap(other.ops);
        return;
    }
    // Growing to the exact size on every merge would move the whole list each time: merging
    // many small patches into one would cost the square of their number.
    const std::size_t needed = ops.size() + other.ops.size();
    if (needed > ops.capacity())
        ops.reserve(std::max(needed, 2 * ops.capacity()));
    for (PatchOp& op : other.ops)
        ops.push_back(std::move(op));
}

Json Patch::toJson() const {
    JsonArray elements;
    elements.reserve(ops.size());
    for (const PatchOp& op : ops)
        elements.push_back(op.toJson());
    return Json(std::move(elements));
}

bool Patch::parseJson(const Json& json) {
    if (json.type() == JSON_ARRAY)
        return parseJson(json.asArray());
    if (json.type() == JSON_OBJECT) {
        PatchOp op;
        if (!op.parseJson(json.asObject()))
            return false;
        ops.clear();
        ops.push_back(std::move(op));
        return true;
    }
    PATCH_LOG(ERROR, "parseJson", "Expecting a json array (got {})", toStr(json.type()));
    return false;
}

bool Patch::parseJson(const JsonArray& elements) {
    std::vector<PatchOp> parsed(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (!parsed[i].parseJson(elements[i]))
            return false;
    }
    ops.swap(parsed);
    return true;
}

namespace {

// The text of op.toJson(), without making that document: members in key order, "value" and
// "from" only for the operations that carry them.
void writeOperation(JsonTextWriter& out, const PatchOp& op) {
    out.raw("{");
    if (op.op == PatchOpType::move || op.op == PatchOpType::copy) {
        out.raw("\"from\":");
        out.string(op.from.toString());
        out.raw(",");
    }
    out.raw("\"op\":");
    out.string(toStr(op.op));
    out.raw(",\"path\":");
    out.string(op.path.toString());
    const bool withValue = op.op == PatchOpType::add || op.op == PatchOpType::replace ||
                           op.op == PatchOpType::invoke ||
                           (op.op == PatchOpType::get && op.value.type() != JSON_NULL);
    if (withValue) {
        out.raw(",\"value\":");
        out.value(op.value);
    }
    out.raw("}");
}

constexpr std::size_t kSampledOperations = 256;

} // namespace

std::string Patch::toString(bool pretty) const {
    // The text of toJson(), printed one operation at a time into one string: a whole scene's
    // patch never exists as one document beside its text.
    std::string text;
    JsonTextWriter out(text);
    out.raw(pretty ? "[\n" : "[");
    for (std::size_t i = 0; i < ops.size(); ++i) {
        if (i && !pretty)
            out.raw(",");
        writeOperation(out, ops[i]);
        // Long patches are mostly alike (a scene's save): room for the rest at the size of the
        // first ones, with a margin.
        if (i + 1 == kSampledOperations && ops.size() > 2 * kSampledOperations)
            out.reserve(out.size() / kSampledOperations * ops.size() * 9 / 8);
        if (pretty)
            out.raw(i + 1 < ops.size() ? ",\n" : "\n");
    }
    out.raw(pretty ? "]\n" : "]");
    out.finish();
    return text;
}

bool PatchTextChunks::next(std::size_t bytes, std::string& chunk) {
    chunk.clear();
    if (done_)
        return false;
    JsonTextWriter out(chunk);
    if (next_ == 0)
        out.raw("[");
    const std::size_t count = patch_.ops.size();
    while (next_ < count && out.size() < bytes) {
        if (next_)
            out.raw(",");
        writeOperation(out, patch_.ops[next_++]);
    }
    if (next_ == count) {
        out.raw("]");
        done_ = true;
    }
    out.finish();
    return true;
}

bool Patch::writeFile(const std::string& path, bool pretty) const {
    if (!pretty)
        return toJson().writeFile(path, false);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file << toString(true);
    file.close();
    return !file.fail();
}

} // namespace tessarine
