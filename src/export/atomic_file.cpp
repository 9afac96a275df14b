#include "export/atomic_file.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <random>
#include <system_error>

#include "export/replace_file.h"

namespace {

// A name beside `path` that no other writer picks: the same folder, so the
// final rename never crosses file systems.
std::filesystem::path temporaryPathFor(const std::filesystem::path& path) {
  std::random_device device;
  const std::uint64_t random = (std::uint64_t{device()} << 32) | device();
  char hex[17];
  for (int i = 0; i < 16; ++i) hex[i] = "0123456789abcdef"[(random >> (4 * i)) & 0xF];
  hex[16] = '\0';
  std::filesystem::path temporary = path;
  temporary += std::string(".") + hex + ".tmp";
  return temporary;
}

// Why the stream failed, as the C library reported it.
std::string streamError(int error) {
  return error != 0 ? std::generic_category().message(error) : "Input/output error";
}

// Writes and closes the whole file; nullopt on success.
std::optional<std::string> writeWhole(const std::filesystem::path& path, std::string_view bytes) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) return streamError(errno);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.flush();
  // A full disk may only show when the last buffer is handed over at close.
  file.close();
  if (!file) return streamError(errno);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path,
                                               std::string_view bytes) {
  const std::filesystem::path temporary = temporaryPathFor(path);
  std::optional<std::string> failure = writeWhole(temporary, bytes);
  if (!failure) failure = replaceFile(temporary, path);
  if (failure) {
    std::error_code ignored;  // nothing to remove when it was never made
    std::filesystem::remove(temporary, ignored);
  }
  return failure;
}
