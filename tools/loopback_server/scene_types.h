#pragma once
// The types of the loopback server's scene: the SDK's own device tree (object model, scene
// objects, timecode sources). Clients that mirror the scene register the same types.
namespace tessarine {

// Once per process; the types an application registers may be there already.
void registerLoopbackSceneTypes();

// The same types, each building placeholders, as a client that mirrors the scene holds them
// (the desktop program's way). Once per process.
void registerLoopbackPlaceholderTypes();

} // namespace tessarine
