// Diagnostic log: one line per message, to stderr and to an optional sink.
// Game code logs progress markers ("Upgradable.Start") and failures it skips.
#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

void log(std::string_view message);
void logWarning(std::string_view message);
void logError(std::string_view message);
void logAt(LogLevel level, std::string_view message);

// A sink sees every line; tests install one to read what was logged.
// Passing an empty function removes it. Returns the previous sink.
using LogSink = std::function<void(LogLevel, std::string_view)>;
LogSink setLogSink(LogSink sink);

// Lines below this level are not echoed to stderr (the sink still sees them).
void setLogEchoLevel(LogLevel level);

} // namespace engine
