#pragma once
// The SDK's log entries in the program's own log: they take the road of Qt's messages under the
// category "sdk", so that the log file keeps them and the terminal shows what the log manager
// lets through there.
namespace tessarine {

void forwardSdkLogToQt();

} // namespace tessarine
