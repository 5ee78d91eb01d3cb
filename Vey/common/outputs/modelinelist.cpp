#include "common/outputs/modelinelist.h"

#include "common/outputs/modelineitemdelegate.h"
#include "common/widgets/zvdropdownmenu.h"

#include "glimvane/edid/edid.h"

#include <QtCore/QByteArray>
#include <QtCore/QCache>

namespace tessarine {

namespace {

QList<ModelineEntry> modelineEntriesOf(const std::vector<DisplayModeline>& modelines) {
    QList<ModelineEntry> entries;
    for (const DisplayModeline& modeline : modelines) {
        if (modeline.flags & ModeInterlace)
            continue;
        entries.append({QString::fromStdString(modeline.key),
                        QString::fromStdString(modeline.label),
                        (modeline.flags & ModePreferred) != 0});
    }
    return entries;
}

void addModelineEntries(ZvDropdownMenu* box, const QString& heading,
                        const QList<ModelineEntry>& entries, const ModelineListing& listing,
                        QString& preferredLabel) {
    if (entries.isEmpty())
        return;
    box->addHeading(heading);
    for (const ModelineEntry& entry : entries) {
        const bool supported = listing.imported || listing.supportedModes.contains(entry.id);
        if (!supported && !entry.preferred && entry.id.contains(QLatin1Char('#')))
            continue;
        box->addItem(entry.label, entry.id);
        const int row = box->count() - 1;
        box->setItemData(row,
                         entry.preferred ? QStringList{QStringLiteral("Preferred")} : QStringList(),
                         ModelineItemDelegate::kTagsRole);
        box->setItemData(row, !supported, ModelineItemDelegate::kDimmedRole);
        if (entry.id == listing.preferredModelineId)
            preferredLabel = entry.label;
    }
}

} // namespace

ModelineEntries parseModelines(const QString& normalizedEdid) {
    // Every refresh of an output's view asks again for the same EDID: its entries are kept, so
    // that the decoder's complaints about it (a display's EDID seldom conforms) are logged once
    // rather than on every refresh. Only the last few EDIDs are kept: a machine has few
    // displays. Used on the GUI thread only.
    static QCache<QString, ModelineEntries> parsed(16);
    if (const ModelineEntries* known = parsed.object(normalizedEdid))
        return *known;
    EDID edid;
    const QByteArray utf8 = normalizedEdid.toUtf8();
    edid.parse(std::string_view(utf8.constData(), size_t(utf8.size())));
    const EdidModelines modelines = edid.getModelines();
    ModelineEntries entries{modelineEntriesOf(modelines.first),
                            modelineEntriesOf(modelines.second)};
    parsed.insert(normalizedEdid, new ModelineEntries(entries));
    return entries;
}

QString fillFormatBox(ZvDropdownMenu* box, const ModelineEntries& entries,
                      const ModelineListing& listing) {
    box->clear();
    QString preferredLabel;
    addModelineEntries(box, QStringLiteral("EDID formats"), entries.edidFormats, listing,
                       preferredLabel);
    addModelineEntries(box, QStringLiteral("Standard formats"), entries.standardFormats, listing,
                       preferredLabel);
    return preferredLabel;
}

} // namespace tessarine
