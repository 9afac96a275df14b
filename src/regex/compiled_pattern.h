// One pattern compiled for RegexObject's two ways of searching: over the
// text's characters (PCRE2, 16-bit, UTF) and over its GBK bytes (PCRE2,
// 8-bit), the second only for patterns where both find the same matches
// (byte_exact_pattern.h). Immutable once built: copies of a RegexObject share
// it.
#pragma once

#include <cstdint>
#include <memory>

#include "common/text.h"

struct pcre2_real_code_8;
struct pcre2_real_code_16;

struct PatternOptions {
  bool caseless = true;
  bool multiline = true;

  bool operator==(const PatternOptions&) const = default;
};

struct CompiledPattern {
  Text pattern;  // GBK, as given
  PatternOptions options;
  std::uint32_t captureCount = 0;
  std::shared_ptr<pcre2_real_code_16> characters;  // never null
  std::shared_ptr<pcre2_real_code_8> bytes;        // null: search the characters only
  bool bytesJitted = false;                        // `bytes` has machine code of its own

  // Null when the pattern does not compile over characters.
  static std::shared_ptr<const CompiledPattern> build(const Text& pattern, PatternOptions options);
};
