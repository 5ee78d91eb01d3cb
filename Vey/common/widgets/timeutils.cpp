/*
 * Converts nanosecond times to frame numbers and clock text, and clock text back to nanoseconds,
 * in integer arithmetic so that long times lose no precision. Frame counting first turns the
 * floating-point rate into a fraction through exactRate, then multiplies and divides in 128 bits.
 * Formatting drops everything below a millisecond, so parsing a formatted text returns the time
 * cut to whole milliseconds.
 */
#include "common/widgets/timeutils.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace tessarine::TimeUtils {

namespace {

constexpr int64_t kSecond = 1000000000;
constexpr int64_t kMillisecond = 1000000;

// A frame rate as a fraction of whole numbers, so that frame numbers come out exact.
struct Rate {
    int64_t frames;
    int64_t seconds;
};

bool exactRate(double fps, Rate& rate) {
    if (!std::isfinite(fps) || fps <= 0 || fps > 1e9)
        return false;
    const double whole = std::round(fps);
    // Without the lower bound of 1, a tiny rate such as 1e-7 would match 0 and count no frames.
    if (whole >= 1 && std::fabs(fps - whole) < 1e-6) {
        rate = {static_cast<int64_t>(whole), 1};
        return true;
    }
    const double ntsc = std::round(fps * 1.001);
    if (ntsc >= 1 && std::fabs(fps - ntsc * 1000.0 / 1001.0) < 1e-3) {
        rate = {static_cast<int64_t>(ntsc) * 1000, 1001};
        return true;
    }
    rate = {static_cast<int64_t>(std::llround(fps * 1e6)), 1000000};
    // A rate below half a millionth rounds to 0 frames and is refused.
    return rate.frames > 0;
}

// One number as the C format "%d" reads it: blanks skipped, an optional sign, at least one
// digit. Numbers beyond an int fail rather than wrap.
bool scanInt(const char*& p, int64_t& value) {
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    int64_t magnitude = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
        magnitude = magnitude * 10 + (*p++ - '0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the
        // number is. The extra 1 lets -2147483648 through; the same magnitude without a minus
        // fails at the final range check.
        if (magnitude > int64_t{std::numeric_limits<int>::max()} + 1)
            return false;
    }
    value = negative ? -magnitude : magnitude;
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
}

} // namespace

// One second at 29.97 is 30000/1001 = 29.97 frames, which gives frame 29.
long long frameNumFromClockTime(long long clockTime, double fps) {
    Rate rate{};
    if (!exactRate(fps, rate))
        return 0;
    // 128 bits: nanoseconds times frames overflow 64 bits past a few hours.
    const __int128 frames = static_cast<__int128>(clockTime) * rate.frames /
                            (static_cast<__int128>(rate.seconds) * kSecond);
    return static_cast<long long>(frames);
}

QString formatClockTime(long long clockTime) {
    // Negated as unsigned because the lowest 64-bit value has no positive signed counterpart.
    const uint64_t value =
        clockTime < 0 ? 0 - static_cast<uint64_t>(clockTime) : static_cast<uint64_t>(clockTime);
    // Each field is truncated, not rounded: 3723004999999 ns prints as 01:02:03.004. A negative
    // time shorter than a millisecond still prints its sign, as -00:00:00.000.
    const uint64_t hours = value / (3600 * uint64_t{kSecond});
    const uint64_t minutes = value / (60 * uint64_t{kSecond}) % 60;
    const uint64_t seconds = value / uint64_t{kSecond} % 60;
    const uint64_t milliseconds = value % uint64_t{kSecond} / uint64_t{kMillisecond};
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(clockTime < 0 ? QStringLiteral("-") : QString())
        .arg(hours, 2, 10, QLatin1Char('0'))
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(milliseconds, 3, 10, QLatin1Char('0'));
}

QString formatClockTimeShort(long long clockTime) {
    static const QRegularExpression separator(QStringLiteral("[\\.:;]"));
    const QString text = formatClockTime(clockTime);
    // The last separator is the dot before the milliseconds, so the cut also works with a sign or
    // more than two hour digits.
    const qsizetype last = text.lastIndexOf(separator);
    return last < 0 ? text : text.left(last);
}

long long parseClockTime(const QString& text, bool* ok) {
    const auto fail = [ok] {
        if (ok)
            *ok = false;
        return 0LL;
    };
    const QByteArray bytes = text.toUtf8();
    const char* p = bytes.constData();
    int64_t hours = 0;
    int64_t minutes = 0;
    int64_t seconds = 0;
    int64_t milliseconds = 0;
    // The chain stops at the first mismatch, so the terminating zero of a short text ends it
    // before anything beyond is read. "1:02:03.4" passes and means 4 ms, not 400.
    if (!scanInt(p, hours) || *p++ != ':' || !scanInt(p, minutes) || *p++ != ':' ||
        !scanInt(p, seconds) || *p++ != '.' || !scanInt(p, milliseconds))
        return fail();
    if (minutes < 0 || seconds < 0 || milliseconds < 0)
        return fail();
    // The sign is taken from the text because hours of "-00" scan as plain 0: "-00:00:01.500"
    // would otherwise come out positive. The total is built from positive hours and negated at the
    // end.
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative)
        hours = hours < 0 ? -hours : hours;
    // 128 bits, then checked: a 32-bit total overflowed past 596 hours.
    const __int128 total =
        ((static_cast<__int128>(hours) * 3600 + minutes * 60 + seconds) * 1000 + milliseconds) *
        kMillisecond;
    if (total > std::numeric_limits<int64_t>::max() || total < -std::numeric_limits<int64_t>::max())
        return fail();
    if (ok)
        *ok = true;
    return negative ? -static_cast<long long>(total) : static_cast<long long>(total);
}

// A failure and a real zero time both return 0; callers that must tell them apart need the
// overload with ok.
long long parseClockTime(const QString& text) {
    bool ok = false;
    const long long time = parseClockTime(text, &ok);
    if (!ok)
        qDebug() << "Failed to parse " << text;
    return time;
}

} // namespace tessarine::TimeUtils
