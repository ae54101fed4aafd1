// The compressor and decompressor as the backup and restore run them: the file comes back
// under its own name, and a name that is no plain DOS file name is refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/testenv.h"
#include "tools/zformat/zformat.h"

namespace {

namespace fs = std::filesystem;
using testenv::ReadFile;
using testenv::WriteFile;

TEST(CompressionTools, TheCommandLinesRoundTripAFileUnderItsName) {
  testenv::TempDrives drives;
  std::string data;
  // The text repeats every 97 lines, which gives the compressor something to gain and makes the
  // size check below meaningful.
  for (int i = 0; i < 50000; ++i) data += "line " + std::to_string(i % 97) + "\r\n";
  WriteFile(drives.f() + "/QVDATA/ABC/DBENTREC.BTV", data);
  fs::create_directories(drives.c() + "/OUT");
  std::string out;
  ASSERT_EQ(testenv::Run(testenv::BinDir() + "/lwulcmpr 'C:\\DBENTREC.FIL' -u 'F:\\QVDATA\\ABC\\DBENTREC.BTV'", &out), 0) << out;
  EXPECT_LT(fs::file_size(drives.c() + "/DBENTREC.FIL"), data.size());
  // The compressed file is called DBENTREC.FIL and only a folder is given for the output, so the
  // name DBENTREC.BTV has to come from inside the compressed file.
  ASSERT_EQ(testenv::Run(testenv::BinDir() + "/lwfsload 'C:\\DBENTREC.FIL' -o 'C:\\OUT\\'", &out), 0) << out;
  EXPECT_TRUE(ReadFile(drives.c() + "/OUT/DBENTREC.BTV") == data);
}

TEST(CompressionTools, ANameThatIsNoPlainDosNameIsRefused) {
  testenv::TempDir dir;
  WriteFile(dir.path() + "/in", "x");
  for (const char* name : {"..\\EVIL.EXE", "A/B", "TOO.MANY.DOTS", "", "LONGERTHAN8.TXT"}) {
    long long a = 0, b = 0;
    std::string why, got;
    // Compress takes the name as given, even an empty one; the refusal is expected from
    // Decompress, before a stored name can steer where the output goes.
    ASSERT_TRUE(zfile::Compress(dir.path() + "/in", dir.path() + "/c", name, a, b, why)) << why;
    EXPECT_FALSE(zfile::Decompress(dir.path() + "/c", dir.path(), got, why)) << name;
  }
  EXPECT_EQ(fs::directory_iterator(dir.path())->path().filename().string().empty(), false);
}

TEST(CompressionTools, ACutCopyIsRefusedAndLeavesNothing) {
  testenv::TempDir dir;
  std::string data(100000, 'a');
  for (std::size_t i = 0; i < data.size(); i += 7) data[i] = static_cast<char>(i);
  WriteFile(dir.path() + "/in", data);
  long long a = 0, b = 0;
  std::string why, got;
  ASSERT_TRUE(zfile::Compress(dir.path() + "/in", dir.path() + "/c", "DATA.BIN", a, b, why));
  std::string c = ReadFile(dir.path() + "/c");
  // Only the front half is kept, so the start of the compressed file is intact and the failure has
  // to come from the data that is gone.
  WriteFile(dir.path() + "/c", c.substr(0, c.size() / 2));
  // The output gets a folder of its own, apart from the input and the compressed file, so that an
  // empty folder proves no partial output was left.
  fs::create_directories(dir.path() + "/out");
  EXPECT_FALSE(zfile::Decompress(dir.path() + "/c", dir.path() + "/out", got, why));
  EXPECT_TRUE(fs::is_empty(dir.path() + "/out"));
}

}  // namespace
