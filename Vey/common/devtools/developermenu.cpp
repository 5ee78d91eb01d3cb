/*
 * Lays out the developer tools and applies a chosen style sheet to the running application. The
 * file dialog hands its path to setStyleSheetPath, which stores and displays it, and
 * loadStyleSheet then reads that file afresh on every call, so edits to it show on a reload.
 */
#include "common/devtools/developermenu.h"

#include "common/devtools/inspectorwidget.h"
#include "common/session/session.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QUndoView>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {
// Set on the widgets themselves, these colours win over conflicting rules in the application sheet
// being tried out.
constexpr auto kButtonStyle = "background-color: #08141B; color: #F0F;";
}

DeveloperMenu::DeveloperMenu(QMainWindow* window, QWidget* parent)
    : QWidget(parent), mainWindow_(window) {
    setObjectName(QStringLiteral("developerMenu"));
    setStyleSheet(QStringLiteral("background-color: #1B272F;"));
    auto* layout = new QVBoxLayout(this);

    auto* chooseRow = new QHBoxLayout;
    auto* chooseButton = new QPushButton(tr("Choose stylesheet"), this);
    chooseButton->setObjectName(QStringLiteral("chooseStyleSheetButton"));
    chooseButton->setStyleSheet(QLatin1String(kButtonStyle));
    connect(chooseButton, &QPushButton::clicked, this, &DeveloperMenu::loadStyleSheetFrom);
    chooseRow->addWidget(chooseButton);
    chooseRow->addWidget(new QLabel(tr("Press F5 to reload the selected stylesheet"), this));
    layout->addLayout(chooseRow);

    auto* locationRow = new QHBoxLayout;
    locationRow->addWidget(new QLabel(tr("Current stylesheet fom: "), this));
    auto* location = new QLabel(this);
    // setStyleSheetPath finds the label by this name, so the two strings must stay the same.
    location->setObjectName(QStringLiteral("styleSheetLocationLabel"));
    locationRow->addWidget(location);
    layout->addLayout(locationRow);

    layout->addSpacing(15);

    auto* inspectorButton = new QPushButton(tr("Inspector"), this);
    inspectorButton->setObjectName(QStringLiteral("inspectorButton"));
    inspectorButton->setStyleSheet(QLatin1String(kButtonStyle));
    // An inspector of the menu has no notification manager and no event filter: it shows,
    // it does not copy.
    connect(inspectorButton, &QPushButton::clicked, this,
            [this] { new InspectorWidget(this, nullptr, nullptr); });
    layout->addWidget(inspectorButton);

    undoView_ = new QUndoView(this);
    undoView_->setObjectName(QStringLiteral("undoView"));
    // The session is looked up once, while the menu is built; without one the undo view stays
    // empty.
    if (Session* session = Session::instance())
        undoView_->setStack(session->getQUndoStack());
    layout->addWidget(undoView_);
}

// A cancelled file dialog returns an empty path, at which loadStyleSheet stops, so the sheet
// already applied stays in force.
void DeveloperMenu::loadStyleSheetFrom(bool) {
    setStyleSheetPath(QFileDialog::getOpenFileName(this, tr("Open"), QStringLiteral("."),
                                                   tr("Stylesheet (*.qss)")));
    loadStyleSheet();
}

void DeveloperMenu::setStyleSheetPath(const QString& path) {
    styleSheetPath_ = path;
    if (auto* label = findChild<QLabel*>(QStringLiteral("styleSheetLocationLabel")))
        label->setText(path);
}

void DeveloperMenu::loadStyleSheet() {
    if (styleSheetPath_.isEmpty())
        return;
    QFile file(styleSheetPath_);
    if (!file.exists())
        return;
    // An unreadable file gives an empty sheet, as the text read from it is.
    QString text;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        text = QTextStream(&file).readAll();
    // Replaces the whole application sheet and does not add to it; an empty text therefore removes
    // the earlier one.
    qApp->setStyleSheet(text);
}

// Escape hides the menu and does not destroy it, so the chosen path is still there for the next
// reload.
void DeveloperMenu::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        hide();
}

} // namespace tessarine
