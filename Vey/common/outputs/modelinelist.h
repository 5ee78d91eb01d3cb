#pragma once
// The display modes of an EDID as the modeline dialog lists them: the EDID's own timings and
// the standard ones, interlaced modes left out, each entry with its identifier, label and
// whether the EDID prefers it.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tessarine {

class ZvDropdownMenu;

struct VEY_EXPORT ModelineEntry {
    QString id;
    QString label;
    bool preferred = false;
};

struct VEY_EXPORT ModelineEntries {
    QList<ModelineEntry> edidFormats;
    QList<ModelineEntry> standardFormats;
};

// Both lists empty when the decoder cannot parse the text.
VEY_EXPORT ModelineEntries parseModelines(const QString& normalizedEdid);

// What the format box shows besides the entries themselves.
struct VEY_EXPORT ModelineListing {
    // Whether an imported EDID is shown: then every entry is offered as supported.
    bool imported = false;
    // Identifiers of the modes the output supports.
    QStringList supportedModes;
    QString preferredModelineId;
};

// Clears the box and fills it with a heading per non-empty list and its entries: the label as
// text, the identifier as user data, a "Preferred" tag for preferred entries, and dimmed when
// the output does not list the mode; unsupported duplicates ("#" in the identifier) are left
// out unless preferred. Returns the label of the entry with the preferred identifier (the last
// one), empty when none.
VEY_EXPORT QString fillFormatBox(ZvDropdownMenu* box, const ModelineEntries& entries,
                                 const ModelineListing& listing);

} // namespace tessarine
