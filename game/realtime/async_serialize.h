#pragma once
// The record XML forms on a worker thread, for records nobody else touches meanwhile.
#include <future>
#include <string>
#include <string_view>

#include "game/realtime/record_xml.h"

namespace kx::realtime::Data {

/// `Serialize(record)` on a worker thread; the future holds the text or the XmlError.
template <class T>
std::future<std::string> SerializeAsync(T record) {
  return std::async(std::launch::async, [r = std::move(record)] { return Serialize(r); });
}

/// `Deserialize<T>(xml)` on a worker thread; the future holds the record or the XmlError.
template <class T>
std::future<T> DesrializeAsync(std::string xml) {
  return std::async(std::launch::async, [x = std::move(xml)] { return Deserialize<T>(x); });
}

}  // namespace kx::realtime::Data
