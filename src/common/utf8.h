// Utf8: text in UTF-8, as a type of its own.
//
// Text (text.h) is GBK, the windows' and the service's code page; UTF-8 is
// what files, terminals and the system's messages speak. Were both plain
// std::string, handing one where the other belongs would compile and show
// garbled characters. A Utf8 turns into nothing implicitly: gbkToUtf8 and
// utf8ToGbk (gbk.h) are the ways across, and str() hands the bytes to
// whatever writes them out.
#pragma once

#include <string>
#include <string_view>
#include <utility>

class Utf8 {
 public:
  Utf8() = default;
  // `bytes` must be UTF-8: a literal of this program's source, or text from
  // a system call that gives UTF-8.
  explicit Utf8(std::string bytes) : bytes_(std::move(bytes)) {}

  const std::string& str() const& { return bytes_; }
  std::string str() && { return std::move(bytes_); }
  std::string_view view() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }

  Utf8& operator+=(const Utf8& more) {
    bytes_ += more.bytes_;
    return *this;
  }
  friend Utf8 operator+(Utf8 text, const Utf8& more) { return text += more; }
  bool operator==(const Utf8&) const = default;

 private:
  std::string bytes_;
};
