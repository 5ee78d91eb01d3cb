#pragma once
// The loopback server's traffic record read back: its escapes undone ("\\", "\n", "\r", "\t"
// and "\xHH").
#include <fstream>
#include <string>
#include <vector>

namespace tessarine::testing {

inline std::string unescapeRecordText(const std::string& text) {
    std::string plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            plain += text[i];
            continue;
        }
        const char next = text[++i];
        if (next == 'n')
            plain += '\n';
        else if (next == 'r')
            plain += '\r';
        else if (next == 't')
            plain += '\t';
        else if (next == 'x' && i + 2 < text.size()) {
            plain += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            plain += next;
    }
    return plain;
}

// The lines of a record file that begin with prefix, in order, without it and unescaped.
inline std::vector<std::string> recordedAfter(const std::string& file, const std::string& prefix) {
    std::vector<std::string> lines;
    std::ifstream record(file);
    for (std::string line; std::getline(record, line);)
        if (line.rfind(prefix, 0) == 0)
            lines.push_back(unescapeRecordText(line.substr(prefix.size())));
    return lines;
}

} // namespace tessarine::testing
