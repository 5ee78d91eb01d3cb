#include "route_expression.h"

#include <algorithm>

namespace tessarine {

bool RouteExpression::matches(std::string_view path, std::vector<std::string_view>& values) const {
    const size_t count = pieces.size();
    values.assign(count, {});
    if (count == 0)
        return path.empty() || path == "/";
    if (path.empty() || path.front() != '/')
        return false;
    path.remove_prefix(1);

    std::vector<Run> runs;
    size_t trailing = 0; // slashes after the last run
    for (size_t at = 0;;) {
        const size_t start = at;
        while (at < path.size() && path[at] == '/')
            ++at;
        if (at == path.size()) {
            trailing = at - start;
            break;
        }
        if (runs.size() == count)
            return false;
        const size_t end = std::min(path.find('/', at), path.size());
        runs.push_back({path.substr(at, end - at), at - start});
        at = end;
    }
    // Only slashes: every piece is an empty placeholder, each but the last followed by a slash.
    if (runs.empty())
        return placeholdersOnly(0, count) && trailing + 1 >= count;

    // Before run r stand between these many empty placeholders: before the first run, one per
    // slash at most and at least one if there is a slash; before the others, one fewer than the
    // slashes, since the previous piece needs one after it.
    const auto fewestEmpty = [&](size_t r) -> size_t {
        return r == 0 && runs[0].slashesBefore > 0;
    };
    const auto mostEmpty = [&](size_t r) -> size_t {
        return r == 0 ? runs[0].slashesBefore : runs[r].slashesBefore - 1;
    };
    // Once piece p took the last run, the pieces after it are empty placeholders that need one
    // slash each before them.
    const auto endsAfter = [&](size_t piece) {
        return placeholdersOnly(piece + 1, count) && trailing >= count - 1 - piece;
    };
    // feasible(r, p): the pieces from p on can take the runs from r on, starting before run
    // r's slashes. Each run is taken by one piece, so p lies between r and count - (runs - r).
    const size_t spare = count - runs.size();
    std::vector<char> feasibleTable(runs.size() * (spare + 1), 0);
    const auto feasible = [&](size_t r, size_t piece) -> char& {
        return feasibleTable[r * (spare + 1) + (piece - r)];
    };
    // The piece that takes run r when the walk arrives there at piece first: the fewest empty
    // placeholders before it that leave the rest a way to match; count when there is none.
    const auto takerOf = [&](size_t r, size_t first) {
        for (size_t empty = fewestEmpty(r); empty <= mostEmpty(r); ++empty) {
            const size_t piece = first + empty;
            // More empty pieces only keep a literal among them or leave too few for the rest.
            if (piece >= count || (empty > 0 && !pieces[piece - 1].placeholder) ||
                piece - r > spare)
                return count;
            if (!takes(piece, runs[r]))
                continue;
            if (r + 1 == runs.size() ? endsAfter(piece) : feasible(r + 1, piece + 1))
                return piece;
        }
        return count;
    };
    for (size_t r = runs.size(); r-- > 0;)
        for (size_t piece = r; piece <= r + spare; ++piece)
            feasible(r, piece) = takerOf(r, piece) < count;

    if (!feasible(0, 0))
        return false;
    for (size_t r = 0, first = 0; r < runs.size(); ++r) {
        const size_t piece = takerOf(r, first);
        if (pieces[piece].placeholder)
            values[piece] = runs[r].text;
        first = piece + 1;
    }
    return true;
}

} // namespace tessarine
