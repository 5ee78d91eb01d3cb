#pragma once
// The SDK's object types as the program's scene replica needs them.

namespace tessarine {

// Registers every SDK object type and gives each the one placeholder factory, so that whatever
// a server patch adds to the replica keeps the server's type and stores its properties as they
// come.
void initializeSdkTypes();

} // namespace tessarine
