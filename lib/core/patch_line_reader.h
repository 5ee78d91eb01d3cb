#pragma once
// Reading a patch from its text as the text arrives: each chunk is parsed as it comes, so a
// long line (a whole scene, megabytes) is a patch moments after its last byte, and the line
// itself is never kept. Reads what Patch::parseString reads, with the same remarks logged.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace tessarine {

class Patch;

class PatchLineReader {
public:
    enum class Result {
        patch,    // the text is a patch: its operations were given
        notJson,  // the text is no JSON document
        notPatch, // a JSON document, but no patch (the reasons were logged)
    };

    PatchLineReader();
    ~PatchLineReader();
    PatchLineReader(const PatchLineReader&) = delete;
    PatchLineReader& operator=(const PatchLineReader&) = delete;

    // The next bytes of the text.
    void feed(std::string_view chunk);
    // The text has ended. With Result::patch the operations replace out's; out is untouched
    // otherwise. start() and length() stay until reset().
    Result finish(Patch& out);
    // Forgets the text read so far, for the next one.
    void reset();

    // The text's first bytes (at least a log excerpt's worth) and its whole length.
    std::string_view start() const;
    std::size_t length() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tessarine
