/*
 * Gives FileCache its view of the disk: a stamp from stat to tell whether a file changed, and the
 * file's bytes when it must be read.
 */
#include "backend/local/file_cache.h"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <fstream>

namespace backend::local {

std::optional<FileStamp> FileStamp::Of(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileStamp{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<int64_t>(st.st_size),
                   static_cast<int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
                   static_cast<int64_t>(st.st_ctim.tv_sec) * 1'000'000'000 + st.st_ctim.tv_nsec};
}

bool FileStamp::Settled() const {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const int64_t nowNs = static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
  // The later of the two times counts, and one ahead of the clock is not settled, so the file is
  // read again.
  return std::max(modifiedNs, changedNs) <= nowNs - 1'000'000'000;
}

std::optional<std::string> ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // One read of the whole file into a string of its size.
  const auto size = in.tellg();
  std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  in.seekg(0);
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // The file was opened at its end, so tellg gave the size; if it shrank before the read, this
  // drops the unfilled zero bytes.
  text.resize(static_cast<size_t>(in.gcount()));
  return text;
}

}  // namespace backend::local
