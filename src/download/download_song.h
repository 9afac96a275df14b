// DownloadSong: one song to download, as the result list shows it.
#pragma once

#include <string>

struct DownloadSong {
  // The list's first column, "title-singer", in UTF-8 (gbkToUtf8 of the
  // row's text): the file is named after it.
  std::string name;
  // The list's second column, the song's address, in UTF-8 (gbkToUtf8 of
  // the row's text). Only http:// and https:// addresses are fetched, by the
  // rule of utf8AddressToOpen.
  std::string address;
};
