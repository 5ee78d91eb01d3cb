/*
 * Builds the collapsible panel of one video output: a title row with server address, output number
 * and a connection icon, above a configuration widget. If the session offers an output for the
 * panel's index, the constructor creates a model for it and gives it to both the configuration
 * widget and the panel. From then on the model's signals drive the icon, and address changes from
 * the connection provider drive the server label and the configuration's server name.
 */
#include "common/outputs/outputitem.h"

#include "common/outputs/outputmodel.h"
#include "common/outputs/videooutputconfiguration.h"
#include "common/session/connectionprovider.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/zvlabel.h"
#include "common/widgets/zvmenu.h"

#include <QtCore/QDebug>
#include <QtGui/QCursor>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

// The index counts from zero while the title and the configuration count from one. Only indexes 0
// and 1 can get a model; without one the panel is still built, and updateData() returns early.
OutputItem::OutputItem(int index, QWidget* parent) : Collapse(parent), index_(index) {
    // Each part is made where it is shown: a built part moved to another parent is styled
    // again, all it holds.
    auto* title = new QWidget(titleWidget());
    serverLabel_ = new ZvLabel(title);
    titleLabel_ = new ZvLabel(tr("Output %1").arg(index + 1), title);
    connectionIcon_ =
        new IconButton(QStringLiteral(":/icons/displayport_not_connected.svg"), title);
    // The button serves as an indicator, not a control, so it is disabled and its disabled colour
    // is set to white.
    connectionIcon_->setEnabled(false);
    connectionIcon_->setDisabledColor(Qt::white);

    title->setObjectName(QStringLiteral("titleRow"));
    auto* row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(serverLabel_);
    row->addWidget(new ZvLabel(QStringLiteral(" - "), title));
    row->addWidget(titleLabel_);
    row->addWidget(connectionIcon_);
    row->addStretch();
    titleLayout()->addWidget(title);

    configuration_ = new VideoOutputConfiguration(index + 1, contentWidget());

    Session* session = Session::instance();
    SceneObjectProvider* provider = session ? session->sceneObjectProvider() : nullptr;
    std::shared_ptr<GUIOutput> output;
    if (provider && index == 0)
        output = provider->output1();
    else if (provider && index == 1)
        output = provider->output2();
    // The provider needs no check inside this block: output can be set only if there was one.
    if (output) {
        qInfo() << "Creating OutputModel with mappings: " << provider->previewMapping().get()
                << provider->programMapping().get();
        // The panel owns the model as its parent. Output, player and mappings are set before the
        // model is handed on, so the first refresh of its users already finds them.
        auto* model = new OutputModel(this);
        model->setOutput(output);
        model->setPlayer(provider->player());
        model->setPreviewMapping(provider->previewMapping());
        model->setProgramMapping(provider->programMapping());
        configuration_->setModel(model);
        setModel(model);
    }

    contentLayout()->setContentsMargins(0, 0, 0, 0);
    contentLayout()->addWidget(configuration_);
    expand();
    if (session && session->connectionProvider())
        connect(session->connectionProvider(), &ConnectionProvider::hostAddressChanged, this,
                &OutputItem::onAddressChange);
    // A page made after a connection shows its address at once, not at the next change.
    onAddressChange();
}

// Connections of the old model are dropped so that it no longer changes the icon; null only
// detaches. The direct update is needed because the signals report later changes only.
void OutputItem::setModel(OutputModel* model) {
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (!model_)
        return;
    updateData();
    connect(model_, &QAbstractItemModel::dataChanged, this, &OutputItem::onDataChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &OutputItem::updateData);
}

void OutputItem::updateData() {
    if (!model_)
        return;
    // Column 17 is the connected flag, which the modeline dialog reads as kConnectedColumn. The
    // icon stands for a missing connection, hence the negation: true hides it.
    connectionIcon_->setVisible(!model_->index(0, 17).data().toBool());
}

void OutputItem::onDataChanged(const QModelIndex&, const QModelIndex&, const QList<int>&) {
    updateData();
}

// The constructor calls this even when there is no session, so both the session and its provider
// are checked here.
void OutputItem::onAddressChange() {
    Session* session = Session::instance();
    if (!session || !session->connectionProvider())
        return;
    const QString address = session->connectionProvider()->hostAddress();
    serverLabel_->setText(address);
    configuration_->setServerName(address);
}

// 2 - index_ names the other output of the pair: index 0 gives "Output 2", index 1 gives "Output
// 1". popup() returns at once, so the menu lives on the heap and deletes itself when closed.
void OutputItem::showContextMenu() {
    auto* menu = new ZvMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copy = menu->addAction(tr("Copy settings to Output %1").arg(2 - index_));
    copy->setEnabled(false);
    menu->popup(QCursor::pos());
}

// Null when the constructor found no output for the index and setModel() has not supplied a model
// since.
OutputModel* OutputItem::model() const { return model_; }
VideoOutputConfiguration* OutputItem::configuration() const { return configuration_; }
IconButton* OutputItem::connectionIcon() const { return connectionIcon_; }
ZvLabel* OutputItem::titleLabel() const { return titleLabel_; }
ZvLabel* OutputItem::serverLabel() const { return serverLabel_; }

} // namespace tessarine
