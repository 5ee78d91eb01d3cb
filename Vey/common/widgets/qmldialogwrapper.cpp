/*
 * Bridges widget code and a QML dialog. The private class makes the component and the context on
 * demand and holds them with the dialog. show() creates the dialog at most once, wires its signals
 * to the wrapper's own and then invokes its QML show().
 */
#include "common/widgets/qmldialogwrapper.h"

#include "common/shell/qmlmanager.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

namespace tessarine {

class QmlDialogWrapperPrivate {
public:
    QmlDialogWrapperPrivate(QmlDialogWrapper* owner, const QUrl& url) : owner_(owner), url_(url) {}

    // Loaded once; the dialog's own folder joins the import paths so that it can use the
    // types beside it.
    QQmlComponent* component() {
        if (!component_) {
            QQmlEngine* engine = QMLManager::instance()->engine();
            engine->addImportPath(url_.adjusted(QUrl::RemoveFilename).toString());
            component_ = new QQmlComponent(engine);
            component_->loadUrl(url_);
        }
        return component_;
    }

    QQmlContext* context() {
        if (!context_)
            context_ = new QQmlContext(QMLManager::instance()->engine()->rootContext());
        return context_;
    }

    QmlDialogWrapper* const owner_;
    const QUrl url_;
    QQmlComponent* component_ = nullptr;
    QObject* dialog_ = nullptr;
    QQmlContext* context_ = nullptr;
};

QmlDialogWrapper::QmlDialogWrapper(const QUrl& url, QObject* parent)
    : QObject(parent), d(new QmlDialogWrapperPrivate(this, url)) {}

QmlDialogWrapper::~QmlDialogWrapper() {
    // None of the three has a QObject parent, so they are freed here; those not made yet are null,
    // which delete accepts.
    delete d->context_;
    delete d->dialog_;
    delete d->component_;
    delete d;
}

void QmlDialogWrapper::show() {
    qDebug() << "Showing QML dialog" << d->url_;
    if (!d->dialog_) {
        QQmlComponent* component = d->component();
        // The component stays cached after a failure, so a later show() reports the error again
        // without loading the file anew.
        if (!component->isReady()) {
            qWarning() << "Failed to load dialog!" << component->errorString();
            return;
        }
        QObject* dialog = component->create(d->context());
        if (!dialog) {
            qWarning() << "Failed to create dialog!" << component->errorString();
            return;
        }
        d->dialog_ = dialog;
        // The dialog's type is known only at run time, hence the connections by name: a signal
        // missing from the QML object shows up as a warning then, not as a build error. closed()
        // simply drops the close event argument.
        connect(dialog, SIGNAL(accepted()), this, SIGNAL(accepted()));
        connect(dialog, SIGNAL(rejected()), this, SIGNAL(rejected()));
        connect(dialog, SIGNAL(closing(QQuickCloseEvent*)), this, SIGNAL(closed()));
        // Comes after the connections and before the dialog is shown, so receivers can still
        // prepare activeDialog().
        Q_EMIT dialogCreated();
    }
    QMetaObject::invokeMethod(d->dialog_, "show");
    Q_EMIT opened();
}

QObject* QmlDialogWrapper::activeDialog() const { return d->dialog_; }

QQmlContext* QmlDialogWrapper::context() { return d->context(); }

} // namespace tessarine

#include "moc_qmldialogwrapper.cpp"
