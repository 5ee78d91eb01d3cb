#include "common/outputs/modelinelist.h"

#include "common/outputs/modelineitemdelegate.h"
#include "common/widgets/zvdropdownmenu.h"

#include "glimvane/edid/edid.h"

#include <QtCore/QByteArray>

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
    EDID edid;
    const QByteArray utf8 = normalizedEdid.toUtf8();
    edid.parse(std::string_view(utf8.constData(), size_t(utf8.size())));
    const EdidModelines modelines = edid.getModelines();
    return {modelineEntriesOf(modelines.first), modelineEntriesOf(modelines.second)};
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
