/*
 * Sends each line to the newest LogCapture, or to stderr when there is none. Captures chain
 * through previous_, so they must end in the reverse order of their creation.
 */
#include "engine/core/log.h"

#include <cstdio>

namespace kx {
namespace {
std::mutex g_capture_mutex;
LogCapture* g_capture = nullptr;

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void Log(LogLevel level, std::string_view message) {
  std::lock_guard lock(g_capture_mutex);
  if (g_capture) {
    // The global lock is taken before the capture's own. Code holding a capture's mutex_ must
    // therefore not log, or two threads could deadlock.
    std::lock_guard inner(g_capture->mutex_);
    g_capture->lines_.push_back({level, std::string(message)});
    return;
  }
  // The precision bounds the output, since a string_view need not end in a zero byte.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
}

LogCapture::LogCapture() {
  std::lock_guard lock(g_capture_mutex);
  previous_ = g_capture;
  g_capture = this;
}

LogCapture::~LogCapture() {
  std::lock_guard lock(g_capture_mutex);
  g_capture = previous_;
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) return true;
  return false;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace kx
