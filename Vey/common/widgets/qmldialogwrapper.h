#pragma once
// Opens a dialog written in QML (a ZvDialog window) from widget code: the QML object is made
// in the shared QML engine on the first show() and kept, so it keeps its state between
// openings; its outcome comes back as signals.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

class QQmlContext;

namespace tessarine {

class QmlDialogWrapperPrivate;

class VEY_EXPORT QmlDialogWrapper : public QObject {
    Q_OBJECT
public:
    QmlDialogWrapper(const QUrl& url, QObject* parent = nullptr);
    ~QmlDialogWrapper() override;

    // Creates the dialog on first use and shows it; a file that does not load shows nothing
    // and says why in the log.
    Q_INVOKABLE virtual void show();
    // Null before the first successful creation. Invokable: the test agent, which does not
    // link the widgets, finds a wrapper's window through it.
    Q_INVOKABLE virtual QObject* activeDialog() const;
    // Where the dialog will be made: context properties set here before the first show()
    // are visible to its QML code.
    QQmlContext* context();

Q_SIGNALS:
    void accepted();
    void rejected();
    void opened();
    void closed();
    void dialogCreated();

private:
    QmlDialogWrapperPrivate* const d;
};

} // namespace tessarine
