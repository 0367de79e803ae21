#include "alignment/import_files.h"

#include <gtest/gtest.h>

namespace vek::alignment {
namespace {

TEST(ImportFilesTest, Texts) {
  ImportResult result;
  result.rows = {"ACGT", "AC-N"};
  result.names = {{"human"}, {"chimp", "bonobo\tx", "gorilla"}};
  result.sites = {1, 2, 5, 9};
  EXPECT_EQ(SequenceFileText(result), "ACGT\r\nAC-N\r\n");
  EXPECT_EQ(NamesFileText(result), "human\nchimp\tbonobo\\tx\tgorilla\n");
  EXPECT_EQ(SitesFileText(result), "1\n2\n5\n9\n");
}

}  // namespace
}  // namespace vek::alignment
