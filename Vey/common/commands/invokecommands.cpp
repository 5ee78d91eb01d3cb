/*
 * Wraps single method calls on server objects: every initializer sets the undo text and passes a
 * fixed method name with named arguments to InvokeMethodCommand::init, whose result it returns.
 * None of them registers an undo call itself. Most take the target object from the caller, while
 * PlayMediaCommand builds the player's path and looks the object up in the session's object tree.
 * The method and argument names are what gets sent, so they have to match the object's type on the
 * server.
 */
#include "common/commands/invokecommands.h"

#include "common/commands/commandids.h"
#include "common/models/objecttreemodel.h"
#include "common/session/session.h"
#include "util/mediautils.h"

#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>

namespace tessarine {

namespace {

// The context is passed by hand because these classes carry no Q_OBJECT, so a plain tr() would not
// look under their own names.
QString commandText(const char* context, const char* text) {
    return QCoreApplication::translate(context, text);
}

// Variants take text as std::string; UTF-8 keeps show names outside ASCII intact.
std::string showNameUtf8(const QString& text) { return text.toUtf8().toStdString(); }

} // namespace

bool SeekCommand::init(Object* object, double position) {
    // Tested before anything is set, so a refused seek leaves the command as it was. Position 0 is
    // accepted.
    if (position < 0)
        return false;
    setText(commandText("SeekCommand", "Seek media"));
    // The base has to be named: the two-argument init of this class hides the inherited one.
    return InvokeMethodCommand::init(object, "seekMedia", {{"mediaPosition", Variant(position)}});
}

int SeekCommand::id() const { return SeekCommandId; }

bool TakeCommand::initTake(Object* object, bool mode, TakeStartPoint startPoint,
                           TransitionType transitionType, double transitionDuration) {
    // Both enums travel as the text that toStr gives, not as numbers, so a change to those texts
    // changes what the server receives. The duration is passed on unchecked.
    setText(commandText("TakeCommand", "Take"));
    return InvokeMethodCommand::init(
        object, "take",
        {{"mode", Variant(mode)},
         {"startPoint", Variant(std::string(toStr(startPoint)))},
         {"transitionType", Variant(std::string(toStr(transitionType)))},
         {"transitionDuration", Variant(transitionDuration)}});
}

int TakeCommand::id() const { return TakeCommandId; }

bool StepCommand::init(Object* object, int frameCount) {
    if (frameCount == 0)
        return false;
    // Only single steps get a direction in their text: -1 reads "Previous frame", 1 reads "Next
    // frame", and -5 or 12 both read "Step multiple frames". The signed count itself is sent
    // unchanged.
    setText(frameCount == -1  ? commandText("StepCommand", "Previous frame")
            : frameCount == 1 ? commandText("StepCommand", "Next frame")
                              : commandText("StepCommand", "Step multiple frames"));
    return InvokeMethodCommand::init(object, "step", {{"frameCount", Variant(frameCount)}});
}

int StepCommand::id() const { return StepCommandId; }

bool SelectAudioDeviceCommand::initialize(Object* object, const std::string& device) {
    setText(commandText("SelectAudioDeviceCommand", "Select audio device"));
    return InvokeMethodCommand::init(object, "selectAudioDevice", {{"device", Variant(device)}});
}

int SelectAudioDeviceCommand::id() const { return SelectAudioDeviceCommandId; }

bool ClearShowCommand::initialize(Object* object, const QString& showName) {
    setText(commandText("ClearShowCommand", "Clear show"));
    // The name is not checked here; an empty one is sent as well.
    return InvokeMethodCommand::init(object, "clearShow", {{"showName", Variant(showNameUtf8(showName))}});
}

int ClearShowCommand::id() const { return ClearShowCommandId; }

bool RevertShowCommand::initialize(Object* object, const QString& showName) {
    setText(commandText("RevertShowCommand", "Revert show"));
    return InvokeMethodCommand::init(object, "revertShow",
                                     {{"showName", Variant(showNameUtf8(showName))}});
}

int RevertShowCommand::id() const { return RevertShowCommandId; }

bool SaveShowCommand::initialize(Object* object, const QString& showName) {
    setText(commandText("SaveShowCommand", "Save show"));
    return InvokeMethodCommand::init(object, "saveShow", {{"showName", Variant(showNameUtf8(showName))}});
}

int SaveShowCommand::id() const { return SaveShowCommandId; }

// Both overloads reduce their target to a media URL and share play(); the overloads differ in the
// fourth argument, a slot number or an entry address.
bool PlayMediaCommand::initialize(bool preview, int player, int collection, int slot) {
    return play(preview, player, media::MediaUtils::toSlotUrl(collection, slot));
}

bool PlayMediaCommand::initialize(bool preview, int player, int playlist,
                                  const EntryAddress& address) {
    return play(preview, player, media::MediaUtils::toEntryUrl(playlist, address));
}

// The text, URL, arguments and path are stored before the object is looked up. If the lookup
// fails, they stay set but the base init is not reached, and the caller gets false.
bool PlayMediaCommand::play(bool preview, int player, const QString& url) {
    setText(commandText("PlayMediaCommand", "Play media"));
    mediaUrl_ = url.toUtf8();
    playArguments_["mediaUrl"] = Variant(mediaUrl_.toStdString());
    // Player 2 gives "/device/players/2/preview" with preview set and "/device/players/2/program"
    // without it.
    playerPath_ = QByteArray("/device/players/") + QByteArray::number(player) +
                  (preview ? "/preview" : "/program");
    if (Object* object = getObjectForPath(QString::fromUtf8(playerPath_)))
        return init(object, "playMedia", playArguments_);
    const std::string message = "Playback object for index '" + std::to_string(player) + "' not found";
    Log::write_line(LogLevel::ERROR, TLOG_LOC, std::string_view{}, message.c_str());
    return false;
}

int PlayMediaCommand::id() const { return PlayMediaCommandId; }

Object* PlayMediaCommand::getObjectForPath(const QString& path) {
    Object* object = nullptr;
    Session* const session = Session::instance();
    // A missing session, a missing model, an invalid index and an index without an object all
    // leave the pointer null, so the single warning below covers them.
    if (ObjectTreeModel* model = session ? session->objectTreeModel() : nullptr) {
        const QModelIndex index = model->index(path);
        if (index.isValid())
            object = static_cast<Object*>(index.data(ObjectTreeModel::ObjectRole).value<void*>());
    }
    if (!object)
        qWarning() << "No object found for path" << path;
    return object;
}

} // namespace tessarine
