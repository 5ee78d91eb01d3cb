/*
 * Builds the widget dialogs QML asks for, keeps a list of those still open, and passes
 * notifications on to the notification manager. Each dialog is parented to the main window,
 * tracked before it is set up or shown, and handed to the private object's open(), which ties its
 * finish to its removal and deletion. Editing a cue goes through callbacks held once for the whole
 * program, so until they are installed that request yields null.
 */
#include "common/shell/uimessagefactory.h"
#include "common/shell/uimessagefactory_p.h"

#include "common/notifications/notificationmanagerimpl.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/errordialog.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvdialog.h"

#include <QtCore/QList>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

namespace tessarine {

namespace {

// The static is built at first use, so the callbacks can be installed before any factory exists,
// and every factory sees the same set.
UIMessageFactory::CueEditing& installedCueEditing() {
    static UIMessageFactory::CueEditing editing;
    return editing;
}

// The program's main window, the parent of the dialogs; null while there is none.
QWidget* uiMessagesMainWindow() {
    // With several main windows, the first one listed becomes the parent.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows)
        if (qobject_cast<QMainWindow*>(window))
            return window;
    return nullptr;
}

} // namespace

ZvDialog* UIMessageFactoryPrivate::open(ZvDialog* dialog) {
    connect(dialog, &QDialog::finished, this, &UIMessageFactoryPrivate::onDialogClosed);
    // The dialog is the timer's context: if it is deleted before the event loop comes round, the
    // call is dropped and never touches a dead pointer.
    QTimer::singleShot(0, dialog, [dialog] { dialog->show(); });
    return dialog;
}

void UIMessageFactoryPrivate::track(ZvDialog* dialog) {
    openDialogs_.append(dialog);
    // destroyed comes from the QObject destructor, when the ZvDialog part is already gone, so the
    // handler compares addresses and calls nothing on the object.
    connect(dialog, &QObject::destroyed, this, [this](QObject* gone) {
        openDialogs_.removeIf([gone](const ZvDialog* open) { return static_cast<const QObject*>(open) == gone; });
    });
}

void UIMessageFactoryPrivate::onDialogClosed(int) {
    auto* dialog = qobject_cast<ZvDialog*>(sender());
    if (!dialog)
        return;
    // The dialog leaves the list at once, but its deletion waits for the event loop because it is
    // still emitting finished. The later destroyed handler then finds nothing to remove.
    openDialogs_.removeOne(dialog);
    dialog->deleteLater();
}

UIMessageFactory::UIMessageFactory(QObject* parent)
    : QObject(parent), d(new UIMessageFactoryPrivate(this)) {}

// The private object has no QObject parent, so it is deleted here; its connections to dialogs
// still open end with it.
UIMessageFactory::~UIMessageFactory() { delete d; }

ZvDialog* UIMessageFactory::openTextInputDialog(const QString& title, const QString& description,
                                                const QString& confirmText) {
    auto* dialog = new TextInputDialog(uiMessagesMainWindow());
    d->track(dialog);
    dialog->setTitle(title);
    dialog->addInput(description, QString(), QString());
    if (!confirmText.isEmpty())
        dialog->setConfirmButtonText(UIMessageFactoryPrivate::tr("CREATE"));
    // Confirming only closes the dialog here; acting on the answer is up to whoever else connected
    // to it.
    connect(dialog, &TextInputDialog::confirmed, d, [dialog] { dialog->close(); });
    return d->open(dialog);
}

ZvDialog* UIMessageFactory::openConfirmationDialog(const QString& title, const QString& description,
                                                   const QString& confirmText) {
    auto* dialog = new ConfirmationDialog(uiMessagesMainWindow());
    d->track(dialog);
    dialog->setTitle(title);
    dialog->setText(description);
    if (!confirmText.isEmpty())
        dialog->setConfirmButtonText(UIMessageFactoryPrivate::tr("CREATE"));
    connect(dialog, &ConfirmationDialog::confirmed, d, [dialog] { dialog->close(); });
    return d->open(dialog);
}

ZvDialog* UIMessageFactory::openErrorDialog(const QString& title, const QString& description) {
    auto* dialog = new ErrorDialog(uiMessagesMainWindow());
    d->track(dialog);
    dialog->setTitle(title);
    dialog->setErrorText(description);
    return d->open(dialog);
}

ZvDialog* UIMessageFactory::openEditCueActionDialog(qsizetype cueGroupIndex, qsizetype cueIndex) {
    qDebug() << "Editing cue" << cueIndex << "in group" << cueGroupIndex << "...";
    const CueEditing& editing = installedCueEditing();
    // All three callbacks are needed: calling an empty std::function throws.
    if (!editing.findCueGroup || !editing.findCue || !editing.createDialog) {
        qWarning() << "Cannot edit cue" << cueIndex << "in group" << cueGroupIndex
                   << ": no timecode cue groups";
        return nullptr;
    }
    // QML passes the indices of the cues it shows, but a group or cue may have gone since.
    QObject* group = editing.findCueGroup(cueGroupIndex);
    if (!group) {
        qWarning() << "Cannot edit cue" << cueIndex << ": no cue group" << cueGroupIndex;
        return nullptr;
    }
    QObject* cue = editing.findCue(group, cueIndex);
    if (!cue) {
        qWarning() << "Cannot edit cue: no cue" << cueIndex << "in group" << cueGroupIndex;
        return nullptr;
    }
    ZvDialog* dialog = editing.createDialog(cue, uiMessagesMainWindow());
    // A maker that returns null ends the request before anything is tracked, and without a warning
    // from here.
    if (!dialog)
        return nullptr;
    d->track(dialog);
    return d->open(dialog);
}

void UIMessageFactory::createErrorNotification(const QString& title,
                                               const QString& description) const {
    // Callers pass error texts, file paths and names from the server: shown as plain text.
    NotificationManagerImpl::instance()->createPlainTextNotification(
        Notification::MessageType::ErrorMessage, title, description);
}

void UIMessageFactory::createInfoNotification(const QString& title,
                                              const QString& description) const {
    NotificationManagerImpl::instance()->createPlainTextNotification(
        Notification::MessageType::InfoMessage, title, description);
}

void UIMessageFactory::setCueEditing(CueEditing editing) {
    // Replaces the whole set; installing a default-constructed one turns cue editing off again.
    installedCueEditing() = std::move(editing);
}

// The caller gets its own list, which later openings and closings don't change, so its pointers
// may outlive their dialogs once the event loop runs.
QList<ZvDialog*> UIMessageFactory::openDialogs() const { return d->openDialogs_; }

} // namespace tessarine

#include "moc_uimessagefactory.cpp"
#include "moc_uimessagefactory_p.cpp"
