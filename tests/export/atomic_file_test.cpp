#include "export/atomic_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// A Chinese name: on Windows it only works through the wide API.
const fs::path kFileName = u8"歌单.csv";

// The names in `folder`, sorted, in UTF-8.
std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.push_back(utf8FromPath(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A fresh folder under the system's temporary one for each test.
class FileExport : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch_.created()) << utf8FromPath(scratch_.path()); }
  // An empty folder of its own for one case.
  fs::path caseFolder(const char* name) {
    const fs::path folder = scratch_.path() / name;
    fs::create_directory(folder);
    return folder;
  }

 private:
  ScratchFolder scratch_{"lirvane_export_test_"};
};

TEST_F(FileExport, WritesOrReplacesWithTheExactBytes) {
  struct Case {
    const char* name;
    std::optional<std::string> before;
    std::string bytes;
  };
  const Case cases[] = {
      // Line ends, a zero byte and Ctrl-Z come out as given: no text mode.
      {"new file", std::nullopt,
       "a\r\nb\nc\0d\x1A"
       "歌"s},
      {"replaces a longer file", std::string(4096, 'x'), "short"},
      {"replaces with nothing", "old", ""},
  };
  for (const Case& c : cases) {
    const fs::path folder = caseFolder(c.name);
    const fs::path target = folder / kFileName;
    if (c.before) writeAll(target, *c.before);

    EXPECT_EQ(writeFileAtomically(target, c.bytes), std::nullopt) << "case: " << c.name;
    EXPECT_EQ(readAll(target), c.bytes) << "case: " << c.name;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{utf8FromPath(kFileName)})
        << "case: " << c.name << " (a temporary file left behind?)";
  }
}

// A failure before the rename (the folder cannot be made) and one at it (a
// folder is in the way): either way what was there stays, nothing is added.
TEST_F(FileExport, FailureLeavesEverythingAsItWas) {
  struct Case {
    const char* name;
    fs::path blocker;  // made in the case's folder before the write
    bool blockerIsFolder;
    fs::path target;  // relative to the case's folder
  };
  const Case cases[] = {
      {"parent is a regular file", "blocker", false, fs::path("blocker") / kFileName},
      {"target is a folder", kFileName, true, kFileName},
  };
  for (const Case& c : cases) {
    const fs::path folder = caseFolder(c.name);
    const fs::path keep = c.blockerIsFolder ? folder / c.blocker / "keep.txt" : folder / c.blocker;
    if (c.blockerIsFolder) fs::create_directory(folder / c.blocker);
    writeAll(keep, "keep");

    const std::optional<Utf8> reason = writeFileAtomically(folder / c.target, "new bytes");
    ASSERT_TRUE(reason.has_value()) << "case: " << c.name;
    EXPECT_FALSE(reason->empty()) << "case: " << c.name;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{utf8FromPath(c.blocker)})
        << "case: " << c.name << ", reason: " << reason->str();
    EXPECT_EQ(readAll(keep), "keep") << "case: " << c.name;
  }
}

// Pieces go to a temporary file of a fixed, short name beside the target as
// they come; the target changes only at the commit, and only then.
TEST_F(FileExport, PiecesAppearAtTheTargetOnlyWhenCommitted) {
  struct Case {
    const char* name;
    bool commit;
    std::string expected;
  };
  const Case cases[] = {
      {"committed", true, "first,second"},
      {"abandoned", false, "old"},
  };
  // Long, so that a name made from it would grow past the short one.
  const fs::path longName = std::string(150, 'n') + ".m3u8";
  for (const Case& c : cases) {
    const fs::path folder = caseFolder(c.name);
    const fs::path target = folder / longName;
    writeAll(target, "old");

    AtomicFile file;
    ASSERT_EQ(file.open(target), std::nullopt) << "case: " << c.name;
    ASSERT_EQ(file.append("first,"), std::nullopt) << "case: " << c.name;
    ASSERT_EQ(file.append("second"), std::nullopt) << "case: " << c.name;
    const std::vector<std::string> names = namesIn(folder);
    ASSERT_EQ(names.size(), 2u) << "case: " << c.name;
    const std::string& temporary = names[0];  // '.' sorts before 'n'
    EXPECT_TRUE(temporary.starts_with(".mernalt-") && temporary.ends_with(".tmp") &&
                temporary.size() == std::string(".mernalt-0123456789abcdef.tmp").size())
        << "case: " << c.name << ", temporary file: " << temporary;
    EXPECT_EQ(readAll(folder / pathFromUtf8(temporary)), "first,second") << "case: " << c.name;
    EXPECT_EQ(readAll(target), "old") << "case: " << c.name;

    if (c.commit) {
      EXPECT_EQ(file.commit(), std::nullopt) << "case: " << c.name;
    } else {
      file.abandon();
    }
    EXPECT_FALSE(file.isOpen()) << "case: " << c.name;
    EXPECT_EQ(readAll(target), c.expected) << "case: " << c.name;
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{utf8FromPath(longName)})
        << "case: " << c.name << " (a temporary file left behind?)";
  }
}

}  // namespace
