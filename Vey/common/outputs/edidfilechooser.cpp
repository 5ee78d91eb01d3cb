/*
 * Asks for import and export paths with Qt's file dialogs and returns only the chosen path,
 * without opening the file. Both methods are virtual, so a subclass can answer without a dialog.
 */
#include "common/outputs/edidfilechooser.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QFileDialog>

namespace tessarine {

EdidFileChooser::~EdidFileChooser() = default;

QString EdidFileChooser::importFileName(QWidget* parent) {
    // The patterns list both cases because file name matching is case-sensitive on some platforms.
    return QFileDialog::getOpenFileName(
        parent, QCoreApplication::translate("tessarine::ModelineDialog", "Import EDID file"),
        QString(), QStringLiteral("EDID Files (*.txt *.TXT *.bin *.BIN *.edid *.EDID)"));
}

QString EdidFileChooser::exportFileName(const QString& suggestedName, QString& defaultSuffix) {
    // A dialog object is used instead of the static helper, because the default suffix must change
    // while the dialog is open.
    QFileDialog dialog(nullptr, QString(), QString(), QString());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(
        {QStringLiteral("Binary EDID files (*.bin)"), QStringLiteral("Text EDID files (*.txt)")});
    // Matches the first name filter, so the suffix is right even if the filter is never changed.
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    if (!suggestedName.isEmpty())
        dialog.selectFile(suggestedName);
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&dialog](const QString& filter) {
                         if (filter.contains(QLatin1String("*.bin")))
                             dialog.setDefaultSuffix(QStringLiteral("bin"));
                         else if (filter.contains(QLatin1String("*.txt")))
                             dialog.setDefaultSuffix(QStringLiteral("txt"));
                     });
    const bool accepted = dialog.exec() == QDialog::Accepted;
    // Set before the result is tested, so the caller receives a suffix even after a cancel.
    defaultSuffix = dialog.defaultSuffix();
    if (!accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace tessarine
