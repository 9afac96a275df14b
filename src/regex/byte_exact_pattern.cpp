#include "regex/byte_exact_pattern.h"

#include <cstddef>

namespace {

// No byte below it can be the trail byte of a two-byte GBK character.
constexpr unsigned char kLowestTrailByte = 0x40;

bool isAsciiAlnum(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Walks the pattern one item at a time; any construct outside the accepted
// set ends the walk with a refusal.
class PatternWalk {
 public:
  explicit PatternWalk(std::string_view pattern) : pattern_(pattern) {}

  bool accepted() {
    while (at_ < pattern_.size()) {
      if (!item()) return false;
    }
    // A run may end the pattern; its end is then checked like a group's.
    return depth_ == 0;
  }

 private:
  // One item. A run must be followed by an item that no trail byte can match.
  bool item() {
    const auto c = static_cast<unsigned char>(pattern_[at_++]);
    if (c == 0 || c >= 0x80) return false;
    switch (c) {
      case '\\':
        return escape();
      case '(':
        if (next() == '?') {
          if (at_ + 1 >= pattern_.size() || pattern_[at_ + 1] != ':') return false;
          at_ += 2;
        }
        ++depth_;
        return true;  // a group's opening leaves a pending run pending
      case ')':
        return depth_-- > 0;
      case '.':
        return run();
      case '$':
        return follows(true);
      case '^':
        return follows(false);
      case '[':
      case '{':
      case '|':
      case '?':
      case '*':
      case '+':
        return false;
      default:
        return follows(c < kLowestTrailByte);
    }
  }

  bool escape() {
    if (at_ >= pattern_.size()) return false;
    const auto c = static_cast<unsigned char>(pattern_[at_++]);
    if (c >= 0x80) return false;
    if (!isAsciiAlnum(c)) return follows(c < kLowestTrailByte);  // an escaped literal
    switch (c) {
      case 's':  // tab to carriage return, space
      case 'd':  // 0 to 9
        return follows(true);
      case 'w':
        return follows(false);
      default:
        return false;
    }
  }

  // .*? .* .+? .+ and nothing else.
  bool run() {
    if (pendingRun_) return false;
    if (next() != '*' && next() != '+') return false;
    ++at_;
    if (next() == '?') ++at_;
    pendingRun_ = true;
    return true;
  }

  // An item that takes or tests one position; `safeAfterRun` when no trail
  // byte can satisfy it.
  bool follows(bool safeAfterRun) {
    if (pendingRun_ && !safeAfterRun) return false;
    pendingRun_ = false;
    return true;
  }

  char next() const { return at_ < pattern_.size() ? pattern_[at_] : '\0'; }

  std::string_view pattern_;
  std::size_t at_ = 0;
  int depth_ = 0;
  bool pendingRun_ = false;
};

}  // namespace

bool isByteExactPattern(std::string_view pattern) { return PatternWalk(pattern).accepted(); }
