/*
 * Compiles one GBK pattern with PCRE2 in up to two forms. The character form is UTF-16 in UTF mode
 * and is required: build returns null when it fails. The byte form is compiled only when
 * isByteExactPattern accepts the pattern. A failed byte compile, or one with a different capture
 * count, leaves `bytes` null, so searches fall back to characters. Both forms treat only a line
 * feed as a newline, so dot and the multiline anchors see the same line ends.
 */
#include "regex/compiled_pattern.h"

#define PCRE2_CODE_UNIT_WIDTH 0  // both widths, by their full names
#include <pcre2.h>

#include "common/gbk.h"
#include "regex/byte_exact_pattern.h"

namespace {

// Only these two options become compile flags; PCRE2_UTF is added by the character form alone.
std::uint32_t flags(PatternOptions options) {
  std::uint32_t out = 0;
  if (options.caseless) out |= PCRE2_CASELESS;
  if (options.multiline) out |= PCRE2_MULTILINE;
  return out;
}

std::shared_ptr<pcre2_code_16> compileCharacters(const Text& pattern, PatternOptions options) {
  std::unique_ptr<pcre2_compile_context_16, void (*)(pcre2_compile_context_16*)> context(
      pcre2_compile_context_create_16(nullptr), &pcre2_compile_context_free_16);
  if (!context) return nullptr;
  pcre2_set_newline_16(context.get(), PCRE2_NEWLINE_LF);  // the dot stops only at line feeds
  // The character form searches UTF-16 text, so the GBK pattern is converted first.
  const std::u16string units = gbkToUtf16(pattern);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  std::shared_ptr<pcre2_code_16> code(
      pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(units.data()), units.size(),
                       PCRE2_UTF | flags(options), &errorCode, &errorOffset, context.get()),
      &pcre2_code_free_16);
  if (!code) return nullptr;
  pcre2_jit_compile_16(code.get(), PCRE2_JIT_COMPLETE);  // falls back to the interpreter
  return code;
}

// Not UTF: each byte is one code unit, as the GBK text holds it. `jitted`
// tells whether the JIT compiled it.
std::shared_ptr<pcre2_code_8> compileBytes(const Text& pattern, PatternOptions options,
                                           bool& jitted) {
  std::unique_ptr<pcre2_compile_context_8, void (*)(pcre2_compile_context_8*)> context(
      pcre2_compile_context_create_8(nullptr), &pcre2_compile_context_free_8);
  if (!context) return nullptr;
  pcre2_set_newline_8(context.get(), PCRE2_NEWLINE_LF);
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  std::shared_ptr<pcre2_code_8> code(
      pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern.data()), pattern.size(), flags(options),
                      &errorCode, &errorOffset, context.get()),
      &pcre2_code_free_8);
  if (!code) return nullptr;
  // bytesJitted is true only when the JIT returns 0; otherwise it stays false and the byte form
  // runs interpreted.
  jitted = pcre2_jit_compile_8(code.get(), PCRE2_JIT_COMPLETE) == 0;
  return code;
}

}  // namespace

std::shared_ptr<const CompiledPattern> CompiledPattern::build(const Text& pattern,
                                                              PatternOptions options) {
  auto compiled = std::make_shared<CompiledPattern>();
  compiled->pattern = pattern;
  compiled->options = options;
  compiled->characters = compileCharacters(pattern, options);
  // No character form means the pattern cannot be used at all.
  if (!compiled->characters) return nullptr;
  pcre2_pattern_info_16(compiled->characters.get(), PCRE2_INFO_CAPTURECOUNT,
                        &compiled->captureCount);
  if (isByteExactPattern(pattern)) {
    compiled->bytes = compileBytes(pattern, options, compiled->bytesJitted);
    std::uint32_t byteCaptures = 0;
    if (compiled->bytes) {
      pcre2_pattern_info_8(compiled->bytes.get(), PCRE2_INFO_CAPTURECOUNT, &byteCaptures);
      // Both forms must report the same number of groups, or a byte search would give a different
      // perMatch; on a mismatch the byte form is dropped.
      if (byteCaptures != compiled->captureCount) compiled->bytes.reset();
    }
  }
  return compiled;
}
