// Faults around the real programs: full devices, file-size limits, a
// working directory that cannot hold the drawing file, a failing console, a
// break, unreadable or vanished sequence files, results names that denote
// the sequence file, a planted temporary file, and awkward file names. Each
// case checks what the user sees, the exit code and what is left on disk.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>

#include "base/fatal_error.h"
#include "tests/support/process.h"
#include "tests/support/stamp_mask.h"
#include "tests/support/test_support.h"

namespace vek::test {
namespace {

const char* const kPrograms[] = {"VEK6WIN", "vek5"};

std::string StartLines(const std::string& program) {
  return program == "VEK6WIN"
             ? "\nVEK version 1.6 for MS-WindowsNT 4.0 / i686\nStarted at: <stamp>\n"
             : "Started at: <stamp>\n";
}

std::string Primates(const std::string& program) {
  return SourceDir() +
         (program == "VEK6WIN" ? "/examples/primates12.chr" : "/examples/primates11.chr");
}

// What a good run writes for the primates file, to compare prefixes with.
std::string GoodResults(const std::string& program) {
  ScratchDir dir;
  ProcessResult run =
      RunProcess(ProgramPath(program), {Primates(program), "good.out"}, dir.path(), "");
  EXPECT_EQ(run.exitCode, 0);
  return dir.Read("good.out");
}

TEST(FaultsTest, ResultsFileOnAFullDevice) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    ProcessResult run =
        RunProcess(ProgramPath(program), {Primates(program), "/dev/full", "-o"}, dir.path(), "");
    EXPECT_EQ(run.exitCode, ENOSPC);
    EXPECT_EQ(MaskStamps(run.out), StartLines(program));
    EXPECT_EQ(run.err,
              "Runtime error 28: cannot write results file `/dev/full`: No space left on device\n");
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(FaultsTest, ResultsFilePastTheFileSizeLimitKeepsAPrefix) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string good = GoodResults(program);
    ScratchDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    options.fileSizeLimit = 1000;
    ProcessResult run = RunProcess(ProgramPath(program), {Primates(program), "r.out"}, options);
    EXPECT_EQ(run.exitCode, EFBIG);
    EXPECT_EQ(run.err, "Runtime error 27: cannot write results file `r.out`: File too large\n");
    std::string kept = dir.Read("r.out");
    EXPECT_EQ(kept.size(), 1000u);
    EXPECT_EQ(kept, good.substr(0, kept.size()));
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"r.out"});
  }
}

TEST(FaultsTest, WorkingDirectoryWithoutRoomForTheDrawingFile) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    const std::string good = GoodResults(program);
    ScratchDir results;
    ScratchDir work;
    // A working directory that has been removed: nothing can be created in it.
    ProcessOptions options;
    options.directory = work.PathOf("gone");
    ASSERT_EQ(::mkdir(options.directory.c_str(), 0700), 0);
    options.removeDirectory = true;
    ProcessResult run =
        RunProcess(ProgramPath(program), {Primates(program), results.PathOf("r.out")}, options);
    EXPECT_EQ(run.exitCode, ENOENT);
    EXPECT_EQ(run.err,
              "Runtime error 2: cannot create temporary drawing file `vek.tmp`: No such file or "
              "directory\n");
    EXPECT_EQ(MaskStamps(run.out), StartLines(program));
    // Everything up to the title of the trees, and no tree header.
    std::string kept = results.Read("r.out");
    EXPECT_EQ(kept, good.substr(0, good.find("    * Tree #")));
  }
}

TEST(FaultsTest, ReadOnlyWorkingDirectory) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir results;
    ScratchDir work;
    ::chmod(work.path().c_str(), 0500);
    ProcessResult run = RunProcess(ProgramPath(program),
                                   {Primates(program), results.PathOf("r.out")}, work.path(), "");
    EXPECT_EQ(run.exitCode, EACCES);
    EXPECT_TRUE(work.Entries().empty());
  }
}

TEST(FaultsTest, ConsoleOnAFullDevice) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    options.outputPath = "/dev/full";
    ProcessResult run = RunProcess(ProgramPath(program), {Primates(program), "r.out"}, options);
    EXPECT_EQ(run.exitCode, ENOSPC);
    EXPECT_EQ(run.err, "Runtime error 28: cannot write to console: No space left on device\n");
    // The first console line fails before the results file is created.
    EXPECT_TRUE(dir.Entries().empty());
  }
}

TEST(FaultsTest, StandardInputClosedOrExhaustedAtAPrompt) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    ProcessOptions options;
    options.directory = dir.path();
    options.closeInput = true;
    ProcessResult closed = RunProcess(ProgramPath(program), {}, options);
    EXPECT_EQ(closed.exitCode, EBADF);
    EXPECT_EQ(closed.out, "Input sequence file name =? ([Enter] = `vek.chr`) ");
    EXPECT_EQ(closed.err,
              "Runtime error 9: cannot read answer from console: Bad file descriptor\n");

    dir.Write("vek.chr", "ACGT\r\nACGA\r\n");
    ProcessResult exhausted = RunProcess(ProgramPath(program), {}, dir.path(), "\n");
    EXPECT_EQ(exhausted.exitCode, kConsoleFailure);
    EXPECT_EQ(exhausted.err, "Runtime error 150: cannot read answer from console: end of input\n");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"vek.chr"});
  }
}

TEST(FaultsTest, BreakAtAPromptAndDuringALongRun) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    dir.Write("vek.chr", "ACGT\r\nACGA\r\n");
    ProcessOptions options;
    options.directory = dir.path();
    {
      ChildProcess child(ProgramPath(program), {}, options);
      ASSERT_TRUE(child.WaitForOutput("Input sequence file name =? "));
      child.Signal(SIGINT);
      ProcessResult run = child.Finish();
      EXPECT_EQ(run.exitCode, 255);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"vek.chr"});
    }
    // Seven sequences at one common distance: 16807 trees to draw, time
    // enough for a break to arrive while they are written.
    dir.Write("tie.chr",
              "CAAAAAA\r\nACAAAAA\r\nAACAAAA\r\nAAACAAA\r\nAAAACAA\r\nAAAAACA\r\nAAAAAAC\r\n");
    ChildProcess child(ProgramPath(program), {"tie.chr", "tie.out"}, options);
    ASSERT_TRUE(child.WaitForLine("Started at: "));
    child.Signal(SIGINT);
    ProcessResult run = child.Finish();
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(MaskStamps(run.out), StartLines(program));  // no end stamp
    std::string kept = dir.Read("tie.out");
    // The run went on to the end and closed the file whole.
    EXPECT_NE(kept.find("    * Tree #16807 of16807."), std::string::npos);
    EXPECT_EQ(kept.substr(kept.size() - 6), "\r\n\r\n\r\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"tie.chr", "tie.out", "vek.chr"}));
  }
}

TEST(FaultsTest, UnreadableOrVanishedSequenceFile) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    ::mkdirat(dir.fd(), "adir", 0700);
    ProcessResult directory = RunProcess(ProgramPath(program), {"adir", "r.out"}, dir.path(), "");
    EXPECT_EQ(directory.exitCode, 0);
    EXPECT_EQ(MaskStamps(directory.out), "Input file `adir` not found.\nAborted at: <stamp>\n");

    if (::geteuid() != 0) {
      dir.Write("locked.chr", "ACGT\r\nACGA\r\n");
      ::fchmodat(dir.fd(), "locked.chr", 0, 0);
      ProcessResult locked =
          RunProcess(ProgramPath(program), {"locked.chr", "r.out"}, dir.path(), "");
      EXPECT_EQ(MaskStamps(locked.out),
                "Input file `locked.chr` not found.\nAborted at: <stamp>\n");
      ::unlinkat(dir.fd(), "locked.chr", 0);
    }

    // Found by the dialogue, gone when the reader opens it.
    dir.Write("seq.chr", "ACGT\r\nACGA\r\n");
    ProcessOptions options;
    options.directory = dir.path();
    ChildProcess child(ProgramPath(program), {"seq.chr"}, options);
    ASSERT_TRUE(child.WaitForOutput("Output results file name =? "));
    ASSERT_EQ(::unlinkat(dir.fd(), "seq.chr", 0), 0);
    child.WriteInput("r.out\n");
    ProcessResult vanished = child.Finish();
    EXPECT_EQ(vanished.exitCode, ENOENT);
    EXPECT_EQ(vanished.err,
              "Runtime error 2: cannot open sequence file `seq.chr`: No such file or directory\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"adir", "r.out"}));
    EXPECT_EQ(dir.Read("r.out"), "");
  }
}

TEST(FaultsTest, ResultsNameDenotingTheSequenceFileIsRefused) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    const std::string sequences = "ACGT\r\nACGA\r\n";
    dir.Write("seq.chr", sequences);
    ASSERT_EQ(::symlinkat("seq.chr", dir.fd(), "link.out"), 0);
    ASSERT_EQ(::linkat(dir.fd(), "seq.chr", dir.fd(), "hard.out", 0), 0);
    for (const std::string name : {"seq.chr", "./seq.chr", "link.out", "hard.out"}) {
      SCOPED_TRACE(name);
      ProcessResult run = RunProcess(ProgramPath(program), {"seq.chr", name, "-o"}, dir.path(), "");
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(MaskStamps(run.out),
                "Results file `" + name +
                    "` is the input file `seq.chr`; it cannot be overwritten.\n"
                    "Aborted at: <stamp>\n");
      EXPECT_EQ(dir.Read("seq.chr"), sequences);
    }
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"hard.out", "link.out", "seq.chr"}));
  }
}

TEST(FaultsTest, PlantedTemporaryFileIsLeftAlone) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir good;
    good.Write("seq.chr", "CAAA\r\nACAA\r\nAACA\r\nAAAC\r\n");
    ASSERT_EQ(RunProcess(ProgramPath(program), {"seq.chr", "r.out"}, good.path(), "").exitCode, 0);
    for (bool link : {false, true}) {
      SCOPED_TRACE(link ? "symbolic link" : "plain file");
      ScratchDir dir;
      dir.Write("seq.chr", "CAAA\r\nACAA\r\nAACA\r\nAAAC\r\n");
      dir.Write("victim", "precious\r\n");
      if (link) {
        ASSERT_EQ(::symlinkat("victim", dir.fd(), "vek.tmp"), 0);
      } else {
        dir.Write("vek.tmp", "someone else's\r\n");
      }
      ProcessResult run = RunProcess(ProgramPath(program), {"seq.chr", "r.out"}, dir.path(), "");
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(dir.Read("r.out"), good.Read("r.out"));
      EXPECT_EQ(dir.Read("victim"), "precious\r\n");
      EXPECT_EQ(dir.Read("vek.tmp"), link ? "precious\r\n" : "someone else's\r\n");
      EXPECT_EQ(std::filesystem::is_symlink(dir.PathOf("vek.tmp")), link);
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"r.out", "seq.chr", "vek.tmp", "victim"}));
    }
  }
}

TEST(FaultsTest, AwkwardFileNamesAreUsedWhole) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    // A 1000-character name: directories of 99 characters down to the file.
    std::string deep;
    while (deep.size() < 900) {
      deep += std::string(99, 'd') + "/";
      ASSERT_EQ(::mkdirat(dir.fd(), deep.c_str(), 0700), 0);
    }
    deep += std::string(1000 - deep.size() - 4, 'f') + ".chr";
    ASSERT_EQ(deep.size(), 1000u);
    const std::string names[] = {" blank name.chr", "caf\xc3\xa9 \xe2\x80\x93 seq.chr", "-o.chr",
                                 deep};
    for (const std::string& name : names) {
      SCOPED_TRACE(name.substr(0, 40));
      dir.Write(name, "ACGT\r\nACGA\r\n");
      const std::string results = name + ".out";
      ProcessResult run = RunProcess(ProgramPath(program), {name, results}, dir.path(), "");
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_EQ(run.err, "");
      std::string kept = dir.Read(results);
      EXPECT_NE(kept.find("Input sequence file name = `" + name + "`\r\n"), std::string::npos);
      EXPECT_NE(kept.find("    * Tree #   1 of   1."), std::string::npos);
    }
    // A single name component beyond the system's limit cannot exist: the
    // dialogue says so instead of cutting it down to some other file.
    const std::string tooLong(1000, 'x');
    ProcessResult run = RunProcess(ProgramPath(program), {tooLong, "r.out"}, dir.path(), "");
    EXPECT_EQ(MaskStamps(run.out),
              "Input file `" + tooLong + "` not found.\nAborted at: <stamp>\n");
  }
}

}  // namespace
}  // namespace vek::test

namespace vek::test {
namespace {

// Twelve sequences at one common distance have 12^10 minimal trees; the
// list must stop at the memory the process may use, promptly, with the
// memory-exhausted error and nothing more written.
TEST(FaultsTest, AstronomicallyManyTreesEndWithMemoryExhausted) {
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    std::string sequences;
    for (int s = 0; s < 12; ++s) {
      std::string line(12, 'A');
      line[static_cast<std::size_t>(s)] = 'C';
      sequences += line + "\r\n";
    }
    dir.Write("star.chr", sequences);
    ProcessOptions options;
    options.directory = dir.path();
    options.addressSpaceLimit = 256L << 20;
    ProcessResult run = RunProcess(ProgramPath(program), {"star.chr", "r.out"}, options);
    EXPECT_EQ(run.exitCode, kMemoryExhausted);
    EXPECT_EQ(run.err.rfind("Runtime error 203: memory exhausted", 0), 0u) << run.err;
    std::string kept = dir.Read("r.out");
    const std::string lastLines = "\r\n    Sequence distance array:\r\n\r\n";
    ASSERT_NE(kept.find(lastLines), std::string::npos);
    EXPECT_EQ(kept.find("Minimal distance sum"), std::string::npos);
    EXPECT_EQ(kept.substr(kept.size() - 5), "0\r\n\r\n");  // the array's last row and empty line
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"r.out", "star.chr"}));
  }
#endif
}

}  // namespace
}  // namespace vek::test

namespace vek::test {
namespace {

// Seven sequences at one common distance: 16807 trees to draw, time enough
// for a signal to arrive while they are written.
constexpr const char* kSevenTied =
    "CAAAAAA\r\nACAAAAA\r\nAACAAAA\r\nAAACAAA\r\nAAAACAA\r\nAAAAACA\r\nAAAAAAC\r\n";

// A termination request ends the run before the next tree: the results file
// keeps every line written, up to the end of the last tree drawn, and no
// temporary drawing file is left; at a prompt it ends the run at once.
TEST(FaultsTest, TerminationRequestAtAPromptAndDuringALongRun) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir good;
    good.Write("tie.chr", kSevenTied);
    ASSERT_EQ(RunProcess(ProgramPath(program), {"tie.chr", "tie.out"}, good.path(), "").exitCode,
              0);
    const std::string complete = good.Read("tie.out");

    ScratchDir dir;
    dir.Write("tie.chr", kSevenTied);
    ProcessOptions options;
    options.directory = dir.path();
    {
      ChildProcess child(ProgramPath(program), {"tie.chr"}, options);
      ASSERT_TRUE(child.WaitForOutput("Output results file name =? "));
      child.Signal(SIGTERM);
      ProcessResult run = child.Finish();
      EXPECT_EQ(run.exitCode, 143);
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"tie.chr"});
    }
    ChildProcess child(ProgramPath(program), {"tie.chr", "tie.out"}, options);
    ASSERT_TRUE(child.WaitForLine("Started at: "));
    child.Signal(SIGTERM);
    ProcessResult run = child.Finish();
    EXPECT_EQ(run.exitCode, 143);
    EXPECT_EQ(MaskStamps(run.out), StartLines(program));  // no end stamp
    EXPECT_EQ(run.err, "");
    const std::string kept = dir.Read("tie.out");
    EXPECT_LT(kept.size(), complete.size());
    EXPECT_EQ(kept, complete.substr(0, kept.size()));
    // It stops between two trees: right before a tree's header.
    EXPECT_EQ(complete.compare(kept.size(), 12, "    * Tree #"), 0);
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"tie.chr", "tie.out"}));
  }
}

// The console closing is a break: at a prompt the run ends with 255; during
// a run it goes on to its next console operation, the end stamp, so the
// results file is whole, and no temporary file is left.
TEST(FaultsTest, ConsoleClosingIsABreak) {
  for (const std::string program : kPrograms) {
    SCOPED_TRACE(program);
    ScratchDir dir;
    dir.Write("tie.chr", kSevenTied);
    ProcessOptions options;
    options.directory = dir.path();
    options.pseudoTerminal = true;
    {
      ChildProcess child(ProgramPath(program), {}, options);
      ASSERT_TRUE(child.WaitForOutput("Input sequence file name =? "));
      child.CloseTerminal();
      EXPECT_EQ(child.Finish().exitCode, 255);
      EXPECT_EQ(dir.Entries(), std::vector<std::string>{"tie.chr"});
    }
    ChildProcess child(ProgramPath(program), {"tie.chr", "tie.out"}, options);
    ASSERT_TRUE(child.WaitForLine("Started at: "));
    child.CloseTerminal();
    ProcessResult run = child.Finish();
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.err, "");
    const std::string kept = dir.Read("tie.out");
    EXPECT_NE(kept.find("    * Tree #16807 of16807."), std::string::npos);
    EXPECT_EQ(kept.substr(kept.size() - 6), "\r\n\r\n\r\n");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"tie.chr", "tie.out"}));
  }
}

// On a terminal the operator's typing shows the answers; the program writes
// them itself only when they come from a pipe.
TEST(FaultsTest, AnswersAreShownOnceOnATerminal) {
  ScratchDir dir;
  dir.Write("vek.chr", "ACGT\r\nACGA\r\n");
  ProcessOptions options;
  options.directory = dir.path();
  options.pseudoTerminal = true;
  ChildProcess child(ProgramPath("vek5"), {}, options);
  ASSERT_TRUE(child.WaitForOutput("Input sequence file name =? ([Enter] = `vek.chr`) "));
  child.WriteInput("\n");
  ASSERT_TRUE(child.WaitForOutput("Output results file name =? ([Enter] = `vek.out`) "));
  child.WriteInput("r.out\n");
  ASSERT_TRUE(child.WaitForLine("Ended at:   "));
  ProcessResult run = child.Finish();
  EXPECT_EQ(run.exitCode, 0);
  // The terminal echoes "r.out" and ends lines with CR LF.
  EXPECT_EQ(MaskStamps(run.out),
            "Input sequence file name =? ([Enter] = `vek.chr`) \r\n"
            "Output results file name =? ([Enter] = `vek.out`) r.out\r\n"
            "Started at: <stamp>\r\nEnded at:   <stamp>\r\n");
}

// The same twelve sequences with no limit set and under an address-space
// limit of 3 GB: the count of the trees (12^10, 11^9 in vek5) is known before
// any is listed, so the run ends with the memory-exhausted error at once,
// whatever the bound, and stays small.
TEST(FaultsTest, TreesThatCannotFitEndTheRunBeforeAnyIsListed) {
#if defined(__SANITIZE_ADDRESS__) || defined(VEK_SANITIZED)
  GTEST_SKIP() << "the address sanitizer cannot run under an address-space limit";
#else
  constexpr long kSmallRunKiB = 65536;
  for (const std::string program : kPrograms) {
    for (const long limit : {-1L, 3L << 30}) {
      SCOPED_TRACE(program + (limit < 0 ? ", no limit" : ", 3 GB address space"));
      ScratchDir dir;
      std::string sequences;
      for (int s = 0; s < 12; ++s) {
        std::string line(12, 'A');
        line[static_cast<std::size_t>(s)] = 'C';
        sequences += line + "\r\n";
      }
      dir.Write("star.chr", sequences);
      ProcessOptions options;
      options.directory = dir.path();
      options.addressSpaceLimit = limit;
      ProcessResult run = RunProcess(ProgramPath(program), {"star.chr", "r.out"}, options);
      EXPECT_EQ(run.exitCode, kMemoryExhausted);
      EXPECT_EQ(run.err.rfind("Runtime error 203: memory exhausted: ", 0), 0u) << run.err;
      EXPECT_EQ(MaskStamps(run.out), StartLines(program));
      EXPECT_GT(run.peakRssKiB, 0);
      EXPECT_LT(run.peakRssKiB, kSmallRunKiB);
      const std::string kept = dir.Read("r.out");
      EXPECT_EQ(kept.find("Minimal distance sum"), std::string::npos);
      EXPECT_EQ(kept.substr(kept.size() - 5), "0\r\n\r\n");  // the array's last row and empty line
      EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"r.out", "star.chr"}));
    }
  }
#endif
}

}  // namespace
}  // namespace vek::test
