#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "glimvane/core/patch.h"
#include "json_walk_stack.h"
#include "patch_log.h"

namespace tessarine {

namespace {

// Keys and most string values are short: comparing them in place beats a library call per pair.
bool sameText(const std::string& a, const std::string& b) {
    std::size_t size = a.size();
    if (size != b.size())
        return false;
    const char* left = a.data();
    const char* right = b.data();
    if (size > 16)
        return std::memcmp(left, right, size) == 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (left[i] != right[i])
            return false;
    }
    return true;
}

// Walks both documents together, depth first, in the order the operations are emitted. The
// containers being compared wait on a stack of their own rather than on the call stack, so
// that documents of any depth diff. The path below the starting point is kept as a stack of
// borrowed keys and indices and only turned into a Path when an operation is emitted, since
// most nodes of two library versions are equal.
class Differ {
public:
    Differ(const Path& at, Patch& out) : base(at), out(out), start(out.ops.size()) {}

    // Each returns false, with out as it was, when an operation would have to name a key
    // that a path's text cannot carry.
    bool any(const Json& a, const Json& b) {
        visit(a, b);
        return run();
    }
    bool arrays(const Json& a, const Json& b) {
        openArrays(a, b);
        return run();
    }
    bool objects(const Json& a, const Json& b) {
        openObjects(a, b);
        return run();
    }

private:
    struct Step {
        const std::string* key; // null for an array index
        std::size_t index;
    };

    // Two arrays, or two objects walked in step (same keys) or by merging (keys differ).
    struct Open {
        enum Kind : uint8_t { Arrays, SameKeys, Merge } kind;
        bool ownsStep; // the step leading here is taken back when this closes
        const Json* a;
        const Json* b;
        std::size_t next;     // next element, or next member of b
        std::size_t nextLeft; // Merge: first member of a not below member next of b
    };

    bool run() {
        while (!open.empty() && !refused) {
            if (!advance(open.back())) {
                bool ownsStep = open.back().ownsStep;
                open.pop_back();
                if (ownsStep)
                    steps.pop_back();
            }
        }
        if (!refused)
            return true;
        out.ops.erase(out.ops.begin() + static_cast<std::ptrdiff_t>(start), out.ops.end());
        PATCH_LOG(ERROR, "diff", "Key '{}' cannot be written in a path, no patch made",
                  refusedKey);
        return false;
    }

    // Compares the next pair of entries of top; false when top is done.
    bool advance(Open& top) {
        if (top.kind == Open::Arrays) {
            const JsonArray& left = top.a->asArray();
            const JsonArray& right = top.b->asArray();
            std::size_t common = std::min(left.size(), right.size());
            if (top.next < common) {
                std::size_t i = top.next++;
                child({nullptr, i}, left[i], right[i]);
                return true;
            }
            // Highest index first, so that each remove leaves the indices of the next one alone.
            for (std::size_t i = left.size(); i-- > common;)
                emitAt({nullptr, i}, PatchOpType::remove, Json());
            for (std::size_t i = common; i < right.size(); ++i)
                emitAt({nullptr, i}, PatchOpType::add, right[i]);
            return false;
        }
        const JsonObject& left = top.a->asObject();
        const JsonObject& right = top.b->asObject();
        if (top.next == right.size())
            return false;
        const JsonMember& r = right.begin()[top.next++];
        if (top.kind == Open::SameKeys) {
            child({&r.first, 0}, left.begin()[top.next - 1].second, r.second);
            return true;
        }
        auto l = left.begin() + top.nextLeft;
        while (l != left.end() && l->first < r.first)
            ++l;
        top.nextLeft = static_cast<std::size_t>(l - left.begin());
        if (l != left.end() && l->first == r.first)
            child({&r.first, 0}, l->second, r.second);
        else
            emitAt({&r.first, 0}, PatchOpType::add, r.second);
        return true;
    }

    void child(Step step, const Json& a, const Json& b) {
        steps.push_back(step);
        if (visit(a, b))
            open.back().ownsStep = true;
        else
            steps.pop_back();
    }

    // Emits what two scalars need, or opens two containers; true when it opened them.
    bool visit(const Json& a, const Json& b) {
        if (a.type() != b.type()) {
            emit(PatchOpType::replace, b);
            return false;
        }
        switch (a.type()) {
        case JSON_NULL:
            return false;
        case JSON_BOOL:
            if (a.asBool() != b.asBool())
                emit(PatchOpType::replace, b);
            return false;
        case JSON_NUMBER:
            // A NaN never compares equal, so it always gives a replace.
            if (!(a.asNumber() == b.asNumber()))
                emit(PatchOpType::replace, b);
            return false;
        case JSON_STRING:
            if (!sameText(a.asString(), b.asString()))
                emit(PatchOpType::replace, b);
            return false;
        case JSON_ARRAY:
            openArrays(a, b);
            return true;
        case JSON_OBJECT:
            openObjects(a, b);
            return true;
        }
        return false;
    }

    void openArrays(const Json& a, const Json& b) {
        open.push_back({Open::Arrays, false, &a, &b, 0, 0});
    }

    // Most objects of two versions of a library have the same keys and are walked in step.
    // Otherwise the members missing from b are removed first, in key order (both sides are in
    // key order: one merge walk finds them), and then b's members are added or compared.
    void openObjects(const Json& a, const Json& b) {
        const JsonObject& left = a.asObject();
        const JsonObject& right = b.asObject();
        bool sameKeys = left.size() == right.size();
        for (auto l = left.begin(), r = right.begin(); sameKeys && l != left.end(); ++l, ++r)
            sameKeys = sameText(l->first, r->first);
        if (sameKeys) {
            open.push_back({Open::SameKeys, false, &a, &b, 0, 0});
            return;
        }
        for (auto l = left.begin(), r = right.begin(); l != left.end();) {
            if (r == right.end() || l->first < r->first) {
                emitAt({&l->first, 0}, PatchOpType::remove, Json());
                ++l;
            } else {
                if (!(r->first < l->first))
                    ++l;
                ++r;
            }
        }
        open.push_back({Open::Merge, false, &a, &b, 0, 0});
    }

    void emitAt(Step step, PatchOpType type, const Json& value) {
        steps.push_back(step);
        emit(type, value);
        steps.pop_back();
    }

    // A key that is empty or holds '/' would come out of the text form as another place
    // ({"":1} would name the root): such an operation is refused, not emitted.
    static bool nameable(const std::string& text) {
        return !text.empty() && text.find('/') == std::string::npos;
    }

    void emit(PatchOpType type, const Json& value) {
        if (refused)
            return;
        std::vector<PathElement> elements;
        elements.reserve(static_cast<std::size_t>(base.end() - base.begin()) + steps.size());
        elements.insert(elements.end(), base.begin(), base.end());
        for (const Step& step : steps) {
            if (step.key)
                elements.emplace_back(*step.key);
            else
                elements.emplace_back(std::to_string(step.index));
        }
        for (const PathElement& element : elements) {
            if (!nameable(element.text)) {
                refused = true;
                refusedKey = element.text;
                return;
            }
        }
        PatchOp op;
        op.op = type;
        op.path = Path(std::move(elements));
        op.value = value;
        out.ops.push_back(std::move(op));
    }

    const Path& base;
    Patch& out;
    const std::size_t start;
    std::vector<Step> steps;
    // Containers being walked; the first levels live inline, so small diffs allocate nothing.
    JsonWalkStack<Open> open;
    bool refused = false;
    std::string refusedKey;
};

} // namespace

bool Patch::diff(const Json& from, const Json& to, Patch& out) {
    out.clear();
    Path root;
    return Differ(root, out).any(from, to);
}

bool Patch::diffRecurse(const Json& a, const Json& b, const Path& at, Patch& out) {
    return Differ(at, out).any(a, b);
}

bool Patch::handleDiffRecurseArray(const Json& a, const Json& b, const Path& at, Patch& out) {
    return Differ(at, out).arrays(a, b);
}

bool Patch::handleDiffRecurseObject(const Json& a, const Json& b, const Path& at, Patch& out) {
    return Differ(at, out).objects(a, b);
}

} // namespace tessarine
