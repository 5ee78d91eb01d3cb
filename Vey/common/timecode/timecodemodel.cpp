/*
 * Gathers timecode, offset, status and switches from the show configuration and the two timecode
 * sources into one set of properties for the panel. Slots copy the values into members and emit
 * the change signals; the getters build their texts from those members. timecodeSource_ decides
 * through selectedSource() which source counts, so a change of it repeats the timecode, status and
 * offset steps. Offsets are held in seconds and become frames only for display, which is why a new
 * rate or format also announces a new offset.
 */
#include "common/timecode/timecodemodel.h"

#include "common/commands/scenesetcommands.h"
#include "common/session/connectionprovider.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/timecode/sceneinvocation.h"
#include "common/timecode/timecodeformattext.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>

#include <cmath>

namespace tessarine {

using timecodetext::kGeneratorSource;
using timecodetext::kLtcSource;

namespace {

// Seconds times rate can fall just short of a whole number: 49.9999999 becomes 50 here, where a
// plain cast would give 49. Halves go away from zero, so -2.5 gives -3.
long long nearestFrame(double frames) { return std::llround(frames); }

} // namespace

TimecodeModel::TimecodeModel(QObject* parent)
    : QObject(parent),
      sceneObjects_(Session::instance() ? Session::instance()->sceneObjectProvider() : nullptr) {
    // Without scene objects nothing is connected and the members keep their defaults. Past this
    // point a session exists, so Session::instance() is used below without a check.
    if (!sceneObjects_)
        return;
    show_ = sceneObjects_->showConfiguration();
    if (show_) {
        connect(show_.get(), &GUIShowConfiguration::timecodeSourceChanged, this,
                &TimecodeModel::onTimecodeSourceChanged);
        connect(show_.get(), &GUIShowConfiguration::timecodeEnabledChanged, this,
                &TimecodeModel::onTimecodeEnabledChanged);
        connect(show_.get(), &GUIShowConfiguration::triggeringEnabledChanged, this,
                &TimecodeModel::onTriggeringEnabledChanged);
        connect(show_.get(), &GUIShowConfiguration::timecodeFormatChanged, this,
                &TimecodeModel::updateTimecodeFormat);
        connect(show_.get(), &SceneObjectWrapper::reset, this, &TimecodeModel::onProviderReset);
    }
    for (const auto& source :
         {sceneObjects_->ltcTimecodeSource(), sceneObjects_->generatorTimecodeSource()}) {
        if (!source)
            continue;
        connect(source.get(), &GUITimecodeSource::timecodeChanged, this,
                &TimecodeModel::onTimecodeChanged);
        connect(source.get(), &GUITimecodeSource::offsetChanged, this,
                &TimecodeModel::onOffsetChanged);
        // Both sources: the generator's status is what the panel shows while it is selected.
        connect(source.get(), &GUITimecodeSource::statusChanged, this,
                &TimecodeModel::onTimecodeSourceStatusChanged);
        connect(source.get(), &SceneObjectWrapper::reset, this, &TimecodeModel::onProviderReset);
    }
    if (ConnectionProvider* connection = Session::instance()->connectionProvider())
        connect(connection, &ConnectionProvider::connectionStatusChanged, this,
                &TimecodeModel::onTimecodeSourceStatusChanged);
    // A panel made after the scene arrived shows it at once, not from its next change.
    onProviderReset();
}

TimecodeModel::~TimecodeModel() = default;

// Gives null while the name matches neither source, for example before the show configuration has
// named one.
std::shared_ptr<GUITimecodeSource> TimecodeModel::selectedSource() const {
    if (!sceneObjects_)
        return nullptr;
    if (timecodeSource_ == kLtcSource)
        return sceneObjects_->ltcTimecodeSource();
    if (timecodeSource_ == kGeneratorSource)
        return sceneObjects_->generatorTimecodeSource();
    return nullptr;
}

QString TimecodeModel::timecode() const {
    return timecodetext::format(timecode_.frameCount, timecode_.dropFrame, timecode_.frameRate);
}

// Every name other than the generator's reads as external, an empty one included.
QString TimecodeModel::timecodeSource() const {
    return timecodeSource_ == kGeneratorSource ? tr("Internal") : tr("External");
}

QString TimecodeModel::timecodeSourceStatusText() const {
    switch (status_) {
    case GUITimecodeSource::TimecodeSourceStatus::Ok: return tr("Synced");
    case GUITimecodeSource::TimecodeSourceStatus::IntermittentSignal:
        return tr("Intermittent signal");
    case GUITimecodeSource::TimecodeSourceStatus::Error: return tr("Error");
    case GUITimecodeSource::TimecodeSourceStatus::NoSignal:
    default: return tr("No signal");
    }
}

// The offset is a result of floating point division, so it is compared with a small margin. One
// frame at rate 1000 is still 0.001 s, far above it.
bool TimecodeModel::offsetZero() const { return std::abs(offset_) < 1e-9; }

// The running timecode decides the format. While its rate is 0 the configured format stands in, so
// an offset can be shown and typed before any timecode arrives.
std::pair<double, bool> TimecodeModel::offsetFormat() const {
    if (timecode_.frameRate != 0.0)
        return {timecode_.frameRate, timecode_.dropFrame};
    if (!show_)
        return {0.0, false};
    return timecodetext::configuredFormat(show_->timecodeFormat());
}

QString TimecodeModel::offsetText(double frames) const {
    const auto [rate, dropFrame] = offsetFormat();
    // Without a rate the frame count is forced to 0, as an increment would otherwise pass on
    // frames that have no meaning.
    return timecodetext::format(rate != 0.0 ? nearestFrame(frames) : 0, dropFrame, rate);
}

QString TimecodeModel::offset() const { return offsetText(offset_ * offsetFormat().first); }

// Only returns the text and leaves offset_ alone. With 2 s at rate 25 and a step of 5 frames, it
// formats 50 + 5 = 55 frames.
QString TimecodeModel::offsetIncremented(qint64 frameCount) {
    return offsetText(offset_ * offsetFormat().first + static_cast<double>(frameCount));
}

QString TimecodeModel::offsetDecremented(qint64 frameCount) {
    return offsetText(offset_ * offsetFormat().first - static_cast<double>(frameCount));
}

// Rate 0 in the parsed result marks a text that could not be read; sendOffset uses the same test.
bool TimecodeModel::isValidOffset(QString timecode) {
    return Timecode::fromString(timecode.toStdString(), offsetFormat().first).frameRate != 0.0;
}

void TimecodeModel::sendOffset(QString timecode) {
    const Timecode parsed = Timecode::fromString(timecode.toStdString(), offsetFormat().first);
    if (parsed.frameRate == 0.0)
        return;
    VariantMap arguments;
    // The server takes seconds, so 50 frames at rate 25 are sent as 2.0. offset_ is not changed
    // here; it follows when the source reports its offset.
    arguments["offset"] = Variant(static_cast<double>(parsed.frameCount) / parsed.frameRate);
    invokeSceneMethod(QStringLiteral("/device/timecodes/sources/") + timecodeSource_,
                      QStringLiteral("setOffset"), arguments, tr("Set timecode offset"),
                      QStringLiteral("Failed to init InvokeMethodCommand"));
}

void TimecodeModel::sendTriggeringEnabled(bool enabled) {
    auto* command = new TriggeringEnabledCommand;
    command->init_cmd(enabled);
    Session::instance()->executeCommand(command);
}

// Reads everything anew. The timecode, status and offset steps run again inside
// onTimecodeSourceChanged, because the name of the source may have changed.
void TimecodeModel::onProviderReset() {
    onTimecodeChanged();
    onTimecodeSourceChanged();
    onTimecodeSourceStatusChanged();
    onOffsetChanged();
    onTimecodeEnabledChanged();
    onTriggeringEnabledChanged();
    updateTimecodeFormat();
}

void TimecodeModel::onTimecodeSourceChanged() {
    // The name must be stored before the calls below, since each of them asks selectedSource().
    timecodeSource_ = show_ ? show_->timecodeSource() : QString();
    Q_EMIT timecodeSourceChanged();
    onTimecodeChanged();
    onTimecodeSourceStatusChanged();
    onOffsetChanged();
}

// Without a selected source the last timecode is kept. The offset text depends on rate and
// drop-frame flag, so a change of either is announced as an offset change too. When the rate goes
// from 25 to 30, an offset of 2 s turns from 50 into 60 frames.
void TimecodeModel::onTimecodeChanged() {
    if (const auto source = selectedSource())
        timecode_ = source->timecode();
    if (timecode_.frameRate != lastRate_) {
        Q_EMIT offsetChanged();
        lastRate_ = timecode_.frameRate;
        Q_EMIT timecodeFormatChanged();
        if (timecode_.dropFrame != lastDropFrame_) {
            Q_EMIT offsetChanged();
            lastDropFrame_ = timecode_.dropFrame;
        }
        updateTimecodeFormat();
    } else if (timecode_.dropFrame != lastDropFrame_) {
        Q_EMIT offsetChanged();
        lastDropFrame_ = timecode_.dropFrame;
        updateTimecodeFormat();
    }
    Q_EMIT timecodeChanged();
}

// The text comes from the running rate when there is one: 25 gives "25", 23.976 keeps three
// decimals, and a drop-frame 29.97 gives "29.97 DF", with the decimal sign of the locale. With
// rate 0 or no selected source, the name of the configured format is used.
void TimecodeModel::updateTimecodeFormat() {
    const double rate = selectedSource() ? timecode_.frameRate : 0.0;
    const QLocale locale;
    QString text;
    if (rate != 0.0) {
        if (rate == 1000.0)
            text = tr("Realtime");
        else if (timecode_.dropFrame)
            text = QStringLiteral("%1 DF").arg(locale.toString(rate, 'f', 2));
        else if (std::abs(rate - 29.97) < 1e-9)
            text = QStringLiteral("%1 NDF").arg(locale.toString(29.97, 'f', 2));
        else
            text = locale.toString(rate, 'f', std::abs(rate - 23.976) < 1e-9 ? 3 : 0);
    } else {
        const std::optional<QString> name =
            show_ ? timecodetext::formatName(show_->timecodeFormat()) : std::nullopt;
        if (!name) {
            qWarning() << "Unable to read the timecode format from the user configuration";
            // The former text stays when no name can be found.
            return;
        }
        text = *name;
    }
    setTimecodeFormat(text);
}

// Returns whether the text changed. The offset is announced as well, because offsetFormat() may
// rest on the configured format.
bool TimecodeModel::setTimecodeFormat(QString newFormat) {
    if (newFormat == timecodeFormat_)
        return false;
    timecodeFormat_ = newFormat;
    Q_EMIT timecodeFormatChanged();
    Q_EMIT offsetChanged();
    return true;
}

void TimecodeModel::onOffsetChanged() {
    if (const auto source = selectedSource())
        offset_ = source->offset();
    Q_EMIT offsetChanged();
    Q_EMIT offsetZeroChanged();
}

void TimecodeModel::onTimecodeSourceStatusChanged() {
    const auto source = selectedSource();
    // Without a server the source is a placeholder, or the last server's object: its status
    // is nobody's, and a placeholder's default reads as synced.
    const ConnectionProvider* connection =
        Session::instance() ? Session::instance()->connectionProvider() : nullptr;
    // The order matters: a null source ends the test before isBound() is called. The next line
    // reads the source only when all conditions hold, so it needs no check of its own.
    statusKnown_ = source && source->isBound() && connection &&
                   connection->connectionStatus() == sessionConnection::ConnectionStatus::Connected;
    status_ = statusKnown_ ? source->status() : GUITimecodeSource::TimecodeSourceStatus::NoSignal;
    Q_EMIT timecodeSourceStatusChanged();
    Q_EMIT timecodeSourceStatusTextChanged();
    Q_EMIT timecodeSourceOkChanged();
}

// Without a show configuration the last value stays, but the signal is sent all the same; the
// triggering switch below works alike.
void TimecodeModel::onTimecodeEnabledChanged() {
    if (show_)
        timecodeEnabled_ = show_->timecodeEnabled();
    Q_EMIT timecodeEnabledChanged();
}

void TimecodeModel::onTriggeringEnabledChanged() {
    if (show_)
        triggeringEnabled_ = show_->triggeringEnabled();
    Q_EMIT triggeringEnabledChanged();
}

} // namespace tessarine

#include "moc_timecodemodel.cpp"
