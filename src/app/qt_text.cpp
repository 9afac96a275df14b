/*
 * Converts between GBK Text and QString by way of UTF-16 with gbkToUtf16 and utf16ToGbk, and reads
 * UTF-8 Utf8 straight into a QString.
 */
#include "app/qt_text.h"

#include "common/gbk.h"

QString toQString(const Text& text) {
  const std::u16string utf16 = gbkToUtf16(text);
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

Text toText(const QString& text) {
  return utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                        static_cast<size_t>(text.size())));
}

QString toQString(const Utf8& text) {
  return QString::fromUtf8(text.view().data(), static_cast<qsizetype>(text.view().size()));
}
