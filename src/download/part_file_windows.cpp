// The .part file through the Win32 API: CREATE_NEW for creating, a handle
// opened on the name itself (FILE_FLAG_OPEN_REPARSE_POINT) for reopening,
// MoveFileExW without MOVEFILE_REPLACE_EXISTING for the rename. Paths go to
// the system in their \\?\ form, so a long folder name with a long song name
// is not cut off at MAX_PATH.
#include <windows.h>

#include <algorithm>

#include "common/windows_text.h"
#include "download/part_file.h"
#include "download/song_names.h"

namespace {

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

FileError errorOf(DWORD error) {
  FileError failure;
  failure.reason = systemMessage(error);
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      failure.kind = FileError::Kind::kNotFound;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      failure.kind = FileError::Kind::kExists;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      failure.kind = FileError::Kind::kDiskFull;
      break;
    default:
      failure.kind = FileError::Kind::kOther;
  }
  return failure;
}

// `path` as the system should get it: an absolute path in its \\?\ form
// (which also keeps the system from reading device names into it), any
// other as it is.
std::wstring systemPath(const std::filesystem::path& path) {
  std::filesystem::path normal = path.lexically_normal();
  normal.make_preferred();
  const std::wstring text = normal.wstring();
  if (text.starts_with(LR"(\\?\)")) return text;
  if (text.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + text.substr(2);
  if (text.size() >= 3 && text[1] == L':' && text[2] == L'\\') return LR"(\\?\)" + text;
  return text;
}

bool moveToEnd(HANDLE file, std::uint64_t& end) {
  LARGE_INTEGER zero{};
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(file, zero, &position, FILE_END)) return false;
  end = static_cast<std::uint64_t>(position.QuadPart);
  return true;
}

}  // namespace

NameLimit folderNameLimit() { return {NameLimit::Unit::kUtf16Units, 255}; }

PartFile::~PartFile() { close(); }

std::optional<FileError> PartFile::create(const std::filesystem::path& path) {
  const HANDLE file =
      CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return errorOf(GetLastError());
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = 0;
  return std::nullopt;
}

std::optional<FileError> PartFile::openExisting(const std::filesystem::path& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a symbolic link or junction itself,
  // which the checks below then refuse, instead of what it points to.
  const HANDLE file =
      CreateFileW(systemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return errorOf(GetLastError());
  BY_HANDLE_FILE_INFORMATION information{};
  const bool plainFile =
      GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &information) &&
      (information.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ==
          0;
  std::uint64_t end = 0;
  if (!plainFile || !moveToEnd(file, end)) {
    const DWORD error = plainFile ? GetLastError() : ERROR_CANT_RESOLVE_FILENAME;
    CloseHandle(file);
    return errorOf(error);
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  size_ = end;
  return std::nullopt;
}

std::optional<FileError> PartFile::readStart(std::string& bytes, std::size_t most) {
  bytes.resize(most);
  std::size_t got = 0;
  while (got < most) {
    // An offset in OVERLAPPED reads from there on a synchronous handle too;
    // it moves the file pointer, which goes back to the end afterwards.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(got);
    DWORD n = 0;
    if (!ReadFile(native(handle_), bytes.data() + got, static_cast<DWORD>(most - got), &n, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      bytes.clear();
      return errorOf(error);
    }
    if (n == 0) break;
    got += n;
  }
  bytes.resize(got);
  std::uint64_t end = 0;
  if (!moveToEnd(native(handle_), end)) return errorOf(GetLastError());
  return std::nullopt;
}

std::optional<FileError> PartFile::truncate() {
  LARGE_INTEGER zero{};
  if (!SetFilePointerEx(native(handle_), zero, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(native(handle_))) {
    return errorOf(GetLastError());
  }
  size_ = 0;
  return std::nullopt;
}

std::optional<FileError> PartFile::append(std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(native(handle_), bytes.data(), chunk, &written, nullptr)) {
      return errorOf(GetLastError());
    }
    bytes.remove_prefix(written);
    size_ += written;
  }
  return std::nullopt;
}

std::optional<FileError> PartFile::close() {
  if (!isOpen()) return std::nullopt;
  const BOOL closed = CloseHandle(native(handle_));
  handle_ = kNoHandle;
  if (!closed) return errorOf(GetLastError());
  return std::nullopt;
}

bool nameTaken(const std::filesystem::path& path) {
  // The attributes of a link are its own: it is not followed.
  return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<FileError> renameWithoutReplacing(const std::filesystem::path& from,
                                                const std::filesystem::path& to) {
  if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), 0)) return std::nullopt;
  return errorOf(GetLastError());
}

void removeFile(const std::filesystem::path& path) { DeleteFileW(systemPath(path).c_str()); }
