#pragma once
// The device tree the loopback server publishes until the SDK's own device objects serve it:
//   /device/system            LoopbackSystem (hostname; storages{}, jobs{})
//   /device/players/N         LoopbackPlayer (name, state, volume; take, mappings[], modelines[])
// Clients that mirror the scene register the same types and build placeholders of them.
#include "glimvane/core/object.h"

#include <string>

namespace tessarine {

class LoopbackStorage : public Object {
public:
    std::string label;
    long long capacity = 0;
    static void registerType();
};

class LoopbackJob : public Object {
public:
    std::string label;
    double progress = 0.0;
    static void registerType();
};

class LoopbackSystem : public Object {
public:
    std::string hostname = "loopback";
    LoopbackSystem();
    static void registerType();
};

class LoopbackPlayer : public Object {
public:
    std::string name;
    std::string state = "stopped";
    double volume = 1.0;
    LoopbackPlayer();
    static void registerType();
};

class LoopbackDevice : public Object {
public:
    LoopbackDevice();
    static void registerType();
};

// The object model's types, the scene's and the ones above, once per process.
void registerLoopbackSceneTypes();

} // namespace tessarine
