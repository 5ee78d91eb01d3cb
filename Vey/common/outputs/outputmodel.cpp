/*
 * Turns the wrappers of an output, a player and two mappings into table cells, and edits into
 * remote calls. Reading goes from data() through cell() to the wrappers with no cached copy, so a
 * change signal from one of them only has to run onReset() to make views read again. Edits go the
 * other way: setData() or a send method picks the object and the arguments, and sendCommand()
 * wraps them in an InvokeMethodCommand for the session. Without setOutput() the cells are empty,
 * and without setPlayer() a target change is refused. getMapping() ties the output to a mapping by
 * comparing names.
 */
#include "common/outputs/outputmodel.h"

#include "common/commands/invokemethodcommand.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/session.h"

#include <QtCore/QDebug>
#include <QtCore/QRegularExpression>

namespace tessarine {
namespace {

// These values are the model's column positions. VideoOutputConfiguration reads the cells by the
// bare numbers, for example 17 for Connected, so renumbering an entry here silently changes what
// its labels show. The last value plus one, 33 + 1, must stay equal to kColumnCount.
enum Column {
    Name = 0,
    Width = 1,
    Height = 2,
    HTotal = 3,
    VTotal = 4,
    HSyncPolarity = 5,
    VSyncPolarity = 6,
    Interlaced = 7,
    FieldFrequency = 8,
    LineFrequency = 9,
    Bpc = 10,
    Colorspace = 11,
    CurrentLaneCount = 12,
    CurrentLinkRate = 13,
    ReportedLaneCount = 14,
    ReportedLinkRate = 15,
    Target = 16,
    Connected = 17,
    Error = 18,
    ErrorText = 19,
    Product = 20,
    ModelineId = 21,
    PreferredModelineId = 22,
    Edid = 23,
    OverrideEdid = 24,
    FileName = 25,
    BackgroundColor = 26,
    MaxLinkRate = 27,
    PhyRepeaterCount = 28,
    PhyRepeaterMode = 29,
    Subconnector = 30,
    FecSink = 31,
    DscSink = 32,
    SupportedModes = 33,
};

// Both texts are compared with what sendTarget() receives and returned by targetText(). They must
// match the item values of the target switch in VideoOutputConfiguration, or the switch could not
// show the current role.
const QString kPreview = QStringLiteral("preview");
const QString kProgram = QStringLiteral("program_rgb");

// Fixed notation first, then the zeros and the point that carry nothing.
QString trimmed(QString text) {
    // "59.940" becomes "59.94", while "60.000" first becomes "60." and then loses its point in the
    // second step.
    static const QRegularExpression trailingZeros(QStringLiteral("0+$"));
    static const QRegularExpression trailingPoint(QStringLiteral("\\.$"));
    // Without a point the zeros are part of the number: "100" must not become "1".
    if (text.contains(QLatin1Char('.')))
        text.remove(trailingZeros);
    text.remove(trailingPoint);
    return text;
}

// QColor::name() gives "#rrggbb", so an alpha value is not sent.
std::string colorText(const QColor& color) { return color.name().toStdString(); }

// Used for log lines only, where either mapping may be null.
QString targetOf(const std::shared_ptr<GUIMapping>& mapping) {
    return mapping ? mapping->target() : QStringLiteral("n/a");
}

} // namespace

OutputModel::OutputModel(QObject* parent) : QAbstractTableModel(parent) { onReset(); }

OutputModel::~OutputModel() = default;

// A table: the cells have no children, or views would nest the row below each cell.
int OutputModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 1; }

int OutputModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumnCount;
}

// The check of output_ here is what lets cell() and the text helpers dereference it unguarded.
// Roles other than display get an empty value, so the colour column reaches a view as a display
// value too.
QVariant OutputModel::data(const QModelIndex& index, int role) const {
    if (!output_ || !index.isValid() || index.row() < 0 || index.column() < 0 ||
        index.column() >= kColumnCount || role != Qt::DisplayRole)
        return {};
    return cell(index.column());
}

// Call this only with output_ set. Most columns pass a wrapper property through; the frequencies,
// the target and the background are derived from several properties or from the mappings.
QVariant OutputModel::cell(int column) const {
    switch (column) {
    case Name: return output_->name();
    case Width: return output_->width();
    case Height: return output_->height();
    case HTotal: return output_->hTotal();
    case VTotal: return output_->vTotal();
    case HSyncPolarity: return output_->hSyncPolarity();
    case VSyncPolarity: return output_->vSyncPolarity();
    case Interlaced: return output_->interlaced();
    case FieldFrequency: return fieldFrequencyText();
    case LineFrequency: return lineFrequencyText();
    case Bpc: return output_->bpc();
    case Colorspace: return output_->colorspace();
    case CurrentLaneCount: return output_->currentLaneCount();
    case CurrentLinkRate: return output_->currentLinkRate();
    case ReportedLaneCount: return output_->reportedLaneCount();
    case ReportedLinkRate: return output_->reportedLinkRate();
    case Target: return targetText();
    case Connected: return output_->connected();
    case Error: return output_->error();
    case ErrorText: return output_->errorText();
    case Product: return output_->product();
    case ModelineId: return output_->modelineId();
    case PreferredModelineId: return output_->preferredModelineId();
    case Edid: return output_->edid();
    case OverrideEdid: return output_->edidOverride();
    case FileName: return output_->edidOverrideFilename();
    case BackgroundColor: {
        // The colour belongs to the mapping and not to the output. An output that is neither
        // preview nor program has none and gives an invalid QColor.
        const GUIMapping* mapping = getMapping();
        return mapping ? mapping->backgroundColor() : QColor();
    }
    case MaxLinkRate: return output_->maxLinkRate();
    case PhyRepeaterCount: return output_->phyRepeaterCount();
    case PhyRepeaterMode: return output_->phyRepeaterMode();
    case Subconnector: return output_->subconnector();
    case FecSink: return output_->fec();
    case DscSink: return output_->dsc();
    case SupportedModes: return output_->supportedModes();
    default: return {};
    }
}

// A clock without totals (an output the server has not timed yet) has no rate either: the
// division would give "inf" or "nan".
QString OutputModel::fieldFrequencyText() const {
    // The clock counts pixels per second, so dividing it by the pixels of a whole frame, blanking
    // included, gives hertz. With a clock of 148500000 and totals of 2200 by 1125 that is
    // 148500000 / 2475000 = 60, shown as "60 Hz".
    const int clock = output_->dotClock();
    const int frame = output_->hTotal() * output_->vTotal();
    if (clock == 0 || frame == 0)
        return QStringLiteral("--");
    // The cast comes before the division, as dividing two ints would drop the fraction and turn
    // 59.94 into 59.
    return formatFieldFreq(static_cast<double>(clock) / frame);
}

// Works like fieldFrequencyText() but divides by one line: 148500000 / 2200 = 67500 Hz, shown as
// "67.5 kHz". The vertical total is not needed, so this rate can be known while the field rate is
// not.
QString OutputModel::lineFrequencyText() const {
    const int clock = output_->dotClock();
    const int line = output_->hTotal();
    if (clock == 0 || line == 0)
        return QStringLiteral("--");
    return formatLineFreq(static_cast<double>(clock) / line);
}

QString OutputModel::targetText() const {
    const GUIMapping* mapping = getMapping();
    // The role is found by comparing pointers, because getMapping() returns one of these two
    // members or null. An empty text means that the output has neither role.
    if (mapping && mapping == previewMapping_.get())
        return kPreview;
    if (mapping && mapping == programMapping_.get())
        return kProgram;
    return QString();
}

QString OutputModel::formatFieldFreq(double hertz) const {
    return trimmed(QString::number(hertz, 'f', 3)) + QStringLiteral(" Hz");
}

// Takes hertz like formatFieldFreq() and scales it itself. One decimal is kept and dropped when it
// is zero, so 45000 gives "45 kHz".
QString OutputModel::formatLineFreq(double hertz) const {
    return trimmed(QString::number(hertz / 1000.0, 'f', 1)) + QStringLiteral(" kHz");
}

// No cell is changed and no dataChanged is sent here. True means that the column takes edits; the
// send methods may still log a warning and send nothing, for instance when a mapping is missing.
bool OutputModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole)
        return false;
    if (index.column() == Target) {
        sendTarget(value.toString());
        return true;
    }
    if (index.column() == BackgroundColor) {
        sendBackgroundColor(value.value<QColor>());
        return true;
    }
    return false;
}

// Columns without a case here, such as the totals, polarities and lane counts, have an empty
// header.
QVariant OutputModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case Name: return tr("Name");
    case Width: return tr("Width");
    case Height: return tr("Height");
    case FieldFrequency: return tr("Field Frequency");
    case LineFrequency: return tr("Line Frequency");
    case Target: return tr("Target");
    case Connected: return tr("Connected");
    case Error: return tr("Error");
    case ErrorText: return tr("Error Text");
    case Product: return tr("Product");
    case ModelineId: return tr("Modeline Id");
    case PreferredModelineId: return tr("Preferred Modeline Id");
    case Edid: return tr("Edid");
    case OverrideEdid: return tr("Override Edid");
    case FileName: return tr("File name");
    case BackgroundColor: return tr("Background color");
    case MaxLinkRate: return tr("Max link rate");
    case PhyRepeaterCount: return tr("PHY repeater count");
    case PhyRepeaterMode: return tr("PHY repeater mode");
    case Subconnector: return tr("Subconnector");
    case FecSink: return tr("FEC Sink");
    case DscSink: return tr("DSC Sink");
    case SupportedModes: return tr("Supported Modes");
    default: return {};
    }
}

// Views take an invalid index for the root, which no cell of the row is.
Qt::ItemFlags OutputModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return QAbstractTableModel::flags(index);
    // The editable flag is set on each cell, although setData() accepts only the target and the
    // background colour.
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

// Nothing is announced from here, so a view that is already attached keeps its old values until
// onReset() runs. Null detaches the model from its output and leaves the cells empty.
void OutputModel::setOutput(std::shared_ptr<GUIOutput> output) {
    // This has to happen before the pointer is replaced: a former output that lives on elsewhere
    // would otherwise go on resetting this model.
    if (output_)
        disconnect(output_.get(), nullptr, this, nullptr);
    output_ = std::move(output);
    if (!output_)
        return;
    using Signal = void (GUIOutput::*)();
    // A cell is read again only after a signal, so a new column that reads another property needs
    // its signal in this list. The dot clock has no column of its own but feeds both frequencies.
    // The array type admits only signals without arguments.
    static constexpr Signal changes[] = {
        &GUIOutput::nameChanged,
        &GUIOutput::widthChanged,
        &GUIOutput::heightChanged,
        &GUIOutput::hTotalChanged,
        &GUIOutput::vTotalChanged,
        &GUIOutput::hSyncPolarityChanged,
        &GUIOutput::vSyncPolarityChanged,
        &GUIOutput::interlacedChanged,
        &GUIOutput::dotClockChanged,
        &GUIOutput::bpcChanged,
        &GUIOutput::colorspaceChanged,
        &GUIOutput::currentLaneCountChanged,
        &GUIOutput::currentLinkRateChanged,
        &GUIOutput::reportedLaneCountChanged,
        &GUIOutput::reportedLinkRateChanged,
        &GUIOutput::connectedChanged,
        &GUIOutput::errorChanged,
        &GUIOutput::errorTextChanged,
        &GUIOutput::productChanged,
        &GUIOutput::modelineIdChanged,
        &GUIOutput::preferredModelineIdChanged,
        &GUIOutput::edidChanged,
        &GUIOutput::edidOverrideChanged,
        &GUIOutput::edidOverrideFilenameChanged,
        &GUIOutput::maxLinkRateChanged,
        &GUIOutput::phyRepeaterCountChanged,
        &GUIOutput::phyRepeaterModeChanged,
        &GUIOutput::subconnectorChanged,
        &GUIOutput::fecChanged,
        &GUIOutput::dscChanged,
        &GUIOutput::supportedModesChanged,
    };
    for (Signal change : changes)
        connect(output_.get(), change, this, &OutputModel::onReset);
    connect(output_.get(), &SceneObjectWrapper::reset, this, &OutputModel::onReset);
}

// The player is used only as the receiver of the "configure" call in sendTarget(). No cell reads
// it, so no signals are connected.
void OutputModel::setPlayer(std::shared_ptr<GUIPlayer> player) { player_ = std::move(player); }

namespace {
// Replaces the mapping held in one of the model's two slots and moves the signal connections along
// with it. The slot is passed by reference so that preview and program share these steps.
void follow(OutputModel* model, std::shared_ptr<GUIMapping>& slot,
            std::shared_ptr<GUIMapping> mapping) {
    // The old mapping must be disconnected while the slot still points to it; after the move its
    // address is gone.
    if (slot)
        QObject::disconnect(slot.get(), nullptr, model, nullptr);
    slot = std::move(mapping);
    if (!slot)
        return;
    // The target decides which output the mapping belongs to, so a change can alter the target and
    // background cells although the output itself sent no signal.
    QObject::connect(slot.get(), &GUIMapping::targetChanged, model, &OutputModel::onReset);
    QObject::connect(slot.get(), &GUIMapping::backgroundColorChanged, model, &OutputModel::onReset);
    QObject::connect(slot.get(), &SceneObjectWrapper::reset, model, &OutputModel::onReset);
}
} // namespace

void OutputModel::setPreviewMapping(std::shared_ptr<GUIMapping> mapping) {
    follow(this, previewMapping_, std::move(mapping));
}

void OutputModel::setProgramMapping(std::shared_ptr<GUIMapping> mapping) {
    follow(this, programMapping_, std::move(mapping));
}

// The slot for each change signal of the output and the mappings. Nothing happens between begin
// and end because the cells hold no state; the pair only tells views to read again.
void OutputModel::onReset() {
    beginResetModel();
    endResetModel();
    // Serves listeners that follow dataChanged alone. One that follows both signals, as
    // VideoOutputConfiguration does, refreshes twice for each change.
    Q_EMIT dataChanged(index(0, 0), index(0, kColumnCount - 1), {});
}

// The returned pointer is owned by previewMapping_ or programMapping_, so don't keep it past a
// call that replaces them.
GUIMapping* OutputModel::getMapping() const {
    if (!output_)
        return nullptr;
    const QString name = output_->name();
    // Without this check an output that has no name yet would match a mapping whose target is
    // empty.
    if (name.isEmpty())
        return nullptr;
    if (previewMapping_ && previewMapping_->target() == name)
        return previewMapping_.get();
    if (programMapping_ && programMapping_->target() == name)
        return programMapping_.get();
    return nullptr;
}

// Roles are exchanged, never given to one output alone: moving this output to the other role sends
// the present one there in the same call. Both mappings and the player are therefore needed.
void OutputModel::sendTarget(const QString& target) {
    if (!player_) {
        qWarning() << "Missing player";
        return;
    }
    const QString name = output_ ? output_->name() : QString();
    // The output already has the requested role. Going on would swap the two and take that role
    // away from it.
    if ((target == kPreview && previewMapping_ && previewMapping_->target() == name) ||
        (target == kProgram && programMapping_ && programMapping_->target() == name)) {
        qWarning() << "Nothing to do in sendTarget";
        return;
    }
    if (!previewMapping_ || !programMapping_) {
        qWarning("No mapping for output (preview = %s, program = %s)",
                 qPrintable(targetOf(previewMapping_)), qPrintable(targetOf(programMapping_)));
        return;
    }
    qInfo("Swapping targets (preview = %s, program = %s)", qPrintable(programMapping_->target()),
          qPrintable(previewMapping_->target()));
    // Each pair takes a target together with its own mapping's colour, so a colour stays with its
    // output. With preview on "A" and program on "B", target1 is "B" and target2 is "A".
    const VariantMap arguments{
        {"target1", Variant(programMapping_->target().toStdString())},
        {"bg1", Variant(colorText(programMapping_->backgroundColor()))},
        {"target2", Variant(previewMapping_->target().toStdString())},
        {"bg2", Variant(colorText(previewMapping_->backgroundColor()))},
    };
    sendCommand(player_->object(), QStringLiteral("configure"), tr("Configure targets"), arguments);
}

void OutputModel::sendBackgroundColor(const QColor& color) {
    const GUIMapping* mapping = getMapping();
    if (!mapping) {
        qWarning("No mapping for output (preview = %s, program = %s)",
                 qPrintable(targetOf(previewMapping_)), qPrintable(targetOf(programMapping_)));
        return;
    }
    // The receiver is the mapping's object, since the output has no background colour of its own.
    sendCommand(mapping->object(), QStringLiteral("selectBackgroundColor"),
                tr("Set background color"), {{"color", Variant(colorText(color))}});
}

// Selects a mode and leaves an EDID override as it is. An empty id is not filtered here;
// VideoOutputConfiguration checks for it before calling.
void OutputModel::sendModelineId(const QString& modelineId, bool maxLinkRate) {
    if (!output_)
        return;
    sendCommand(
        output_->object(), QStringLiteral("selectModeline"), tr("Set modeline"),
        {{"modelineId", Variant(modelineId.toStdString())}, {"maxLinkRate", Variant(maxLinkRate)}});
}

// The override and the mode to use with it go in one call, so no separate sendModelineId() is
// needed afterwards.
void OutputModel::sendEdidOverride(const QString& filename, const QString& edid,
                                   const QString& modelineId, bool maxLinkRate) const {
    if (!output_)
        return;
    sendCommand(output_->object(), QStringLiteral("setEdidOverride"), tr("Set edid override"),
                {{"edid", Variant(edid.toStdString())},
                 {"filename", Variant(filename.toStdString())},
                 {"modelineId", Variant(modelineId.toStdString())},
                 {"maxLinkRate", Variant(maxLinkRate)}});
}

void OutputModel::resetEdid() const {
    if (!output_)
        return;
    sendCommand(output_->object(), QStringLiteral("resetEdid"), tr("Reset edid override"), {});
}

// The common way out for all the send methods: the description becomes the command's text, and
// method and arguments go to the given object.
void OutputModel::sendCommand(Object* object, const QString& method, const QString& description,
                              const VariantMap& arguments) const {
    auto* command = new InvokeMethodCommand;
    command->setText(description);
    Session* session = Session::instance();
    // The session is tested first, so init() is not run without one. A command that could not be
    // prepared was never handed over and must be deleted here.
    if (!session || !command->init(object, method, arguments)) {
        qWarning().noquote() << "Failed to init " + method + " command";
        delete command;
        return;
    }
    session->executeCommand(command);
}

} // namespace tessarine
