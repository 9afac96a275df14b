// Whether a pattern finds exactly the same matches when it is run over the
// bytes of a GBK text as when it is run over the text's characters, provided
// every match starts, and every group starts and ends, where a character
// starts (which the byte search checks).
//
// That holds for patterns made only of:
//   - ASCII characters that stand for themselves, plain or escaped;
//   - \s, \d and \w, which never take a character beyond ASCII;
//   - groups, ( ) and (?: ), without a quantifier;
//   - the anchors ^ and $;
//   - runs of any characters, .*? .* .+? .+, each followed (past any group's
//     opening or closing) by \s, \d, $, the pattern's end or a character
//     below 0x40.
// Each ASCII item then takes one byte that is a whole character, since a
// non-ASCII byte of GBK never decodes to an ASCII character or to one that
// matches an ASCII letter without case. A run can end inside a two-byte
// character only where the next item takes a byte of 0x40 or above, which is
// what the rule on what follows a run excludes; a match that ends there
// anyway is caught by the check. Anything else (classes, alternation, other
// quantifiers, other escapes, options inside the pattern) can count or take
// characters differently, and such a pattern keeps the search over
// characters.
#pragma once

#include <string_view>

bool isByteExactPattern(std::string_view pattern);
