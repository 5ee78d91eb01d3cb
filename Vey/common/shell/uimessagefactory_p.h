#pragma once
// The factory's dialog book-keeping; the connection context of every dialog it opened.
#include <QtCore/QList>
#include <QtCore/QObject>

namespace tessarine {

class UIMessageFactory;
class ZvDialog;

class UIMessageFactoryPrivate : public QObject {
    Q_OBJECT
public:
    explicit UIMessageFactoryPrivate(UIMessageFactory* owner) : owner_(owner) {}

    // Shows the dialog from the event loop, once the caller has connected to it, and forgets
    // it when it finishes.
    ZvDialog* open(ZvDialog* dialog);
    // A dialog that goes without finishing (its parent window took it along) leaves the list
    // too, so the list never holds a deleted dialog.
    void track(ZvDialog* dialog);

    UIMessageFactory* const owner_;
    QList<ZvDialog*> openDialogs_;

private Q_SLOTS:
    void onDialogClosed(int result);
};

} // namespace tessarine
