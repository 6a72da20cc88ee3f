// SPDX-License-Identifier: GPL-3.0-or-later
#include "reg.h"

#include "Settings.h"

namespace fotarel {

namespace {

std::string Quoted(const char* text, const std::string& name) {
  return std::string(text) + " '" + name + "'";
}

// The store's own account names the settings file and gives the system's reason.
RegError Failed(const char* text, const std::string& name, const platform::SettingsError& error) {
  return RegError(Quoted(text, name) + ": " + error.what(), error.what());
}

// Opening a key creates it when missing; as with the registry, a failure to do so is not
// reported here: the store or read that follows reports its own.
void OpenKey(const std::string& key) {
  try {
    platform::CreateSettingsKey(key);
  } catch (const platform::SettingsError&) {
  }
}

}  // namespace

// The store creates the key together with the value, so there is no separate open step.
void WriteRegString(const std::string& Key, const std::string& Name, const std::string& Value) {
  std::string data = Value;
  data.push_back('\0');  // the one this procedure appends
  data.push_back('\0');  // the text value's own terminator
  try {
    platform::SetSetting(Key, Name, {platform::kTextValue, std::move(data)});
  } catch (const platform::SettingsError& error) {
    throw Failed("Failed to set data for", Name, error);
  }
}

std::string ReadRegString(const std::string& Key, const std::string& Name,
                          const std::string& Default) {
  OpenKey(Key);
  std::optional<platform::StoredValue> value;
  try {
    value = platform::GetSetting(Key, Name);
  } catch (const platform::SettingsError& error) {
    throw Failed("Failed to get data for", Name, error);
  }
  if (!value) return Default;
  if (value->data.empty()) return {};
  if (value->type != platform::kTextValue && value->type != platform::kExpandableTextValue)
    throw RegError(Quoted("Invalid data type for", Name));
  return value->data.substr(0, value->data.find('\0'));
}

}  // namespace fotarel
