#pragma once
// The handler that Boost.JSON's parser drives to build Json directly, without an intermediate
// Boost document; shared by the readers of whole documents and of patches.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <boost/json/error.hpp>
#include <boost/json/string_view.hpp>

#include "glimvane/core/json.h"
#include "json_tree.h"

namespace tessarine {

using boost::json::error_code;
using boost::json::string_view;

// Parsing events arrive depth first; finished values wait on one flat stack until their
// array or object closes, keys likewise. A closing container takes its entries off the
// stacks into one block of exactly their number.
class JsonBuilder {
public:
    static constexpr std::size_t max_array_size = std::size_t(-1);
    static constexpr std::size_t max_object_size = std::size_t(-1);
    static constexpr std::size_t max_string_size = std::size_t(-1);
    static constexpr std::size_t max_key_size = std::size_t(-1);

    // Empties the stacks for the next document; they keep their capacity unless a large
    // document left them big.
    void clear() {
        constexpr std::size_t kKeep = 4096;
        values_.clear();
        if (values_.capacity() > kKeep)
            values_.shrink_to_fit();
        if (keys_.capacity() > kKeep)
            std::vector<std::string>().swap(keys_);
        if (text_.capacity() > kKeep)
            std::string().swap(text_);
        keys_.clear();
        text_.clear();
        number_.clear();
    }

    // The single finished document; only valid after a complete parse.
    Json& result() { return values_.front(); }
    // The value finished last, taken off the stack: lets a reader consume the elements of a
    // long array one by one instead of holding them all.
    Json takeLast() {
        Json last = std::move(values_.back());
        values_.pop_back();
        return last;
    }
    // Puts a value finished elsewhere on the stack, as if it had just been parsed.
    void push(Json value) { values_.push_back(std::move(value)); }

    bool on_document_begin(error_code&) { return true; }
    bool on_document_end(error_code&) { return true; }
    bool on_array_begin(error_code&) { return true; }
    bool on_object_begin(error_code&) { return true; }

    bool on_array_end(std::size_t count, error_code&) {
        Json array{JsonArray()};
        if (count != 0) {
            JsonArray& elements = array.payload_.array;
            elements.reserve(count);
            Json* first = values_.end() - count;
            std::memcpy(static_cast<void*>(elements.items()), static_cast<const void*>(first),
                        count * sizeof(Json));
            elements.block_->size = static_cast<uint32_t>(count);
            // The stack's copies were moved by their bytes: forget them without freeing.
            values_.block_->size -= static_cast<uint32_t>(count);
        }
        values_.push_back(std::move(array));
        return true;
    }

    bool on_object_end(std::size_t count, error_code&) {
        Json object{JsonObject()};
        if (count != 0) {
            std::string* keys = keys_.data() + (keys_.size() - count);
            Json* values = values_.end() - count;
            if (inKeyOrder(keys, count)) {
                takeMembers(object.payload_.object, keys, values, count);
                // Every value was moved out, leaving nulls that own nothing.
                values_.block_->size -= static_cast<uint32_t>(count);
            } else {
                takeMembersSorted(object.payload_.object, keys, values, count);
                values_.resize(values_.size() - count);
            }
            keys_.resize(keys_.size() - count);
        }
        values_.push_back(std::move(object));
        return true;
    }

    bool on_string_part(string_view chunk, std::size_t, error_code&) {
        text_.append(chunk.data(), chunk.size());
        return true;
    }
    bool on_string(string_view chunk, std::size_t, error_code&) {
        // A text that came whole (nearly all) is made once, in its place.
        if (text_.empty())
            values_.emplace_back(std::string_view(chunk.data(), chunk.size()));
        else
            values_.emplace_back(takeText(chunk));
        return true;
    }
    bool on_key_part(string_view chunk, std::size_t, error_code&) {
        text_.append(chunk.data(), chunk.size());
        return true;
    }
    bool on_key(string_view chunk, std::size_t, error_code&) {
        if (text_.empty())
            keys_.emplace_back(chunk.data(), chunk.size());
        else
            keys_.push_back(takeText(chunk));
        return true;
    }

    bool on_number_part(string_view chunk, error_code&) {
        number_.append(chunk.data(), chunk.size());
        return true;
    }
    bool on_int64(int64_t value, string_view last, error_code&) {
        // "-0" is an integer to the parser, but the printer writes negative zero that way:
        // it reads back with its sign.
        bool negativeZero = value == 0 && (number_.empty() ? last.front() : number_.front()) == '-';
        number_.clear();
        values_.emplace_back(negativeZero ? -0.0 : static_cast<double>(value));
        return true;
    }
    bool on_uint64(uint64_t value, string_view, error_code&) {
        number_.clear();
        values_.emplace_back(static_cast<double>(value));
        return true;
    }
    bool on_double(double approximate, string_view chunk, error_code&) {
        values_.emplace_back(exactDouble(approximate, chunk));
        return true;
    }

    bool on_bool(bool value, error_code&) {
        values_.emplace_back(value);
        return true;
    }
    bool on_null(error_code&) {
        values_.emplace_back();
        return true;
    }
    bool on_comment_part(string_view, error_code&) { return true; }
    bool on_comment(string_view, error_code&) { return true; }

private:
    static bool inKeyOrder(const std::string* keys, std::size_t count) {
        for (std::size_t i = 1; i < count; ++i) {
            if (!(std::string_view(keys[i - 1]) < std::string_view(keys[i])))
                return false;
        }
        return true;
    }

    // Keys already unique and in order (every text this printer wrote): moved over as they are.
    static void takeMembers(JsonObject& object, std::string* keys, Json* values, std::size_t count) {
        object.block_ = JsonTree::allocate<JsonMember>(count);
        JsonMember* members = object.members();
        for (std::size_t i = 0; i < count; ++i)
            new (members + i) JsonMember(std::move(keys[i]), std::move(values[i]));
        object.block_->size = static_cast<uint32_t>(count);
    }

    // Keys in any order, perhaps repeated: the last value of a repeated key wins.
    static void takeMembersSorted(JsonObject& object, std::string* keys, Json* values,
                                  std::size_t count) {
        std::vector<uint32_t> order(count);
        for (std::size_t i = 0; i < count; ++i)
            order[i] = static_cast<uint32_t>(i);
        std::stable_sort(order.begin(), order.end(),
                         [keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
        std::size_t unique = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i + 1 == count || keys[order[i]] != keys[order[i + 1]])
                order[unique++] = order[i];
        }
        object.block_ = JsonTree::allocate<JsonMember>(unique);
        JsonMember* members = object.members();
        for (std::size_t i = 0; i < unique; ++i) {
            new (members + i) JsonMember(std::move(keys[order[i]]), std::move(values[order[i]]));
            object.block_->size = static_cast<uint32_t>(i + 1);
        }
    }

    std::string takeText(string_view last) {
        if (text_.empty())
            return std::string(last.data(), last.size());
        text_.append(last.data(), last.size());
        std::string whole = std::move(text_);
        text_.clear();
        return whole;
    }

    // Boost.JSON 1.81 rounds some decimal texts to a neighbouring double, which would break
    // the promise that a printed number reads back unchanged; the number's own text is read
    // again exactly. Out of range texts keep the parser's infinity or zero.
    double exactDouble(double approximate, string_view last) {
        const char* begin = last.data();
        const char* end = begin + last.size();
        if (!number_.empty()) {
            number_.append(begin, end);
            begin = number_.data();
            end = begin + number_.size();
        }
        double exact = approximate;
        if (fastExact(begin, end, exact)) {
            number_.clear();
            return exact;
        }
        auto [stop, error] = std::from_chars(begin, end, exact);
        if (error != std::errc() || stop != end)
            exact = approximate;
        number_.clear();
        return exact;
    }

    // The usual number of a patch or a library (a level, a position, a frame rate): at most 15
    // significant digits and a power of ten up to 22 away. Both are exact doubles then, and
    // one multiplication or division of them is rounded correctly, as from_chars would round.
    // False for any other text, which from_chars reads.
    static bool fastExact(const char* begin, const char* end, double& out) {
        static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const char* at = begin;
        const bool negative = at != end && *at == '-';
        if (negative)
            ++at;
        uint64_t digits = 0;
        int significant = 0;
        int exponent = 0;
        bool any = false;
        for (; at != end && *at >= '0' && *at <= '9'; ++at, any = true) {
            if (significant || *at != '0')
                ++significant;
            digits = digits * 10 + uint64_t(*at - '0');
            if (significant > 15)
                return false;
        }
        if (at != end && *at == '.') {
            for (++at; at != end && *at >= '0' && *at <= '9'; ++at, any = true) {
                if (significant || *at != '0')
                    ++significant;
                digits = digits * 10 + uint64_t(*at - '0');
                --exponent;
                if (significant > 15)
                    return false;
            }
        }
        if (!any)
            return false;
        if (at != end && (*at == 'e' || *at == 'E')) {
            ++at;
            const bool down = at != end && *at == '-';
            if (at != end && (*at == '-' || *at == '+'))
                ++at;
            int written = 0;
            const char* first = at;
            for (; at != end && *at >= '0' && *at <= '9'; ++at) {
                written = written * 10 + (*at - '0');
                if (written > 1000)
                    return false;
            }
            if (at == first)
                return false;
            exponent += down ? -written : written;
        }
        if (at != end || exponent < -22 || exponent > 22)
            return false;
        double value = static_cast<double>(digits);
        value = exponent < 0 ? value / kPowers[-exponent] : value * kPowers[exponent];
        out = negative ? -value : value;
        return true;
    }

    JsonArray values_;
    std::vector<std::string> keys_;
    std::string text_;
    std::string number_;
};

} // namespace tessarine
