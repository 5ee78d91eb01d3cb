#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "glimvane/core/patch.h"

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

// Walks both documents together. The path below the starting point is kept as a stack of
// borrowed keys and indices and only turned into a Path when an operation is emitted, since
// most nodes of two library versions are equal.
class Differ {
public:
    Differ(const Path& at, Patch& out) : base(at), out(out) {}

    void recurse(const Json& a, const Json& b) {
        if (a.type() != b.type()) {
            emit(PatchOpType::replace, b);
            return;
        }
        switch (a.type()) {
        case JSON_NULL:
            return;
        case JSON_BOOL:
            if (a.asBool() != b.asBool())
                emit(PatchOpType::replace, b);
            return;
        case JSON_NUMBER:
            // A NaN never compares equal, so it always gives a replace.
            if (!(a.asNumber() == b.asNumber()))
                emit(PatchOpType::replace, b);
            return;
        case JSON_STRING:
            if (!sameText(a.asString(), b.asString()))
                emit(PatchOpType::replace, b);
            return;
        case JSON_ARRAY:
            arrays(a, b);
            return;
        case JSON_OBJECT:
            objects(a, b);
            return;
        }
    }

    void arrays(const Json& a, const Json& b) {
        const JsonArray& left = a.asArray();
        const JsonArray& right = b.asArray();
        std::size_t common = std::min(left.size(), right.size());
        for (std::size_t i = 0; i < common; ++i) {
            steps.push_back({nullptr, i});
            recurse(left[i], right[i]);
            steps.pop_back();
        }
        // Highest index first, so that each remove leaves the indices of the next one alone.
        for (std::size_t i = left.size(); i-- > common;) {
            steps.push_back({nullptr, i});
            emit(PatchOpType::remove, Json());
            steps.pop_back();
        }
        for (std::size_t i = common; i < right.size(); ++i) {
            steps.push_back({nullptr, i});
            emit(PatchOpType::add, right[i]);
            steps.pop_back();
        }
    }

    void objects(const Json& a, const Json& b) {
        const JsonObject& left = a.asObject();
        const JsonObject& right = b.asObject();
        // Most objects of two versions of a library have the same keys: walk them in step and
        // take back what was emitted if the keys turn out to differ after all.
        if (left.size() == right.size()) {
            std::size_t mark = out.ops.size();
            bool sameKeys = true;
            for (auto l = left.begin(), r = right.begin(); l != left.end(); ++l, ++r) {
                if (!sameText(l->first, r->first)) {
                    sameKeys = false;
                    break;
                }
                steps.push_back({&r->first, 0});
                recurse(l->second, r->second);
                steps.pop_back();
            }
            if (sameKeys)
                return;
            out.ops.erase(out.ops.begin() + static_cast<std::ptrdiff_t>(mark), out.ops.end());
        }
        // Both maps are in key order: one merge walk finds the members missing on each side.
        for (auto l = left.begin(), r = right.begin(); l != left.end();) {
            if (r == right.end() || l->first < r->first) {
                steps.push_back({&l->first, 0});
                emit(PatchOpType::remove, Json());
                steps.pop_back();
                ++l;
            } else {
                if (!(r->first < l->first))
                    ++l;
                ++r;
            }
        }
        auto l = left.begin();
        for (auto r = right.begin(); r != right.end(); ++r) {
            while (l != left.end() && l->first < r->first)
                ++l;
            steps.push_back({&r->first, 0});
            if (l != left.end() && l->first == r->first)
                recurse(l->second, r->second);
            else
                emit(PatchOpType::add, r->second);
            steps.pop_back();
        }
    }

private:
    struct Step {
        const std::string* key; // null for an array index
        std::size_t index;
    };

    void emit(PatchOpType type, const Json& value) {
        std::vector<PathElement> elements;
        elements.reserve(static_cast<std::size_t>(base.end() - base.begin()) + steps.size());
        elements.insert(elements.end(), base.begin(), base.end());
        for (const Step& step : steps) {
            if (step.key)
                elements.emplace_back(*step.key);
            else
                elements.emplace_back(std::to_string(step.index));
        }
        PatchOp op;
        op.op = type;
        op.path = Path(std::move(elements));
        op.value = value;
        out.ops.push_back(std::move(op));
    }

    const Path& base;
    Patch& out;
    std::vector<Step> steps;
};

} // namespace

void Patch::diff(const Json& from, const Json& to, Patch& out) {
    out.clear();
    Path root;
    Differ(root, out).recurse(from, to);
}

void Patch::diffRecurse(const Json& a, const Json& b, const Path& at, Patch& out) {
    Differ(at, out).recurse(a, b);
}

void Patch::handleDiffRecurseArray(const Json& a, const Json& b, const Path& at, Patch& out) {
    Differ(at, out).arrays(a, b);
}

void Patch::handleDiffRecurseObject(const Json& a, const Json& b, const Path& at, Patch& out) {
    Differ(at, out).objects(a, b);
}

} // namespace tessarine
