#include "export/atomic_file.h"

#include <cstdint>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The file `path` finally names: every symlink followed, a relative one from
// its own folder. A loop ends after as many steps as the system allows, and
// the status of what it reached then reports the loop.
fs::path finalTarget(fs::path path) {
  constexpr int kMostLinks = 40;
  for (int links = 0; links < kMostLinks; ++links) {
    std::error_code error;
    if (!fs::is_symlink(path, error)) break;
    const fs::path link = fs::read_symlink(path, error);
    if (error) break;
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return path;
}

// A name in `folder` that no other writer picks, so the final rename never
// crosses file systems. Its length is fixed: a long target name must not make
// it too long for the folder.
fs::path temporaryPathIn(const fs::path& folder) {
  std::random_device device;
  const std::uint64_t random = (std::uint64_t{device()} << 32) | device();
  std::string name = ".mernalt-";
  for (int i = 0; i < 16; ++i) name += "0123456789abcdef"[(random >> (4 * i)) & 0xF];
  return folder / (name + ".tmp");
}

fs::path folderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

}  // namespace

std::optional<Utf8> AtomicFile::open(const fs::path& path) {
  abandon();
  target_ = finalTarget(path);
  std::error_code error;
  const fs::file_status status = fs::status(target_, error);
  if (error && error != std::errc::no_such_file_or_directory) return Utf8(error.message());
  if (fs::exists(status) && !fs::is_regular_file(status)) return file_.openExisting(target_);
  const fs::path temporary = temporaryPathIn(folderOf(target_));
  if (std::optional<Utf8> failure = file_.createNew(temporary)) return failure;
  temporary_ = temporary;  // only now is it ours to remove
  return std::nullopt;
}

std::optional<Utf8> AtomicFile::append(std::string_view bytes) { return file_.write(bytes); }

std::optional<Utf8> AtomicFile::commit() {
  if (temporary_.empty()) return file_.close();
  std::optional<Utf8> failure = file_.flushToDisk();
  // A full disk may only show when the file is closed.
  if (std::optional<Utf8> closing = file_.close(); !failure) failure = closing;
  if (!failure) failure = replaceFile(temporary_, target_);
  if (failure) {
    abandon();
    return failure;
  }
  temporary_.clear();
  flushFolder(folderOf(target_));
  return std::nullopt;
}

void AtomicFile::abandon() {
  file_.close();
  if (temporary_.empty()) return;
  std::error_code ignored;  // nothing to remove when it was never made
  fs::remove(temporary_, ignored);
  temporary_.clear();
}

std::optional<Utf8> writeFileAtomically(const fs::path& path, std::string_view bytes) {
  AtomicFile file;
  std::optional<Utf8> failure = file.open(path);
  if (!failure) failure = file.append(bytes);
  if (!failure) failure = file.commit();
  return failure;  // the destructor removes what a failure left
}
