// Song: one entry of a playlist, as the extraction pattern finds it.
#pragma once

#include "common/text.h"

// The three pieces of one song, GBK, exactly as the page holds them (without
// the white-space character that ends each CDATA content). Any may be empty.
struct Song {
  Text singer;
  Text title;
  Text address;

  bool operator==(const Song&) const = default;
};
