// The match server's disk copy of the lobby configuration: the last fresh
// document ("serverlobbydata.txt") and its version ("serverlobbyversion.txt")
// in the server's data folder. Each file is replaced atomically (a temporary
// file, then a rename), so a failed write leaves the old copy whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace host {

class ServerLobbyCache {
 public:
  static constexpr const char* dataFile = "serverlobbydata.txt";
  static constexpr const char* versionFile = "serverlobbyversion.txt";

  explicit ServerLobbyCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

  // The stored version; none when there is none.
  std::optional<std::string> GetVersion() const;
  bool SaveVersion(const std::string& version) const;
  void ClearVersion() const;
  // The stored document; empty when there is none.
  std::string Load() const;
  bool Save(const std::string& text) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace host
