/*
 * Hosts a QML document in a quick widget and turns sizes published by its root item into the
 * panel's own. The constructor does the whole setup in one pass: it takes the shared engine,
 * publishes the main window to QML, loads the document and then sets the minimum sizes from it.
 * The size getters read the root item again at each call, while the minimums are set once, at
 * construction.
 */
#include "common/timecode/timecodeview.h"

#include "common/logging/loggui.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QMetaEnum>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace tessarine {

namespace {

const QUrl kTimecodeViewSource(QStringLiteral("qrc:/TimecodeView/qml/TimecodeView.qml"));
constexpr int kTimecodeViewMargin = 6;

QMainWindow* timecodeViewMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    return nullptr;
}

} // namespace

TimecodeView::TimecodeView(QWidget* parent) : ZvFrame(parent) {
    QQmlEngine* engine = QMLManager::instance()->engine();
    quickWidget_ = new QQuickWidget(engine, this);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // With a slot connected, Qt Quick reports a scene graph failure here instead of ending the
    // application itself.
    connect(quickWidget_, &QQuickWidget::sceneGraphError, this, &TimecodeView::onSceneGraphError);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kTimecodeViewMargin, kTimecodeViewMargin, kTimecodeViewMargin,
                               kTimecodeViewMargin);
    layout->setSpacing(0);
    layout->addWidget(quickWidget_, 1);

    QMainWindow* mainWindow = timecodeViewMainWindow();
    if (!mainWindow)
        qCWarning(LogGui) << "Unable to read main window";
    // Set before the source is loaded, so that bindings find the name on their first evaluation.
    // It goes into the engine's root context, which every document on that engine shares. Without
    // a main window the name holds null.
    engine->rootContext()->setContextProperty(QStringLiteral("mainWindow"), mainWindow);

    qCDebug(LogGui) << "Creating view for QML file:" << kTimecodeViewSource;
    quickWidget_->setResizeMode(QQuickWidget::SizeRootObjectToView);
    quickWidget_->setClearColor(Qt::transparent);
    quickWidget_->setObjectName(QStringLiteral("timecodeView"));
    quickWidget_->setSource(kTimecodeViewSource);
    quickWidget_->show();

    // The root item exists only once the source is loaded, so these sizes are read last.
    setMinimumHeight(minimizedHeight());
    setMinimumWidth(minimizedWidth());
}

// Rounds up so that a fractional size cuts nothing off: 80.2 gives 81. No root item, or no
// property of that name, gives 0.
int TimecodeView::rootSize(const char* name) const {
    QQuickItem* root = quickWidget_ ? quickWidget_->rootObject() : nullptr;
    return root ? static_cast<int>(std::ceil(root->property(name).toReal())) : 0;
}

int TimecodeView::minimizedHeight() const {
    return rootSize("minimizedHeight") + layout()->contentsMargins().top();
}

int TimecodeView::minimizedWidth() const { return rootSize("minimizedWidth"); }

int TimecodeView::preferredHeight() const {
    return rootSize("minimizedHeight2") + layout()->contentsMargins().top();
}

void TimecodeView::onSceneGraphError(QQuickWindow::SceneGraphError error, QString message) const {
    qCDebug(LogGui) << "QML error:"
                    << QMetaEnum::fromType<QQuickWindow::SceneGraphError>().valueToKey(error) << "-"
                    << message;
}

} // namespace tessarine
