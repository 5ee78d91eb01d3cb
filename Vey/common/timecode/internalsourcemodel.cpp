/*
 * Follows the show's timecode source and the generator's timecode, and sends commands for the
 * generator to the server. Changes arrive through the two change slots, and a reset of either
 * object runs both. Typed text goes through readTimecode() for display as well as for a jump, so
 * both read it alike. The commands share invokeGenerator(), which runs them through
 * invokeSceneMethod().
 */
#include "common/timecode/internalsourcemodel.h"

#include "common/session/guishowconfiguration.h"
#include "common/session/guitimecodesource.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/timecode/sceneinvocation.h"
#include "common/timecode/timecodeformattext.h"

#include <cmath>

namespace tessarine {

InternalSourceModel::InternalSourceModel(QObject* parent)
    : QObject(parent),
      sceneObjects_(Session::instance() ? Session::instance()->sceneObjectProvider() : nullptr) {
    // Without a session or provider nothing is connected and the model keeps its default values.
    if (!sceneObjects_)
        return;
    show_ = sceneObjects_->showConfiguration();
    generator_ = sceneObjects_->generatorTimecodeSource();
    if (show_) {
        connect(show_.get(), &GUIShowConfiguration::timecodeSourceChanged, this,
                &InternalSourceModel::onTimecodeSourceChanged);
        connect(show_.get(), &SceneObjectWrapper::reset, this,
                &InternalSourceModel::onProviderReset);
    }
    if (generator_) {
        connect(generator_.get(), &GUITimecodeSource::timecodeChanged, this,
                &InternalSourceModel::onTimecodeChanged);
        connect(generator_.get(), &SceneObjectWrapper::reset, this,
                &InternalSourceModel::onProviderReset);
    }
    // Loads the initial state through the same path as a later reset.
    onProviderReset();
}

InternalSourceModel::~InternalSourceModel() = default;

bool InternalSourceModel::internalTimecodeSource() const {
    return timecodeSource_ == timecodetext::kGeneratorSource;
}

void InternalSourceModel::onProviderReset() {
    onTimecodeSourceChanged();
    onTimecodeChanged();
}

void InternalSourceModel::onTimecodeSourceChanged() {
    // Without a show configuration the source is empty. The signal follows each call, even if the
    // source stayed the same.
    timecodeSource_ = show_ ? show_->timecodeSource() : QString();
    Q_EMIT internalTimecodeSourceChanged();
}

void InternalSourceModel::onTimecodeChanged() {
    if (generator_)
        timecode_ = generator_->timecode();
    // Advancing frames alone signal nothing; only a new rate or drop-frame flag does. As lastRate_
    // starts at 0, a first timecode at 25 frames per second counts as a format change.
    if (timecode_.frameRate != lastRate_) {
        Q_EMIT internalTimecodeFormatChanged();
        lastRate_ = timecode_.frameRate;
    }
    if (timecode_.dropFrame != lastDropFrame_) {
        Q_EMIT internalTimecodeFormatChanged();
        lastDropFrame_ = timecode_.dropFrame;
    }
}

Timecode InternalSourceModel::readTimecode(const QString& text) const {
    const Timecode current = generator_ ? generator_->timecode() : Timecode{};
    double rate = current.frameRate;
    // A generator that reports no rate yet falls back on the format configured in the show. If
    // that gives 0 too, the text cannot be read and the result is invalid.
    if (rate == 0.0 && show_)
        rate = timecodetext::configuredFormat(show_->timecodeFormat()).first;
    if (rate == 0.0)
        return {};
    const Timecode typed = Timecode::fromString(text.toStdString(), rate);
    if (typed.frameRate == 0.0)
        return {};
    const double seconds = static_cast<double>(typed.frameCount) / typed.frameRate;
    // Goes through seconds in case the parsed value carries another rate: 300 frames at 30 are 10
    // s, which make 250 frames at 25. Rounding keeps a product such as 249.9999 from losing a
    // frame.
    return Timecode{std::llround(seconds * rate), rate, current.dropFrame};
}

QString InternalSourceModel::updateTimecode(QString timecode) {
    const Timecode read = readTimecode(timecode);
    if (!read.isValid())
        return timecode;
    return timecodetext::format(read.frameCount, read.dropFrame, read.frameRate);
}

// A null currentTime leaves that argument out, as play, pause and stop do; only the jump passes
// one.
void InternalSourceModel::invokeGenerator(const QString& method, const char* undoText,
                                          double* currentTime) {
    VariantMap arguments;
    arguments["timecodeSourceId"] = Variant(timecodetext::kGeneratorSource.toStdString());
    if (currentTime)
        arguments["currentTime"] = Variant(*currentTime);
    invokeSceneMethod(QStringLiteral("/device/timecodes"), method, arguments,
                      QString::fromUtf8(undoText),
                      QStringLiteral("Failed to init ") + method + QStringLiteral(" command"));
}

void InternalSourceModel::sendPlay() {
    invokeGenerator(QStringLiteral("playTimecode"), "Start internal timecode generator", nullptr);
}

void InternalSourceModel::sendPause() {
    invokeGenerator(QStringLiteral("pauseTimecode"), "Pause internal timecode generator", nullptr);
}

void InternalSourceModel::sendStop() {
    invokeGenerator(QStringLiteral("stopTimecode"), "Stop internal timecode generator", nullptr);
}

void InternalSourceModel::sendJumpTo(QString timecode) {
    // A text that is no timecode would otherwise jump the generator to midnight.
    const Timecode read = readTimecode(timecode);
    if (!read.isValid())
        return;
    // The server is sent seconds, not frames: 250 frames at 25 become 10.0. The check above also
    // keeps a rate of 0 out of this division.
    double seconds = static_cast<double>(read.frameCount) / read.frameRate;
    invokeGenerator(QStringLiteral("setTimecodeCurrentTime"),
                    "Jump to timecode in internal timecode generator", &seconds);
}

} // namespace tessarine

#include "moc_internalsourcemodel.cpp"
