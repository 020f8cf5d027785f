#pragma once
// JSON text of the save records: the cloud file "playerdata.json" and the device-only record.
// Keys are the field names in declaration order, enumerations are numbers, and the writer is
// deterministic, so an unchanged record gives the same text.
#include <string>
#include <string_view>

#include "game/core/save_record.h"

namespace kx {

/// The cloud text of `save`. A record holding no array in a field writes an empty array.
std::string GameSaveToJson(const GameSave& save);

/// Overwrites the fields of `*save` that `text` holds; missing keys (and JSON nulls) keep
/// their values, unknown keys are ignored, nested records start from their new values.
/// False, with `error` naming the key, for malformed text, a value of the wrong type, an
/// enumeration number that is not a value, a size over `SaveLimits`, or a record whose device
/// file would exceed the text limit; `*save` is then unchanged.
bool GameSaveFromJson(std::string_view text, GameSave* save, std::string* error = nullptr);

std::string LocalSaveDataToJson(const LocalSaveData& data);
/// As `GameSaveFromJson`, for the device-only record.
bool LocalSaveDataFromJson(std::string_view text, LocalSaveData* data, std::string* error = nullptr);

}  // namespace kx
