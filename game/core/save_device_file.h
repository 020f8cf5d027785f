#pragma once
// The device save file: the record in the published MS-NRBF binary format, one object of
// class "KX.GameSave" with its members in declaration order, nested records and lists inside.
#include <string>
#include <string_view>

#include "game/core/save_record.h"

namespace kx {

/// The library name our writer records for the save classes.
inline constexpr const char* kSaveLibraryName = "KX, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

/// The bytes of the device file for `save`.
std::string EncodeDeviceFile(const GameSave& save);

/// Reads a device file onto a new record: members are mapped by name (missing ones keep the
/// new record's values, extra ones are skipped); nested records may be inline or references.
/// False, with the reason in `error`, for any malformed, truncated or over-limit file, a
/// member of the wrong kind, or an enumeration number that is not a value.
/// A record whose cloud text would be longer than `SaveLimits::kMaxTextBytes` is refused too,
/// so that every record read can be written in both forms and read back.
bool DecodeDeviceFile(std::string_view bytes, GameSave* save, std::string* error = nullptr);

/// True when both forms of `save`, the device file and the cloud text, fit
/// `SaveLimits::kMaxTextBytes`; else false with the form that does not.
bool FitsBothForms(const GameSave& save, std::string* error = nullptr);

}  // namespace kx
