#include "base/located_error.h"

#include <gtest/gtest.h>

#include <string>

namespace vek {
namespace {

TEST(LocatedErrorTest, DescribedWithThePartsThatAreKnown) {
  struct Case {
    Location where;
    std::string expected;
  };
  const Case cases[] = {
      {{"in.fasta", 3, 7, "Homo sapiens"}, "in.fasta:3:7: sequence `Homo sapiens`: bad"},
      {{"in.fasta", 3, 0, "Homo sapiens"}, "in.fasta:3: sequence `Homo sapiens`: bad"},
      {{"in.fasta", 0, 0, "Homo sapiens"}, "in.fasta: sequence `Homo sapiens`: bad"},
      {{"in.fasta", 0, 0, ""}, "in.fasta: bad"},
      // A column without a line says nothing.
      {{"in.fasta", 0, 7, ""}, "in.fasta: bad"},
      {{"", 3, 7, ""}, "line 3, column 7: bad"},
      {{"", 3, 0, "x"}, "line 3: sequence `x`: bad"},
      {{"", 0, 0, "x"}, "sequence `x`: bad"},
      {{"", 0, 0, ""}, "bad"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Described(LocatedError(c.where, "bad")), c.expected);
  }
}

TEST(LocatedErrorTest, WhatIsTheMessageAloneAndTheReaderFormLeavesTheFileOpen) {
  const LocatedError error("`!` at site 4", 12, 3, "b");
  EXPECT_STREQ(error.what(), "`!` at site 4");
  EXPECT_EQ(error.file(), "");
  EXPECT_EQ(error.line(), 12);
  EXPECT_EQ(error.column(), 3);
  EXPECT_EQ(error.sequence(), "b");
  EXPECT_EQ(error.fault(), Fault::kInput);
}

TEST(LocatedErrorTest, InFileNamesAFileOnlyWhereNoneIsNamed) {
  const LocatedError fromReader("bad", 2, 0, "a");
  const LocatedError placed = fromReader.InFile("in.phy");
  EXPECT_EQ(Described(placed), "in.phy:2: sequence `a`: bad");

  const LocatedError named(Location{"in.names", 4, 0, ""}, "bad", Fault::kUsage);
  const LocatedError kept = named.InFile("in.chr");
  EXPECT_EQ(kept.file(), "in.names");
  // The fault's kind survives the copy.
  EXPECT_EQ(kept.fault(), Fault::kUsage);

  // A failure of the program's own is in no file, wherever it is caught.
  const LocatedError failure(Location{}, "Graphviz: layout failed", Fault::kFailure);
  EXPECT_EQ(Described(failure.InFile("in.fasta")), "Graphviz: layout failed");
  EXPECT_EQ(failure.InFile("in.fasta").fault(), Fault::kFailure);
}

}  // namespace
}  // namespace vek
