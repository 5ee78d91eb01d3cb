/*
 * Shows the model's row as labels and controls and turns the operator's input into model calls.
 * updateData() rewrites the whole panel whenever the model signals a change, so the widgets hold
 * no state of their own except currentTarget_, the role to fall back to. Input takes the other
 * direction: a target change passes through a confirmation dialog, a colour goes straight to
 * setData(), and the mode dialog's result is sorted by handleModelineIdChange() into a reset, an
 * override or a plain mode selection. Both dialogs are made on first use.
 */
#include "common/outputs/videooutputconfiguration.h"

#include "common/outputs/linkratetext.h"
#include "common/outputs/modelinedialog.h"
#include "common/outputs/outputmodel.h"
#include "common/widgets/collapse.h"
#include "common/widgets/colorbox.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/iconbutton.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/switchselect.h"
#include "common/widgets/zvlabel.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {
namespace {

// Shown where a value is unknown or has no meaning, so that a row is not left blank.
const QString kNoValue = QStringLiteral("--");

ZvLabel* valueLabel(QWidget* parent) {
    auto* label = new ZvLabel(parent);
    label->setProperty("propertyValue", QStringLiteral("true"));
    return label;
}

// Only two zeros count as unknown. The empty result lets the caller put in kNoValue.
QString sizeText(int a, int b) {
    if (a == 0 && b == 0)
        return QString();
    return QStringLiteral("%1 x %2").arg(a).arg(b);
}

// A link needs both a lane count and a rate, so one zero is enough to make it unknown, unlike in
// sizeText().
QString linkText(int lanes, int code) {
    if (lanes == 0 || code == 0)
        return QString();
    return QStringLiteral("%1 x %2").arg(lanes).arg(linkRateText(code));
}

} // namespace

// The value labels are made first because buildStatusSection() places most of them in its own
// grid.
VideoOutputConfiguration::VideoOutputConfiguration(int outputNumber, QWidget* parent)
    : QWidget(parent), outputNumber_(outputNumber) {
    display_ = valueLabel(this);
    resolution_ = valueLabel(this);
    refreshRate_ = valueLabel(this);
    formatSize_ = valueLabel(this);
    signalSize_ = valueLabel(this);
    polarity_ = valueLabel(this);
    scanType_ = valueLabel(this);
    fieldFrequency_ = valueLabel(this);
    lineFrequency_ = valueLabel(this);
    colorDepth_ = valueLabel(this);
    colorSpace_ = valueLabel(this);
    currentLink_ = valueLabel(this);
    maximumLink_ = valueLabel(this);
    subconnector_ = valueLabel(this);
    fecSink_ = valueLabel(this);
    dscSink_ = valueLabel(this);

    targetSwitch_ = new SwitchSelect(this);
    // The second argument is the value that value() returns and setValue() looks for. It must
    // equal the role texts that OutputModel uses for its target column.
    targetSwitch_->addItem(tr("PRW"), QStringLiteral("preview"), tr("Preview"));
    targetSwitch_->addItem(tr("PGM"), QStringLiteral("program_rgb"), tr("Program"));

    editButton_ = new PushButton(QStringLiteral(":/icons/edit.svg"), this);
    editButton_->setObjectName(QStringLiteral("editButton"));
    editButton_->setToolTip(tr("Edit output display properties"));
    editButton_->setFixedSizes({{Small, QSize(36, 36)},
                                {Medium, QSize(48, 48)},
                                {Large, QSize(72, 72)},
                                {Huge, QSize(96, 96)}});

    errorIcon_ = new IconButton(QStringLiteral(":/icons/error-12.svg"), this);
    errorIcon_->hide();

    colorBox_ = new ColorBox(this);
    colorLabel_ = valueLabel(this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);

    auto* targetRow = new QHBoxLayout;
    targetRow->addWidget(targetSwitch_);
    grid->addWidget(new ZvLabel(tr("Target:"), this), 0, 0);
    grid->addLayout(targetRow, 0, 1, 1, 3, Qt::AlignLeft);

    grid->addWidget(new ZvLabel(tr("Display:"), this), 1, 0);
    grid->addWidget(display_, 1, 1, 1, 3);

    grid->addWidget(new ZvLabel(tr("Resolution:"), this), 2, 0);
    grid->addWidget(resolution_, 2, 1);
    // The button and the error icon span the resolution and refresh rate rows, as they concern
    // both.
    grid->addWidget(editButton_, 2, 2, 2, 2, Qt::AlignLeft);
    grid->addWidget(errorIcon_, 2, 4, 2, 2, Qt::AlignLeft);

    grid->addWidget(new ZvLabel(tr("Refresh rate:"), this), 3, 0);
    grid->addWidget(refreshRate_, 3, 1);

    auto* backgroundRow = new QHBoxLayout;
    backgroundRow->addWidget(colorBox_);
    backgroundRow->addWidget(colorLabel_);
    grid->addWidget(new ZvLabel(tr("Background:"), this), 4, 0);
    grid->addLayout(backgroundRow, 4, 1, 1, 3);

    buildStatusSection();
    grid->addWidget(statusSection_, 5, 0, 1, 6);

    connect(targetSwitch_, &SwitchSelect::clicked, this,
            &VideoOutputConfiguration::handleTargetChange);
    connect(editButton_, &QAbstractButton::clicked, this,
            &VideoOutputConfiguration::openEditDialog);
    connect(colorBox_, &ColorBox::colorChanged, this,
            &VideoOutputConfiguration::handleBackgroundColorChange);
}

VideoOutputConfiguration::~VideoOutputConfiguration() = default;

void VideoOutputConfiguration::buildStatusSection() {
    statusSection_ = new Collapse(this);
    auto* heading = new ZvLabel(tr("Status"), statusSection_);
    heading->setObjectName(QStringLiteral("StatusHeading"));
    auto* button = new CollapseButton(statusSection_);
    // The button starts unchecked to agree with the setExpanded(false) below. The toggled signal
    // is connected only at the end, so neither call depends on the other.
    button->setChecked(false);
    statusSection_->titleLayout()->setContentsMargins(0, 0, 0, 0);
    statusSection_->titleLayout()->addWidget(heading);
    statusSection_->titleLayout()->addWidget(button);
    statusSection_->setCollapseButton(button);

    auto* content = new QWidget(statusSection_);
    auto* grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(0);
    const std::pair<QString, ZvLabel*> rows[] = {
        {tr("Format size:"), formatSize_},
        {tr("Signal size:"), signalSize_},
        {tr("Polarity:"), polarity_},
        {tr("Scan type:"), scanType_},
        {tr("Field frequency:"), fieldFrequency_},
        {tr("Line frequency:"), lineFrequency_},
        {tr("Color depth:"), colorDepth_},
        {tr("Color space:"), colorSpace_},
        {tr("Current link:"), currentLink_},
        {tr("Maximum link:"), maximumLink_},
        {tr("Subconnector:"), subconnector_},
        {tr("FEC Sink:"), fecSink_},
        {tr("DSC Sink:"), dscSink_},
    };
    int row = 0;
    for (const auto& [text, value] : rows) {
        grid->addWidget(new ZvLabel(text, content), row, 0);
        // The labels were made as children of the panel. They move to the content widget so that
        // they are hidden and shown with the section.
        value->setParent(content);
        grid->addWidget(value, row, 1);
        ++row;
    }
    statusSection_->contentLayout()->setContentsMargins(0, 0, 0, 0);
    statusSection_->contentLayout()->addWidget(content);
    statusSection_->setExpanded(false);
    connect(button, &QAbstractButton::toggled, statusSection_, &Collapse::setExpanded);
}

// The name is only stored. It appears in the mode dialog's title the next time openEditDialog()
// runs.
void VideoOutputConfiguration::setServerName(const QString& name) { serverName_ = name; }

// The model is not owned here. With null the panel keeps its last texts, and the handlers return
// early because model_ is null.
void VideoOutputConfiguration::setModel(OutputModel* model) {
    // Without this a former model could go on refreshing the panel, and setting the same model
    // twice would double its connections.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (!model_)
        return;
    updateData();
    connect(model_, &QAbstractItemModel::dataChanged, this,
            &VideoOutputConfiguration::onDataChanged);
    connect(model_, &QAbstractItemModel::modelReset, this, &VideoOutputConfiguration::updateData);
    // A dialog that does not exist yet gets the model in openEditDialog().
    if (modelineDialog_)
        modelineDialog_->setModel(model_);
}

// The changed range is ignored: several labels combine columns, so the whole panel is read again.
void VideoOutputConfiguration::onDataChanged(const QModelIndex&, const QModelIndex&,
                                             const QList<int>&) {
    updateData();
}

void VideoOutputConfiguration::updateData() {
    if (!model_)
        return;
    // The numbers used below are the positions in the Column enum of outputmodel.cpp. A model
    // without an output returns empty values, which convert to 0, false or an empty text.
    const auto value = [this](int column) {
        return model_->index(0, column).data();
    };
    const auto orNone = [](const QString& text) {
        return text.isEmpty() ? kNoValue : text;
    };
    const bool connected = value(17).toBool();

    const QString product = value(20).toString();
    display_->setText(connected ? orNone(product) : QStringLiteral("disconnected"));
    const QString format = sizeText(value(1).toInt(), value(2).toInt());
    resolution_->setText(orNone(format));
    formatSize_->setText(orNone(format));
    // Columns 3 and 4 are the totals with blanking, while the format size above is the visible
    // picture.
    signalSize_->setText(orNone(sizeText(value(3).toInt(), value(4).toInt())));

    QStringList polarities;
    // Only -1 and 1 are known polarities; anything else leaves its sign out. With h = 1 and v = -1
    // the label reads "+H -V", and with both at 0 it reads "--".
    const int h = value(5).toInt();
    const int v = value(6).toInt();
    if (h == -1 || h == 1)
        polarities << (h < 0 ? QStringLiteral("-H") : QStringLiteral("+H"));
    if (v == -1 || v == 1)
        polarities << (v < 0 ? QStringLiteral("-V") : QStringLiteral("+V"));
    polarity_->setText(polarities.isEmpty() ? kNoValue : polarities.join(QLatin1Char(' ')));

    // The interlaced flag is false for a disconnected output as well, so the connection is tested
    // first to avoid claiming a progressive scan.
    scanType_->setText(!connected          ? kNoValue
                       : value(7).toBool() ? QStringLiteral("Interlaced")
                                           : QStringLiteral("Progressive"));
    refreshRate_->setText(value(8).toString());
    fieldFrequency_->setText(value(8).toString());
    lineFrequency_->setText(value(9).toString());

    const int bpc = value(10).toInt();
    // A pixel has three colour components, so 8 bits per component read "24 bits (8 bpc)".
    colorDepth_->setText(bpc ? tr("%1 bits (%2 bpc)").arg(3 * bpc).arg(bpc) : kNoValue);
    colorSpace_->setText(orNone(value(11).toString()));
    subconnector_->setText(orNone(value(30).toString()));
    currentLink_->setText(orNone(linkText(value(12).toInt(), value(13).toInt())));
    // The maximum comes from the reported lanes and rate in columns 14 and 15, not from the max
    // link rate in column 27.
    maximumLink_->setText(orNone(linkText(value(14).toInt(), value(15).toInt())));
    // Without a monitor a false flag says nothing about the sink, so it shows "--" instead of
    // "No".
    const auto yesNo = [&](int column) {
        return !connected ? kNoValue : value(column).toBool() ? tr("Yes") : tr("No");
    };
    fecSink_->setText(yesNo(31));
    dscSink_->setText(yesNo(32));

    // Remembers the role the server last reported, to which cancelTargetChange() returns the
    // switch.
    currentTarget_ = value(16).toString();
    targetSwitch_->setValue(currentTarget_);
    // An output that is neither preview nor program has no role to exchange, so its switch is
    // disabled.
    targetSwitch_->setEnabled(!currentTarget_.isEmpty());

    errorIcon_->setVisible(value(18).toBool());
    errorIcon_->setToolTip(value(19).toString());

    // Without a mapping the colour is invalid, and the label then reads "#000000", the name Qt
    // gives such a colour.
    const QColor background = value(26).value<QColor>();
    colorBox_->setColor(background);
    colorLabel_->setText(background.name());
}

void VideoOutputConfiguration::openEditDialog() {
    // Made when first opened: made with the panel, the two outputs' dialogs were a third of the
    // OUTPUTS page's making. It reads the output's state as it opens.
    if (!modelineDialog_) {
        modelineDialog_ = new ModelineDialog(this);
        connect(modelineDialog_, &ModelineDialog::applied, this,
                &VideoOutputConfiguration::handleModelineIdChange);
        // setModel() could not pass the model on while there was no dialog, so it is done here.
        if (model_)
            modelineDialog_->setModel(model_);
    }
    // The title is built at each opening because the server name may have changed. A server "A"
    // and number 2 give "A - Output 2".
    modelineDialog_->setTitle(serverName_ + QStringLiteral(" - ") + tr("Output") +
                              QLatin1Char(' ') + QString::number(outputNumber_));
    modelineDialog_->resetView();
    modelineDialog_->show();
}

// By now the switch already shows the new choice, but nothing is sent until the operator confirms.
void VideoOutputConfiguration::handleTargetChange() {
    if (!model_)
        return;
    if (!confirmationDialog_) {
        confirmationDialog_ = new ConfirmationDialog(this);
        confirmationDialog_->setTitle(tr("Change output targets?"));
        confirmationDialog_->setText(
            tr("Changing the output targets will immediately switch program and preview outputs. "
               "Do you want to continue?"));
        // QDialog::finished comes after a confirmation as well as after a refusal, so
        // cancelTargetChange() runs in both cases. This relies on confirmed arriving first:
        // performTargetChange() then has already stored the new role, and setting the switch back
        // to currentTarget_ leaves the choice in place.
        connect(confirmationDialog_, &ConfirmationDialog::confirmed, this,
                &VideoOutputConfiguration::performTargetChange);
        connect(confirmationDialog_, &QDialog::finished, this,
                &VideoOutputConfiguration::cancelTargetChange);
    }
    confirmationDialog_->show();
}

void VideoOutputConfiguration::performTargetChange() {
    if (!model_)
        return;
    // Must be stored before the dialog finishes, or the switch would jump back to the old role.
    // The next updateData() replaces it with what the server reports.
    currentTarget_ = targetSwitch_->value().toString();
    model_->setData(model_->index(0, 16), currentTarget_, Qt::EditRole);
}

// Harmless after a confirmation, when currentTarget_ already holds the new choice.
void VideoOutputConfiguration::cancelTargetChange() { targetSwitch_->setValue(currentTarget_); }

// Sorts the dialog's result into one call at most. In automatic mode an existing override is
// removed, or else the given mode is selected. In manual mode a new EDID is sent together with the
// mode, or else the mode alone.
void VideoOutputConfiguration::handleModelineIdChange(bool is_auto, const QString& edidFilename,
                                                      const QString& edid,
                                                      const QString& modelineId, bool maxLinkRate) {
    if (!model_)
        return;
    const QString currentOverride = model_->index(0, 24).data().toString();
    if (is_auto) {
        if (!currentOverride.isEmpty()) {
            // Only the override is removed here; modelineId is not sent along with it.
            model_->resetEdid();
            return;
        }
        // Automatic selection passes false for maxLinkRate, whatever the dialog reported.
        if (!modelineId.isEmpty())
            model_->sendModelineId(modelineId, false);
        return;
    }
    // Only an EDID of the operator's own becomes the override: a mode picked from the monitor's
    // own EDID, with no override in force, must not pin that EDID as a lasting override.
    const QString monitorEdid = model_->index(0, 23).data().toString();
    // With no override and a monitor EDID of "00ff", an edid of "00FF" is the monitor's own, so
    // only the mode is sent. With an override "AA" in force that same edid differs from it and is
    // sent as the new override. An edid equal to the present override is not sent again.
    const bool imported =
        !edid.isEmpty() && edid != currentOverride &&
        (!currentOverride.isEmpty() || edid.compare(monitorEdid, Qt::CaseInsensitive) != 0);
    if (imported) {
        model_->sendEdidOverride(edidFilename, edid, modelineId, maxLinkRate);
        return;
    }
    // An empty id means that no mode was picked, so nothing is sent.
    if (!modelineId.isEmpty())
        model_->sendModelineId(modelineId, maxLinkRate);
}

void VideoOutputConfiguration::handleBackgroundColorChange(const QColor& color) {
    if (!model_)
        return;
    // Goes through the model's edit role, which sends the colour to the mapping. The label follows
    // once the mapping reports its change and updateData() runs.
    model_->setData(model_->index(0, 26), color, Qt::EditRole);
}

SwitchSelect* VideoOutputConfiguration::targetSwitch() const { return targetSwitch_; }
ColorBox* VideoOutputConfiguration::colorBox() const { return colorBox_; }
PushButton* VideoOutputConfiguration::editButton() const { return editButton_; }
IconButton* VideoOutputConfiguration::errorIcon() const { return errorIcon_; }
Collapse* VideoOutputConfiguration::statusSection() const { return statusSection_; }
// Null until openEditDialog() has run for the first time.
ModelineDialog* VideoOutputConfiguration::modelineDialog() const { return modelineDialog_; }
// Null until the first target change asks for a confirmation.
ConfirmationDialog* VideoOutputConfiguration::confirmationDialog() const {
    return confirmationDialog_;
}
// The role last read from the model, or the one just confirmed while the server's answer is
// pending.
QString VideoOutputConfiguration::currentTarget() const { return currentTarget_; }

} // namespace tessarine
