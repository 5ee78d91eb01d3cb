/*
 * Builds a frameless dialog as a card of title, content and button rows, and places it over the
 * main window. QWidget::show leads to showEvent, which settles the layouts, sets keepCentred_ and
 * centres; from then on resizeEvent centres again until a drag of the title clears the flag. The
 * text size goes out as a signal, while the buttons get a common width only when setEvenButtons is
 * called.
 */
#include "common/widgets/zvdialog.h"

#include "common/config/configuration.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/textsize.h"
#include "common/widgets/windowtranslucency.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

// The first numbers, 18, 24, 36 and 48, are also the amounts setEvenButtons adds to the caption
// widths.
const QMap<FontSize, QSize> kZvDialogButtonDimensions{
    {Small, {18, 32}}, {Medium, {24, 32}}, {Large, {36, 72}}, {Huge, {48, 96}}};

} // namespace

ZvDialog::ZvDialog(QWidget* parent)
    : QDialog(parent), titleRow_(new QHBoxLayout), contentRow_(new QVBoxLayout),
      buttonRow_(new QHBoxLayout), cancelButton_(new PushButton(QString(), tr("CANCEL"), nullptr)),
      acceptButton_(new PushButton(QString(), tr("OK"), nullptr)), closeButton_(new CloseButton),
      titleLabel_(new ZvLabel(QString())) {
    build();
}

ZvDialog::ZvDialog(bool allowResizing, QWidget* parent) : ZvDialog(parent) {
    // The rows and the layout exist by now, as build has run. Passing true changes nothing, since
    // that is the initial state.
    setAllowResizing(allowResizing);
}

void ZvDialog::build() {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    // Without a compositor the shadow's transparent margin would show black: the card then
    // fills the window.
    const bool shadowed = translucentWindowsShow();
    setAttribute(Qt::WA_TranslucentBackground, shadowed);
    acceptButton_->setObjectName(QStringLiteral("acceptButton"));
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));

    auto* topFrame = new QFrame(this);
    topFrame->setObjectName(QStringLiteral("topFrame"));
    auto* dialogLayout = new QHBoxLayout;
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    if (shadowed) {
        auto* shadow = new QGraphicsDropShadowEffect(topFrame);
        shadow->setBlurRadius(25);
        shadow->setColor(QColor::fromRgba(0x4D000000));
        // The shadow reaches 25 beyond the card at the sides and 25 + 20 = 45 below it, which the
        // margins of 32 and 48 hold.
        shadow->setOffset(0, 20);
        topFrame->setGraphicsEffect(shadow);
        // The transparent margin is the room the shadow is drawn in.
        dialogLayout->setContentsMargins(32, 32, 32, 48);
    }
    dialogLayout->addWidget(topFrame);

    titleRow_->setContentsMargins(8, 0, 0, 0);
    titleRow_->addWidget(titleLabel_);
    titleRow_->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Preferred));
    titleRow_->addWidget(closeButton_);

    contentRow_->setContentsMargins(12, 6, 4, 4);

    setPropertyAndRepolish(cancelButton_, "class", QStringLiteral("cancel"));
    cancelButton_->setDimensions(kZvDialogButtonDimensions);
    acceptButton_->setDimensions(kZvDialogButtonDimensions);
    setPropertyAndRepolish(acceptButton_, "class", QStringLiteral("green"));

    buttonRow_->setContentsMargins(0, 0, 0, 0);
    buttonRow_->setSpacing(8);
    buttonRow_->addSpacerItem(
        new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Preferred));
    buttonRow_->addWidget(cancelButton_);
    buttonRow_->addWidget(acceptButton_);

    auto* card = new QVBoxLayout;
    card->setContentsMargins(12, 12, 12, 12);
    card->addLayout(titleRow_);
    card->addLayout(contentRow_);
    card->addLayout(buttonRow_);
    // The rows' widgets were made without a parent; this makes them children of topFrame, which
    // then owns them.
    topFrame->setLayout(card);
    setLayout(dialogLayout);

    // close sends a close event, which QDialog answers by rejecting a visible dialog.
    connect(closeButton_, &QPushButton::clicked, this, &QDialog::close);
    if (Configuration* configuration = sessionConfiguration()) {
        connect(configuration, &Configuration::optionChanged, this,
                [this](ConfigurationOption option, const QVariant& value) {
                    if (option == TEXT_SIZE)
                        emit fontSizeChanged(fontSizeFromVariant(value));
                });
    }
    // Subclasses connect fontSizeChanged in their constructors: this first call reaches them.
    QTimer::singleShot(0, this, [this] { emit fontSizeChanged(configuredFontSize()); });
}

void ZvDialog::setTitle(const QString& title) {
    titleLabel_->setText(title);
    // What task bars, window lists and the window manager show for it.
    setWindowTitle(title);
}

bool ZvDialog::allowResizing() const { return allowResizing_; }

void ZvDialog::setAllowResizing(bool allowResizing) {
    if (allowResizing == allowResizing_)
        return;
    allowResizing_ = allowResizing;
    if (allowResizing) {
        // The fixed constraint pinned both limits, and the default one sets only the minimum:
        // without this the dialog would stay fixed.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // SetFixedSize holds the dialog at its size hint, also when the contents change later.
    layout()->setSizeConstraint(allowResizing ? QLayout::SetDefaultConstraint
                                              : QLayout::SetFixedSize);
    emit allowResizingChanged();
}

// Sizes the buttons that are in the row at the time of the call; one added later needs another
// call. With a widest Medium caption of 60 and height 40, buttons become 84x40 at Medium; the
// heights at Small, Large and Huge are 30, 60 and 80.
void ZvDialog::setEvenButtons(int height) const {
    const QMap<FontSize, int> widths = findWidestButton();
    if (widths.isEmpty())
        return;
    const QMap<FontSize, QSize> sizes{
        {Small, {widths.value(Small) + 18, static_cast<int>(height * 0.75)}},
        {Medium, {widths.value(Medium) + 24, height}},
        {Large, {widths.value(Large) + 36, static_cast<int>(height * 1.5)}},
        {Huge, {widths.value(Huge) + 48, height * 2}},
    };
    for (int i = 0; i < buttonRow_->count(); ++i) {
        auto* button = qobject_cast<PushButton*>(buttonRow_->itemAt(i)->widget());
        // The spacer item has no widget; the cast passes its null on, and it is skipped here.
        if (!button)
            continue;
        // An empty table switches off the button's own sizing when it is shown.
        button->setDimensions({});
        button->setFixedSizes(sizes);
    }
}

QMap<FontSize, int> ZvDialog::findWidestButton() const {
    QMap<FontSize, int> widest;
    bool found = false;
    for (int i = 0; i < buttonRow_->count(); ++i) {
        auto* button = qobject_cast<PushButton*>(buttonRow_->itemAt(i)->widget());
        if (!button)
            continue;
        const QMap<FontSize, int> widths = button->getTextWidths();
        // Only the Medium widths are compared, and the winner's whole table is taken: of two
        // buttons with 50 and 70 at Medium, the second decides every text size. The first one
        // found wins a tie, and found lets it in even at width 0.
        if (!found || widths.value(Medium) > widest.value(Medium)) {
            widest = widths;
            found = true;
        }
    }
    return widest;
}

QHBoxLayout* ZvDialog::titleRow() const { return titleRow_; }

QVBoxLayout* ZvDialog::contentRow() const { return contentRow_; }

QHBoxLayout* ZvDialog::buttonRow() const { return buttonRow_; }

PushButton* ZvDialog::cancelButton() const { return cancelButton_; }

PushButton* ZvDialog::acceptButton() const { return acceptButton_; }

ZvLabel* ZvDialog::titleLabel() const { return titleLabel_; }

CloseButton* ZvDialog::closeButton() const { return closeButton_; }

void ZvDialog::setObjectNames(const QString& name) {
    setObjectName(name);
    // Replaces the names given in build, so style rules or lookups by acceptButton or cancelButton
    // no longer match.
    cancelButton_->setObjectName(name + QStringLiteral("-cancel-button"));
    acceptButton_->setObjectName(name + QStringLiteral("-accept-button"));
}

// QWidget::show is not virtual: a call through a base pointer, or exec, passes this by and relies
// on showEvent for the position.
void ZvDialog::show() {
    const bool wasVisible = isVisible();
    QWidget::show();
    adjustSize();
    // The buttons size themselves when they are shown, so only now is the size final.
    if (!wasVisible)
        centreOnMainWindow();
}

void ZvDialog::showEvent(QShowEvent*) {
    // The buttons choose their sizes in their own show events; the layouts take them in
    // through layout requests, so that the dialog is centred at its final size.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (layout())
        layout()->activate();
    // Set at every show, so a dialog dragged earlier and then hidden opens centred again.
    keepCentred_ = true;
    centreOnMainWindow();
}

void ZvDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Sizes taken before the first show, or after a drag, do not move the dialog.
    if (keepCentred_ && isVisible())
        centreOnMainWindow();
}

void ZvDialog::centreOnMainWindow() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (!qobject_cast<QMainWindow*>(window))
            continue;
        const QRect area = window->geometry();
        // For a main window from x 100 to 899 and a dialog 400 wide, x is 499 - 200 = 299.
        move((area.left() + area.right()) / 2 - width() / 2,
             (area.top() + area.bottom()) / 2 - height() / 2);
        return;
    }
}

void ZvDialog::mousePressEvent(QMouseEvent*) {
    const QPoint cursor = QCursor::pos();
    if (!titleLabel_->rect().contains(titleLabel_->mapFromGlobal(cursor)))
        return;
    dragging_ = true;
    // The grabbed point within the dialog: mouseMoveEvent subtracts it from the cursor, so with an
    // offset of 30 and the cursor at 500 the left edge goes to 470.
    dragOffset_ = QPointF(mapFromGlobal(cursor));
    QGuiApplication::setOverrideCursor(Qt::ClosedHandCursor);
}

void ZvDialog::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_)
        return;
    // The user has chosen a place; from here a change of size must not pull the dialog back.
    keepCentred_ = false;
    const QPointF global = event->globalPosition();
    move(static_cast<int>(global.x() - dragOffset_.x()),
         static_cast<int>(global.y() - dragOffset_.y()));
}

void ZvDialog::mouseReleaseEvent(QMouseEvent*) {
    // Override cursors form an application-wide stack; a release without a drag must not pop one
    // that other code set.
    if (!dragging_)
        return;
    QGuiApplication::restoreOverrideCursor();
    dragging_ = false;
}

} // namespace tessarine
