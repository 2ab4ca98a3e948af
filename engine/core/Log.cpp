#include "engine/core/Log.h"

#include <cstdio>

namespace engine {
namespace {
LogSink g_sink;
LogLevel g_echoLevel = LogLevel::Info;

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
    }
}
} // namespace

void logAt(LogLevel level, std::string_view message) {
    if (g_sink) g_sink(level, message);
    if (level >= g_echoLevel) std::fprintf(stderr, "[t2] %s%.*s\n", prefix(level), int(message.size()), message.data());
}

void log(std::string_view message) { logAt(LogLevel::Info, message); }
void logWarning(std::string_view message) { logAt(LogLevel::Warning, message); }
void logError(std::string_view message) { logAt(LogLevel::Error, message); }

LogSink setLogSink(LogSink sink) {
    LogSink old = std::move(g_sink);
    g_sink = std::move(sink);
    return old;
}

void setLogEchoLevel(LogLevel level) { g_echoLevel = level; }

} // namespace engine
