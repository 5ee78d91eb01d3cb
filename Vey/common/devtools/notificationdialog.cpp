/*
 * Builds a dialog that feeds hand-written notifications into a manager and shows the results in
 * two tables. The nested form creates the widgets and keeps pointers to those the dialog needs
 * later; the constructor then joins the tables to two models that work on the same manager. A
 * click on Create reads the form and calls the manager, and nothing here writes to the models
 * directly. The dialog owns the models itself, so its destructor has to part them from the tables
 * before deleting them.
 */
#include "common/devtools/notificationdialog.h"

#include "common/notifications/notificationmanager.h"
#include "common/notifications/notificationmodel.h"
#include "common/notifications/notificationstatusmodel.h"

#include <QtCore/QDebug>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QSpacerItem>
#include <QtWidgets/QTableView>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

// Given to both the title and the details label, so that the fields beside them start at the same
// place as long as neither text needs more.
constexpr int kLabelMinimumWidth = 50;

// Names a widget or layout and hands it back with its own type, so that creating, naming and
// storing fit in one expression.
template <typename W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The layout starts without a parent; the addLayout call that nests it in a group's layout also
// passes on its ownership.
QHBoxLayout* row(const char* name) {
    auto* layout = new QHBoxLayout;
    layout->setObjectName(QString::fromLatin1(name));
    return layout;
}

// Takes up the spare width of a row, pushing what follows to the right. The layout that receives
// it by addItem owns it.
QSpacerItem* horizontalSpacer() {
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

// The pointers are null until build has run, and they own nothing: the widgets are freed as
// descendants of the dialog.
struct NotificationDialog::Form {
    QRadioButton* radioButtonError = nullptr;
    QRadioButton* radioButtonInfo = nullptr;
    QRadioButton* radioButtonChecked = nullptr;
    QRadioButton* radioButtonWarning = nullptr;
    QLineEdit* lineEditTitle = nullptr;
    QPlainTextEdit* plainTextEditDetails = nullptr;
    QPushButton* pushButtonCreate = nullptr;
    QTableView* tableViewNotifications = nullptr;
    QTableView* tableViewStatuses = nullptr;
    QDialogButtonBox* buttonBox = nullptr;

    void build(QDialog* dialog) {
        // A name given before build is kept; only an unnamed dialog gets the default one.
        if (dialog->objectName().isEmpty())
            dialog->setObjectName(QStringLiteral("NotificationDialog"));
        dialog->resize(559, 642);
        dialog->setWindowTitle(QStringLiteral("Dialog"));
        // Passing the dialog makes this its top layout. The three groups and the button box are
        // stacked in it in the order they are added below.
        auto* verticalLayout3 = named(new QVBoxLayout(dialog), "verticalLayout_3");

        auto* groupBoxCreate =
            named(new QGroupBox(QStringLiteral("Create notification"), dialog), "groupBoxCreate");
        auto* verticalLayout2 = named(new QVBoxLayout(groupBoxCreate), "verticalLayout_2");

        QHBoxLayout* messageType = row("horizontalLayoutMessageType");
        messageType->addWidget(
            named(new QLabel(QStringLiteral("Message type:"), groupBoxCreate), "labelMessageType"));
        messageType->addItem(horizontalSpacer());
        // The four radio buttons share groupBoxCreate as parent, which makes them exclude one
        // another without a button group. Moving one to another parent would let two be checked at
        // once.
        radioButtonError =
            named(new QRadioButton(QStringLiteral("Error"), groupBoxCreate), "radioButtonError");
        radioButtonInfo =
            named(new QRadioButton(QStringLiteral("Info"), groupBoxCreate), "radioButtonInfo");
        radioButtonChecked = named(new QRadioButton(QStringLiteral("Checked"), groupBoxCreate),
                                   "radioButtonChecked");
        radioButtonWarning = named(new QRadioButton(QStringLiteral("Warning"), groupBoxCreate),
                                   "radioButtonWarning");
        for (QRadioButton* button :
             {radioButtonError, radioButtonInfo, radioButtonChecked, radioButtonWarning})
            messageType->addWidget(button);
        verticalLayout2->addLayout(messageType);

        QHBoxLayout* title = row("horizontalLayoutTitle");
        auto* labelTitle =
            named(new QLabel(QStringLiteral("Title:"), groupBoxCreate), "labelTitle");
        labelTitle->setMinimumWidth(kLabelMinimumWidth);
        title->addWidget(labelTitle);
        lineEditTitle = named(new QLineEdit(groupBoxCreate), "lineEditTitle");
        title->addWidget(lineEditTitle);
        verticalLayout2->addLayout(title);

        QHBoxLayout* details = row("horizontalLayoutTitleDetails");
        auto* labelDetails =
            named(new QLabel(QStringLiteral("Details:"), groupBoxCreate), "labelDetails");
        labelDetails->setMinimumWidth(kLabelMinimumWidth);
        details->addWidget(labelDetails);
        plainTextEditDetails = named(new QPlainTextEdit(groupBoxCreate), "plainTextEditDetails");
        details->addWidget(plainTextEditDetails);
        verticalLayout2->addLayout(details);

        QHBoxLayout* create = row("horizontalLayoutCreate");
        create->addItem(horizontalSpacer());
        pushButtonCreate =
            named(new QPushButton(QStringLiteral("Create"), groupBoxCreate), "pushButtonCreate");
        create->addWidget(pushButtonCreate);
        verticalLayout2->addLayout(create);
        verticalLayout3->addWidget(groupBoxCreate);

        auto* groupBoxList =
            named(new QGroupBox(QStringLiteral("Notifications"), dialog), "groupBoxList");
        auto* verticalLayout = named(new QVBoxLayout(groupBoxList), "verticalLayout");
        tableViewNotifications = named(new QTableView(groupBoxList), "tableViewNotifications");
        verticalLayout->addWidget(tableViewNotifications);
        verticalLayout3->addWidget(groupBoxList);

        auto* groupBoxStatuses =
            named(new QGroupBox(QStringLiteral("Statuses"), dialog), "groupBoxStatuses");
        auto* verticalLayout4 = named(new QVBoxLayout(groupBoxStatuses), "verticalLayout_4");
        tableViewStatuses = named(new QTableView(groupBoxStatuses), "tableViewStatuses");
        verticalLayout4->addWidget(tableViewStatuses);
        verticalLayout3->addWidget(groupBoxStatuses);

        // Close has the reject role, so a click on it runs reject() and the dialog finishes as
        // rejected. Whoever waits for its end should listen to finished, not only to accepted.
        buttonBox = named(new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, dialog),
                          "buttonBox");
        verticalLayout3->addWidget(buttonBox);
        QObject::connect(buttonBox, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
        QObject::connect(buttonBox, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    }
};

// Both models are created without a parent, which leaves their deletion to the destructor. The
// form must be built before the lines that use its pointers, as they are null until then.
NotificationDialog::NotificationDialog(NotificationManager* manager, QWidget* parent)
    : QDialog(parent), form_(std::make_unique<Form>()),
      notifications_(new NotificationModel(manager, nullptr)),
      statuses_(new NotificationStatusModel(nullptr)), manager_(manager) {
    statuses_->setManager(manager);
    form_->build(this);
    // With one button checked from the start, the exclusive group always has a choice when Create
    // is clicked.
    form_->radioButtonInfo->setChecked(true);
    connect(form_->pushButtonCreate, &QPushButton::clicked, this,
            &NotificationDialog::createNotification);
    // A view does not take ownership of its model, so the dialog remains responsible for both.
    form_->tableViewNotifications->setModel(notifications_);
    form_->tableViewStatuses->setModel(statuses_);
}

// This body runs before form_ is released and before the base class deletes the child widgets, so
// the table pointers are still valid here.
NotificationDialog::~NotificationDialog() {
    // The tables go first, so that they never show a deleted model.
    form_->tableViewNotifications->setModel(nullptr);
    form_->tableViewStatuses->setModel(nullptr);
    delete notifications_;
    delete statuses_;
}

NotificationModel* NotificationDialog::notificationModel() const { return notifications_; }

NotificationStatusModel* NotificationDialog::statusModel() const { return statuses_; }

// The manager is held by a guarded pointer, which turns null when the manager is destroyed; the
// click then ends after the log line. Title and details are passed on as typed, even when empty,
// and the form keeps its contents, so a second click creates the same notification again.
void NotificationDialog::createNotification() {
    qDebug() << "Creating a notification...";
    if (!manager_)
        return;
    const QString title = form_->lineEditTitle->text();
    const QString details = form_->plainTextEditDetails->toPlainText();
    // Info is also the fallback should no button be checked, so the type is defined on each path.
    Notification::MessageType type = Notification::MessageType::InfoMessage;
    if (form_->radioButtonError->isChecked())
        type = Notification::MessageType::ErrorMessage;
    else if (form_->radioButtonInfo->isChecked())
        type = Notification::MessageType::InfoMessage;
    else if (form_->radioButtonChecked->isChecked())
        type = Notification::MessageType::CheckedMessage;
    else if (form_->radioButtonWarning->isChecked())
        type = Notification::MessageType::WarningMessage;
    manager_->createNotification(type, title, details);
}

} // namespace tessarine
