/*
 * Hosts a QML scene whose root item drives the widget: its implicit width becomes the fixed width,
 * and its open property is written to the configuration at each change. The constructor connects
 * both signals before it restores the stored state, so a restored closing takes the same path as a
 * later one.
 */
#include "common/shell/discoverypanel.h"

#include "common/config/configuration.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtQuick/QQuickItem>

namespace tessarine {

namespace {

const char* const kOpenProperty = "open";

} // namespace

DiscoveryPanel::DiscoveryPanel(QWidget* parent)
    : QQuickWidget(QMLManager::instance()->engine(), parent) {
    setAutoFillBackground(false);
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    // A transparent clear colour shows the widgets behind only with this attribute.
    setAttribute(Qt::WA_AlwaysStackOnTop);
    setClearColor(Qt::transparent);
    setSource(QUrl(QStringLiteral("qrc:/NetworkDiscovery/qml/DiscoveryPanel.qml")));
    // The scene is followed from the start: the window may close the drawer as it is first
    // resized (the narrow-window rule), and a width missed then would stay the open one.
    if (QQuickItem* root = rootObject()) {
        connect(root, &QQuickItem::implicitWidthChanged, this, &DiscoveryPanel::updateWidth);
        // The signal is declared in QML, so it can only be connected by name at run time.
        connect(root, SIGNAL(openChanged()), this, SLOT(handleOpenChanged()));
        restoreSize();
        updateWidth();
        show();
    }
}

QSize DiscoveryPanel::sizeHint() const {
    QSize hint = QQuickWidget::sizeHint();
    if (const QQuickItem* root = rootObject())
        hint.setWidth(static_cast<int>(root->implicitWidth()));
    return hint;
}

bool DiscoveryPanel::isExpanded() const {
    const QQuickItem* root = rootObject();
    return root && root->property(kOpenProperty).toBool();
}

void DiscoveryPanel::collapseDiscoveryPanel() const {
    // The change comes back through openChanged(), which saves it; a drawer already closed emits
    // nothing.
    if (QQuickItem* root = rootObject())
        root->setProperty(kOpenProperty, false);
}

void DiscoveryPanel::updateWidth() {
    const QQuickItem* root = rootObject();
    if (!root)
        return;
    setFixedWidth(static_cast<int>(root->implicitWidth()));
    updateGeometry();
    update();
}

void DiscoveryPanel::handleOpenChanged() {
    if (!rootObject())
        return;
    if (isExpanded())
        Q_EMIT discoveryPanelExpanded();
    // Reads the state again, so a closing made by a slot of the signal above is what gets stored.
    saveSize();
}

void DiscoveryPanel::saveSize() const {
    if (Session* session = Session::instance())
        session->configuration()->setValue(DISCOVERY_DRAWER_EXPANDED, isExpanded());
}

void DiscoveryPanel::restoreSize() const {
    Session* session = Session::instance();
    if (!session)
        return;
    // Only a closing is applied; a stored true leaves the scene as the QML loaded it.
    if (!session->configuration()->value(DISCOVERY_DRAWER_EXPANDED).toBool())
        collapseDiscoveryPanel();
}

} // namespace tessarine

#include "moc_discoverypanel.cpp"
