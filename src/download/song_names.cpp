#include "download/song_names.h"

#include <set>

#include "common/utf8_path.h"
#include "download/audio_type.h"

namespace {

// One character of a UTF-8 text: its code point and how many bytes it takes.
struct Character {
  char32_t value = 0;
  std::size_t bytes = 1;
};

// The character starting at `at`, or nullopt when the byte there does not
// start a well-formed UTF-8 sequence (an overlong form, a surrogate, a value
// beyond U+10FFFF, a stray continuation byte or a cut-off sequence).
std::optional<Character> characterAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return Character{lead, 1};
  std::size_t length = 0;
  char32_t value = 0;
  char32_t least = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, least = 0x10000;
  } else {
    return std::nullopt;
  }
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return std::nullopt;
    value = (value << 6) | (byte(i) & 0x3F);
  }
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    return std::nullopt;
  }
  return Character{value, length};
}

std::size_t measure(const Character& c, NameLimit::Unit unit) {
  if (unit == NameLimit::Unit::kUtf8Bytes) return c.bytes;
  return c.value >= 0x10000 ? 2 : 1;  // a surrogate pair beyond the BMP
}

// Length of a well-formed UTF-8 text in the limit's unit.
std::size_t lengthOf(std::string_view text, NameLimit::Unit unit) {
  std::size_t length = 0;
  for (std::size_t at = 0; at < text.size();) {
    const Character c = characterAt(text, at).value_or(Character{});
    length += measure(c, unit);
    at += c.bytes;
  }
  return length;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool isForbidden(char32_t c) {
  return c < 0x80 &&
         std::string_view("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string_view::npos;
}

// Every character that no file system of ours takes, and every byte that is
// not UTF-8, as "_".
std::string withSafeCharacters(std::string_view name) {
  std::string safe;
  safe.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const std::optional<Character> c = characterAt(name, at);
    if (!c || isControl(c->value) || isForbidden(c->value)) {
      safe += '_';
      at += c ? c->bytes : 1;
    } else {
      safe.append(name, at, c->bytes);
      at += c->bytes;
    }
  }
  return safe;
}

// Windows drops trailing dots and spaces from a name, so "a." and "a" would
// be one file there.
void removeTrailingDotsAndSpaces(std::string& name) {
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithNoCase(std::string_view text, std::string_view lowerPrefix) {
  if (text.size() < lowerPrefix.size()) return false;
  for (std::size_t i = 0; i < lowerPrefix.size(); ++i) {
    if (asciiLower(text[i]) != lowerPrefix[i]) return false;
  }
  return true;
}

// Bytes of the Windows device name that `name` starts with, or 0. Windows
// opens the device for that name alone and with any extension, also with
// blanks before the dot.
std::size_t deviceNameLength(std::string_view name) {
  std::size_t length = 0;
  for (const std::string_view device : {"con", "prn", "aux", "nul"}) {
    if (startsWithNoCase(name, device)) length = 3;
  }
  for (const std::string_view port : {"com", "lpt"}) {
    if (!startsWithNoCase(name, port)) continue;
    if (name.size() > 3 && name[3] >= '0' && name[3] <= '9') length = 4;
    for (const std::string_view superscript : {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"}) {
      if (name.substr(3).starts_with(superscript)) length = 5;
    }
  }
  if (length == 0) return 0;
  std::size_t after = length;
  while (after < name.size() && name[after] == ' ') ++after;
  return (after == name.size() || name[after] == '.') ? length : 0;
}

// The longest text from the start of `text` that measures at most `most`,
// ending at a character boundary.
std::string cutTo(std::string_view text, std::size_t most, NameLimit::Unit unit) {
  std::size_t length = 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const Character c = characterAt(text, at).value_or(Character{});
    if (length + measure(c, unit) > most) break;
    length += measure(c, unit);
    at += c.bytes;
  }
  return std::string(text.substr(0, at));
}

// safeSongName, leaving `reserved` more units free for a number after it.
std::string safeName(std::string_view name, std::size_t number, NameLimit limit,
                     std::size_t reserved) {
  static const std::size_t kLongestSuffix =
      std::string_view(".").size() + kLongestAudioExtension + std::string_view(".part").size();
  const std::size_t room =
      limit.most > kLongestSuffix + reserved ? limit.most - kLongestSuffix - reserved : 0;

  std::string safe = withSafeCharacters(name);
  removeTrailingDotsAndSpaces(safe);
  if (const std::size_t device = deviceNameLength(safe); device > 0) {
    safe.insert(safe.begin() + static_cast<std::ptrdiff_t>(device), '_');
  }
  safe = cutTo(safe, room, limit.unit);
  removeTrailingDotsAndSpaces(safe);
  if (safe.empty() || !staysInFolder(safe)) {
    safe = "歌曲";
    safe += std::to_string(number);
  }
  return safe;
}

std::string folded(std::string_view name) {
  std::string result(name);
  for (char& c : result) c = asciiLower(c);
  return result;
}

std::string partNameOf(const std::string& stem, std::optional<std::string_view> extension) {
  return extension ? stem + "." + std::string(*extension) + ".part" : stem + ".part";
}

}  // namespace

std::string safeSongName(std::string_view name, std::size_t number, NameLimit limit) {
  return safeName(name, number, limit, 0);
}

bool staysInFolder(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  const std::filesystem::path folder("folder");
  const std::filesystem::path entry = pathFromUtf8(name);
  const std::filesystem::path joined = folder / entry;
  return joined.parent_path() == folder && joined.filename() == entry;
}

std::vector<SongFileNames> songFileNames(const std::vector<DownloadSong>& songs, NameLimit limit) {
  std::vector<SongFileNames> files;
  files.reserve(songs.size());
  std::set<std::string> stemsTaken;
  std::set<std::string> partsTaken;
  for (std::size_t i = 0; i < songs.size(); ++i) {
    SongFileNames file;
    file.addressExtension = extensionFromAddress(songs[i].address);
    file.stem = safeName(songs[i].name, i + 1, limit, 0);
    file.partName = partNameOf(file.stem, file.addressExtension);
    for (std::size_t copy = 2;
         stemsTaken.contains(folded(file.stem)) || partsTaken.contains(folded(file.partName));
         ++copy) {
      const std::string suffix = " (" + std::to_string(copy) + ")";
      file.stem = safeName(songs[i].name, i + 1, limit, lengthOf(suffix, limit.unit)) + suffix;
      file.partName = partNameOf(file.stem, file.addressExtension);
    }
    stemsTaken.insert(folded(file.stem));
    partsTaken.insert(folded(file.partName));
    files.push_back(std::move(file));
  }
  return files;
}
