/*
 * Converts between characters and digit values in a given radix, with letters standing for 10 to
 * 35 in either case.
 */
#include "glimvane/util/digit.h"

namespace tessarine {

int digit(int ch, int radix) {
    int value = -1;
    if (ch >= '0' && ch <= '9')
        value = ch - '0';
    else if (ch >= 'a' && ch <= 'z')
        value = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'Z')
        value = ch - 'A' + 10;
    else if (ch >= 0xFF21 && ch <= 0xFF3A) // full-width A-Z
        value = ch - 0xFF21 + 10;
    else if (ch >= 0xFF41 && ch <= 0xFF5A) // full-width a-z
        value = ch - 0xFF41 + 10;
    // In radix 16, 'f' gives 15 and passes, while 'g' gives 16 and turns into -1.
    return value < radix ? value : -1;
}

char forDigit(int value, int radix) {
    if (value < 0 || value >= radix)
        return '\0';
    return value < 10 ? static_cast<char>('0' + value) : static_cast<char>('A' + value - 10);
}

} // namespace tessarine
