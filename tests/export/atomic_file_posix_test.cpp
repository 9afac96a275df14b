// What only POSIX systems have at hand in a test: FIFOs, symlinks any user
// may make, /dev/null, and names of up to 255 bytes in any folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "export/atomic_file.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class PosixFileExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.created()) << scratch_.path(); }
  fs::path caseFolder(const std::string& name) {
    const fs::path folder = scratch_.path() / name;
    fs::create_directories(folder);
    return folder;
  }

 private:
  ScratchFolder scratch_{"lirvane_export_posix_test_"};
};

// A FIFO cannot be replaced: its reader gets the bytes, and it stays a FIFO.
TEST_F(PosixFileExport, AFifoIsWrittenInPlace) {
  const fs::path fifo = caseFolder("fifo") / "songs.m3u8";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the write, without waiting for a writer, so that the write
  // does not wait for a reader either. The bytes fit the pipe's buffer.
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  const std::optional<Utf8> failure = writeFileAtomically(fifo, "#EXTM3U\n");

  // The writer has come and gone: the bytes, then the end. Had nothing opened
  // the FIFO for writing, the first read would end it at once.
  std::string received;
  char buffer[64];
  for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, got);
  close(reader);
  EXPECT_EQ(failure, std::nullopt);
  EXPECT_EQ(received, "#EXTM3U\n");
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
  EXPECT_EQ(namesIn(fifo.parent_path()), std::vector<std::string>{"songs.m3u8"});
}

// Run as root, the old way turned /dev/null into a regular file.
TEST_F(PosixFileExport, ADeviceStaysADevice) {
  if (access("/dev/null", W_OK) != 0) GTEST_SKIP() << "/dev/null is not writable here";
  EXPECT_EQ(writeFileAtomically("/dev/null", "bytes"), std::nullopt);
  EXPECT_TRUE(fs::is_character_file(fs::symlink_status("/dev/null")));
}

// The symlink stays as it is; the file it finally names gets the bytes,
// through a temporary file in that file's folder.
TEST_F(PosixFileExport, ASymlinkIsFollowedToTheFileItNames) {
  struct Link {
    std::string at;      // relative to the case's folder
    std::string target;  // as stored in the link; "@" stands for the case's folder
  };
  struct Case {
    const char* name;
    std::vector<std::string> folders;
    std::vector<Link> links;  // made in order; the last one is written to
    std::string file;         // the file finally named
    bool fileExists;
  };
  const Case cases[] = {
      {"relative link", {}, {{"list.csv", "real.csv"}}, "real.csv", true},
      {"link into another folder",
       {"a", "b"},
       {{"a/list.csv", "../b/real.csv"}},
       "b/real.csv",
       true},
      {"chain of links, one absolute",
       {"a"},
       {{"a/second", "@/real.csv"}, {"list.csv", "a/second"}},
       "real.csv",
       true},
      {"link to a file not there yet", {}, {{"list.csv", "new.csv"}}, "new.csv", false},
  };
  for (const Case& c : cases) {
    const fs::path folder = caseFolder(c.name);
    for (const std::string& sub : c.folders) fs::create_directory(folder / sub);
    if (c.fileExists) writeAll(folder / c.file, "yesterday's list, longer than today's");
    for (const Link& link : c.links) {
      std::string target = link.target;
      if (target.starts_with('@')) target = folder.string() + target.substr(1);
      fs::create_symlink(target, folder / link.at);
    }

    EXPECT_EQ(writeFileAtomically(folder / c.links.back().at, "today"), std::nullopt)
        << "case: " << c.name;

    EXPECT_EQ(readAll(folder / c.file), "today") << "case: " << c.name;
    for (const Link& link : c.links) {
      EXPECT_TRUE(fs::is_symlink(folder / link.at)) << "case: " << c.name << ", link " << link.at;
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
      EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp"))
          << "case: " << c.name << ", left behind: " << entry.path();
    }
  }
}

TEST_F(PosixFileExport, ASymlinkLoopFailsAndAddsNothing) {
  const fs::path folder = caseFolder("loop");
  fs::create_symlink("two", folder / "one");
  fs::create_symlink("one", folder / "two");

  const std::optional<Utf8> failure = writeFileAtomically(folder / "one", "bytes");

  ASSERT_TRUE(failure.has_value());
  EXPECT_FALSE(failure->empty());
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"one", "two"}));
}

// Every name the folder takes works: the temporary name does not grow with
// it. The old one added 21 bytes, so 235 bytes and more failed.
TEST_F(PosixFileExport, TheLongestNamesWork) {
  for (const std::size_t length : {200u, 250u, 255u}) {
    const fs::path folder = caseFolder(std::to_string(length));
    const std::string name = std::string(length - 4, 'x') + ".csv";
    writeAll(folder / name, "old");

    EXPECT_EQ(writeFileAtomically(folder / name, "new"), std::nullopt) << "length " << length;
    EXPECT_EQ(readAll(folder / name), "new") << "length " << length;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{name}) << "length " << length;
  }
}

}  // namespace
