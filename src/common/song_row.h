// One row of the result list, as the window shows it and the export writes
// it: column 0 "title-singer", column 1 the song's address. GBK.
#pragma once

#include <array>

#include "common/text.h"

using SongRow = std::array<Text, 2>;
