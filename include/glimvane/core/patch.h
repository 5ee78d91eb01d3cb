#pragma once
// An ordered list of patch operations: what travels between client and server, one compact
// line per patch, and what the media library keeps for undo.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "glimvane/core/json.h"
#include "glimvane/core/patch_op.h"
#include "glimvane/core/path.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT Patch {
public:
    std::vector<PatchOp> ops; // applied and sent in this order

    void append(PatchOp op) { ops.push_back(std::move(op)); }
    // index must not exceed size().
    void insert(std::size_t index, PatchOp op) { ops.insert(ops.begin() + index, std::move(op)); }
    void prepend(PatchOp op) { insert(0, std::move(op)); }
    void reserve(std::size_t count) { ops.reserve(count); }
    uint32_t size() const { return static_cast<uint32_t>(ops.size()); }
    bool empty() const { return ops.empty(); }
    void clear() { ops.clear(); }
    void swap(Patch& other) noexcept { ops.swap(other.ops); }

    std::vector<PatchOp>::const_iterator begin() const { return ops.begin(); }
    std::vector<PatchOp>::const_iterator end() const { return ops.end(); }
    std::vector<PatchOp>::iterator begin() { return ops.begin(); }
    std::vector<PatchOp>::iterator end() { return ops.end(); }

    // Moves the operations of other, in order, behind ours; nothing is combined.
    void merge(Patch other);

    // An array of the operations' wire objects.
    Json toJson() const;
    // An array of operation objects, or one bare operation object. On failure (logged) the
    // patch keeps its old operations.
    bool parseJson(const Json& json);
    bool parseJson(const JsonArray& elements);
    // The text read as JSON and then as by parseJson, with the same result and messages; false
    // without a message when the text is not JSON.
    bool parseString(const std::string& text);

    // Compact: one line without a line feed (the wire form). Pretty: "[", one compact
    // operation per line, "]", each line ending in a line feed.
    std::string toString(bool pretty = false) const;
    // Creates or truncates the file; false when it cannot be created or written.
    bool writeFile(const std::string& path, bool pretty = false) const;

    // Clears out and fills it with the add, remove and replace operations that turn from into
    // to. Array elements are matched by position only. False (logged) when an operation would
    // have to name an empty key or one holding '/', which the text of a path cannot carry;
    // out is then left without operations.
    static bool diff(const Json& from, const Json& to, Patch& out);
    // Appends the operations for the sub-documents a and b found at path at; on a refusal as
    // above, false with out as it was.
    static bool diffRecurse(const Json& a, const Json& b, const Path& at, Patch& out);
    static bool handleDiffRecurseArray(const Json& a, const Json& b, const Path& at, Patch& out);
    static bool handleDiffRecurseObject(const Json& a, const Json& b, const Path& at, Patch& out);

    // Carries out the operations in order (get and invoke change nothing). All or nothing: when
    // an operation fails the answer is false and the document is left as it was before the call.
    // A move or copy fails too when its value cannot be placed at path (an array index beyond
    // the end, a parent that is no array or object): the document is kept, the moved value is
    // not lost.
    bool apply(Json& document) const;
};

} // namespace tessarine
