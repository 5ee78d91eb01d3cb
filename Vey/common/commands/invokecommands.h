#pragma once
// Method calls with a fixed method, arguments and undo text: seek, take, step, audio device,
// show handling and playing a slot or playlist entry on a player's feed.
#include "common/commands/invokemethodcommand.h"

#include <QtCore/QByteArray>

#include <string>

namespace tessarine {

class EntryAddress;
enum class TakeStartPoint : int32_t;
enum class TransitionType : int32_t;

class VEY_EXPORT SeekCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    // Refuses a negative position.
    bool init(Object* object, double position);
    int id() const override;
};

class VEY_EXPORT TakeCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    bool initTake(Object* object, bool mode, TakeStartPoint startPoint,
                  TransitionType transitionType, double transitionDuration);
    int id() const override;
};

class VEY_EXPORT StepCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    // Refuses a count of 0.
    bool init(Object* object, int frameCount);
    int id() const override;
};

class VEY_EXPORT SelectAudioDeviceCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    bool initialize(Object* object, const std::string& device);
    int id() const override;
};

class VEY_EXPORT ClearShowCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    bool initialize(Object* object, const QString& showName);
    int id() const override;
};

class VEY_EXPORT RevertShowCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    bool initialize(Object* object, const QString& showName);
    int id() const override;
};

class VEY_EXPORT SaveShowCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    bool initialize(Object* object, const QString& showName);
    int id() const override;
};

class VEY_EXPORT PlayMediaCommand : public InvokeMethodCommand {
public:
    using InvokeMethodCommand::InvokeMethodCommand;
    bool initialize(bool preview, int player, int collection, int slot);
    bool initialize(bool preview, int player, int playlist, const EntryAddress& address);
    int id() const override;
    // The object at a scene path through the session's object tree model; null with a warning.
    Object* getObjectForPath(const QString& path);

private:
    bool play(bool preview, int player, const QString& url);

    QByteArray playerPath_;
    QByteArray mediaUrl_;
    VariantMap playArguments_;
};

} // namespace tessarine
