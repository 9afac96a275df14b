// Conversion between the program's texts (GBK Text, UTF-8 Utf8) and the
// QString the widgets show.
#pragma once

#include <QString>

#include "common/text.h"
#include "common/utf8.h"

QString toQString(const Text& text);
Text toText(const QString& text);
QString toQString(const Utf8& text);
