#pragma once
// The modes of a display as the SDK's decoder reads its EDID, to pick a known mode among the
// output's supported ones.
#include "glimvane/core/display_output.h"
#include "glimvane/edid/edid.h"

#include <QtCore/QStringList>

namespace tessarine::test {

// The key of the progressive mode of that size and timing that the EDID lists and the output
// supports; empty when there is none.
inline QString modeKey(const QString& edidHex, const QStringList& supported, uint32_t width,
                       uint32_t height, uint32_t hTotal, uint32_t vTotal, uint64_t clockHz) {
    EDID edid;
    edid.parse(std::string_view(edidHex.toStdString()));
    const EdidModelines modes = edid.getModelines();
    for (const auto* list : {&modes.first, &modes.second})
        for (const DisplayModeline& mode : *list)
            if (mode.hdisplay == width && mode.vdisplay == height && mode.htotal == hTotal &&
                mode.vtotal == vTotal && mode.clock == clockHz && !(mode.flags & 0x10) &&
                supported.contains(QString::fromStdString(mode.key)))
                return QString::fromStdString(mode.key);
    return {};
}

} // namespace tessarine::test
