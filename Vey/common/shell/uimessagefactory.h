#pragma once
// Lets QML open the application's widget dialogs and post notifications: the root-context
// object "uimessages". Each dialog method returns the dialog at once and shows it from the
// event loop, so that the QML caller can connect to it first; a finished dialog deletes
// itself later.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

Q_MOC_INCLUDE("common/widgets/zvdialog.h")

class QWidget;

namespace tessarine {

class UIMessageFactoryPrivate;
class ZvDialog;

class VEY_EXPORT UIMessageFactory : public QObject {
    Q_OBJECT
public:
    // How a timecode cue is found and its action dialog made; installed by the timecode cue
    // groups and their view. The lookups may answer null; the dialog maker gets a cue that
    // exists and connects the dialog's confirmation to the write-back itself.
    struct CueEditing {
        std::function<QObject*(qsizetype cueGroupIndex)> findCueGroup;
        std::function<QObject*(QObject* cueGroup, qsizetype cueIndex)> findCue;
        std::function<ZvDialog*(QObject* cue, QWidget* parent)> createDialog;
    };

    explicit UIMessageFactory(QObject* parent = nullptr);
    ~UIMessageFactory() override;

    Q_INVOKABLE tessarine::ZvDialog* openTextInputDialog(const QString& title,
                                                         const QString& description,
                                                         const QString& confirmText = QString());
    Q_INVOKABLE tessarine::ZvDialog* openConfirmationDialog(const QString& title,
                                                            const QString& description,
                                                            const QString& confirmText = QString());
    Q_INVOKABLE tessarine::ZvDialog* openErrorDialog(const QString& title,
                                                     const QString& description);
    // Null, with a warning, when no cue of that index exists in that group.
    Q_INVOKABLE tessarine::ZvDialog* openEditCueActionDialog(qsizetype cueGroupIndex,
                                                             qsizetype cueIndex);
    Q_INVOKABLE void createErrorNotification(const QString& title,
                                             const QString& description) const;
    Q_INVOKABLE void createInfoNotification(const QString& title, const QString& description) const;

    static void setCueEditing(CueEditing editing);

    // The dialogs opened and not yet finished, in opening order.
    QList<ZvDialog*> openDialogs() const;

private:
    UIMessageFactoryPrivate* const d;
};

} // namespace tessarine
