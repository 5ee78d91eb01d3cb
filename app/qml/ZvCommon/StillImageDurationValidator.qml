import QtQuick

// Durations of still images: from half a second to one hundred hours less a second, in tenths.
DoubleValidator {
    decimals: 1
    bottom: 0.5
    top: 359999
    notation: DoubleValidator.StandardNotation
}
