/*
 * Loads and saves come down to whole-file reads and replacements through two shared helpers.
 * Nothing is held in memory, so each call goes to the disk.
 */
#include "host/server_lobby_cache.h"

#include <fstream>
#include <sstream>
#include <system_error>

namespace host {

namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as empty text, just as an empty file does.
  if (!in) return {};
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool WriteAtomically(const std::filesystem::path& path, const std::string& text) {
  std::error_code ec;
  // The error is not checked here: without the folder, opening the temporary file fails and gives
  // false.
  std::filesystem::create_directories(path.parent_path(), ec);
  const auto temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out << text;
    out.flush();
    // Checked after the flush, so a buffered write error stops the rename.
    if (!out) return false;
  }
  std::filesystem::rename(temp, path, ec);
  return !ec;
}

}  // namespace

std::optional<std::string> ServerLobbyCache::GetVersion() const {
  std::string v = Read(folder_ / versionFile);
  if (v.empty()) return std::nullopt;
  return v;
}

bool ServerLobbyCache::SaveVersion(const std::string& version) const { return WriteAtomically(folder_ / versionFile, version); }

void ServerLobbyCache::ClearVersion() const {
  std::error_code ec;
  std::filesystem::remove(folder_ / versionFile, ec);
}

std::string ServerLobbyCache::Load() const { return Read(folder_ / dataFile); }

bool ServerLobbyCache::Save(const std::string& text) const { return WriteAtomically(folder_ / dataFile, text); }

}  // namespace host
