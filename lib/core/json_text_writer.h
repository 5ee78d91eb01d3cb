#pragma once
// Compact JSON text put together chunk by chunk in one string, with the bytes Json::toString
// prints for each value. Saves the per-chunk strings and documents when a long text (a whole
// scene's patch line) is made of many small values and fixed chunks around them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tessarine {

class Json;

class JsonTextWriter {
public:
    // The text replaces target's content when finish() is called.
    explicit JsonTextWriter(std::string& target);
    ~JsonTextWriter();
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    // Bytes as they are.
    void raw(std::string_view bytes);
    // Quoted and escaped as a string value.
    void string(const std::string& text);
    // The compact text of value.
    void value(const Json& value);
    // Bytes written so far.
    std::size_t size() const;
    // Room for total bytes in all, so that a long text grows its string once rather than
    // doubling it (and touching fresh memory) step by step.
    void reserve(std::size_t total);
    // Leaves exactly the written text in the target.
    void finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tessarine
