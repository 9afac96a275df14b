// Which typed characters the number box (编辑框1) lets in, for every front end.
#pragma once

// Digits and '-' go in, and so do characters below 32: Backspace and the
// Ctrl combinations (copy, paste, cut) are editing keys, not text. Everything
// else is dropped without a sound.
constexpr bool numberBoxTakes(char32_t typed) {
  return typed < 32 || typed == U'-' || (typed >= U'0' && typed <= U'9');
}
