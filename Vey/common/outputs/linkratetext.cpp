/*
 * Turns a numeric link-rate code into display text: the switch names the known codes, and what it
 * leaves over becomes a computed figure or a question mark.
 */
#include "common/outputs/linkratetext.h"

namespace tessarine {

QString linkRateText(int code) {
    switch (code) {
    case 6: return QStringLiteral("1.62 Gbps (RBR)");
    case 8: return QStringLiteral("2.16 Gbps");
    case 9: return QStringLiteral("2.43 Gbps");
    case 10: return QStringLiteral("2.70 Gbps (HBR)");
    case 12: return QStringLiteral("3.24 Gbps (RBR2)");
    case 16: return QStringLiteral("4.32 Gbps");
    case 20: return QStringLiteral("5.40 Gbps (HBR2)");
    case 30: return QStringLiteral("8.10 Gbps (HBR3)");
    case 1000: return QStringLiteral("10.0 Gbps (UHBR10)");
    case 1350: return QStringLiteral("13.5 Gbps (UHBR13.5)");
    case 2000: return QStringLiteral("20.0 Gbps (UHBR20)");
    default: break;
    }
    // Only codes the switch has no case for arrive here: 1200 is divided by 100 and gives "12.00
    // Gbps".
    if (code >= 256)
        return QStringLiteral("%1 Gbps").arg(code / 100.0, 0, 'f', 2);
    return QStringLiteral("?");
}

} // namespace tessarine
