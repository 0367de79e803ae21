#include "run/dialogue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>

#include "base/console.h"
#include "base/console_device.h"
#include "base/fatal_error.h"
#include "tests/support/test_support.h"

namespace vek {
namespace {

using test::ScratchDir;

struct DialogueCase {
  const char* title;
  std::vector<std::string> arguments;
  bool inputExists;     // "seq.chr" and "vek.chr" are created when true
  bool resultsExists;   // "res.out" and "vek.out" are created when true
  std::string typed;    // what the operator types, lines ended by "\n"
  std::string console;  // what the program writes; %TAIL% stands for the profile's refusal tail
  bool proceed;
  std::string input;
  std::string results;
};

const std::string kInPrompt = "Input sequence file name =? ([Enter] = `vek.chr`) ";
const std::string kOutPrompt = "Output results file name =? ([Enter] = `vek.out`) ";
std::string Question(const std::string& name) {
  return "File `" + name + "` exists. Overwrite? ([Y]/[N]; [Enter] =[N]) ";
}

/// The arguments refused, and the options that overwrite.
std::vector<DialogueCase> OptionCases() {
  return {
      {"four arguments",
       {"a", "b", "-o", "d"},
       true,
       true,
       "",
       "Too many arguments. (vek5 {sequences file} {results file} {-o})\n",
       false,
       "",
       ""},
      {"undefined option -x",
       {"seq.chr", "res.out", "-x"},
       true,
       true,
       "",
       "Undefined option: -x.\n",
       false,
       "",
       ""},
      {"undefined option --o",
       {"seq.chr", "res.out", "--o"},
       true,
       false,
       "",
       "Undefined option: --o.\n",
       false,
       "",
       ""},
      {"undefined option -oo",
       {"missing", "res.out", "-oo"},
       false,
       false,
       "",
       "Undefined option: -oo.\n",
       false,
       "",
       ""},
      {"option, input missing",
       {"missing", "res.out", "-o"},
       false,
       true,
       "",
       "Input file `missing` not found.\n",
       false,
       "missing",
       "res.out"},
      {"option -o overwrites without asking",
       {"seq.chr", "res.out", "-o"},
       true,
       true,
       "",
       "",
       true,
       "seq.chr",
       "res.out"},
      {"option -O", {"seq.chr", "new.out", "-O"}, true, false, "", "", true, "seq.chr", "new.out"},
  };
}

/// Two names given: only an existing results file is asked about.
std::vector<DialogueCase> TwoArgumentCases() {
  return {
      {"two arguments, input missing",
       {"missing", "res.out"},
       false,
       true,
       "",
       "Input file `missing` not found.\n",
       false,
       "missing",
       "res.out"},
      {"two arguments, new results",
       {"seq.chr", "new.out"},
       true,
       false,
       "",
       "",
       true,
       "seq.chr",
       "new.out"},
      {"two arguments, overwrite accepted",
       {"seq.chr", "res.out"},
       true,
       true,
       "y\n",
       Question("res.out"),
       true,
       "seq.chr",
       "res.out"},
      {"two arguments, overwrite Y",
       {"seq.chr", "res.out"},
       true,
       true,
       "Y\n",
       Question("res.out"),
       true,
       "seq.chr",
       "res.out"},
      {"two arguments, empty answer refuses",
       {"seq.chr", "res.out"},
       true,
       true,
       "\n",
       Question("res.out") + "Cannot overwrite file `res.out%TAIL%\n",
       false,
       "seq.chr",
       "res.out"},
      {"two arguments, n refuses",
       {"seq.chr", "res.out"},
       true,
       true,
       "n\n",
       Question("res.out") + "Cannot overwrite file `res.out%TAIL%\n",
       false,
       "seq.chr",
       "res.out"},
      {"long answers retry, single others ask again",
       {"seq.chr", "res.out"},
       true,
       true,
       "yes\nno\nYY\n \nx\nN\n",
       Question("res.out") + "Invalid input. Retry.\n" + Question("res.out") +
           "Invalid input. Retry.\n" + Question("res.out") + "Invalid input. Retry.\n" +
           Question("res.out") + Question("res.out") + Question("res.out") +
           "Cannot overwrite file `res.out%TAIL%\n",
       false,
       "seq.chr",
       "res.out"},
  };
}

/// One name given or none: the names the operator types or takes.
std::vector<DialogueCase> PromptedCases() {
  return {
      {"one argument, input missing: no results prompt",
       {"missing"},
       false,
       false,
       "",
       "Input file `missing` not found.\n",
       false,
       "missing",
       ""},
      {"one argument, default results name",
       {"seq.chr"},
       true,
       false,
       "\n",
       kOutPrompt,
       true,
       "seq.chr",
       "vek.out"},
      {"one argument, typed results name exists",
       {"seq.chr"},
       true,
       true,
       "res.out\ny\n",
       kOutPrompt + Question("res.out"),
       true,
       "seq.chr",
       "res.out"},
      {"no argument, both defaults",
       {},
       true,
       false,
       "\n\n",
       kInPrompt + kOutPrompt,
       true,
       "vek.chr",
       "vek.out"},
      {"no argument, default input missing",
       {},
       false,
       false,
       "\n",
       kInPrompt + "Input file `vek.chr` not found.\n",
       false,
       "vek.chr",
       ""},
      {"no argument, name with a leading blank kept",
       {},
       true,
       false,
       " seq.chr\n",
       kInPrompt + "Input file ` seq.chr` not found.\n",
       false,
       " seq.chr",
       ""},
      {"no argument, defaults, results exists, refused",
       {},
       true,
       true,
       "\n\n\n",
       kInPrompt + kOutPrompt + Question("vek.out") + "Cannot overwrite file `vek.out%TAIL%\n",
       false,
       "vek.chr",
       "vek.out"},
      {"empty name counts as missing",
       {"", "res.out"},
       true,
       true,
       "",
       "Input file `` not found.\n",
       false,
       "",
       "res.out"},
      {"directory counts as missing",
       {"dir", "res.out"},
       true,
       false,
       "",
       "Input file `dir` not found.\n",
       false,
       "dir",
       "res.out"},
  };
}

std::vector<DialogueCase> Cases() {
  std::vector<DialogueCase> cases = OptionCases();
  for (const std::vector<DialogueCase>& more : {TwoArgumentCases(), PromptedCases()}) {
    cases.insert(cases.end(), more.begin(), more.end());
  }
  return cases;
}

std::string WithTail(std::string text, const BuildProfile& profile) {
  const std::string marker = "%TAIL%";
  for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker)) {
    text.replace(at, marker.size(), profile.refusalTail);
  }
  return text;
}

TEST(SettleFileNamesTest, OutcomeTableForBothPrograms) {
  for (const BuildProfile* profile : {&kVek6Win, &kVek5}) {
    for (const DialogueCase& c : Cases()) {
      SCOPED_TRACE(std::string(profile->programName) + ": " + c.title);
      ScratchDir dir;
      ::mkdirat(dir.fd(), "dir", 0700);
      if (c.inputExists) {
        dir.Write("seq.chr", "ACGT\r\n");
        dir.Write("vek.chr", "ACGT\r\n");
      }
      if (c.resultsExists) {
        dir.Write("res.out", "old");
        dir.Write("vek.out", "old");
      }
      MemoryConsoleDevice device(c.typed);
      Console console(device, {});
      FileNames names = SettleFileNames(*profile, c.arguments, console, dir.fd());
      EXPECT_EQ(device.output(), WithTail(c.console, *profile));
      EXPECT_EQ(names.proceed, c.proceed);
      if (c.proceed) {
        EXPECT_EQ(names.inputFileName, c.input);
        EXPECT_EQ(names.resultsFileName, c.results);
      }
      // Every answer typed was consumed: the dialogue asked exactly as often as expected.
      EXPECT_TRUE(device.unread().empty());
      // The dialogue changes no file.
      if (c.resultsExists) {
        EXPECT_EQ(dir.Read("res.out"), "old");
      }
      EXPECT_FALSE(dir.Exists("new.out"));
    }
  }
}

TEST(SettleFileNamesTest, EndOfInputAtAPromptIsFatal) {
  ScratchDir dir;
  MemoryConsoleDevice device("");
  Console console(device, {});
  try {
    SettleFileNames(kVek6Win, {}, console, dir.fd());
    FAIL() << "no error";
  } catch (const FatalError& error) {
    EXPECT_EQ(error.number(), kConsoleFailure);
    EXPECT_NE(std::string(error.what()).find("end of input"), std::string::npos);
  }
}

TEST(SettleFileNamesTest, ResultsNameDenotingTheSequenceFileIsRefused) {
  ScratchDir dir;
  dir.Write("seq.chr", "ACGT\r\nACGA\r\n");
  ASSERT_EQ(::symlinkat("seq.chr", dir.fd(), "link.out"), 0);
  ASSERT_EQ(::linkat(dir.fd(), "seq.chr", dir.fd(), "hard.out", 0), 0);
  const std::string other = "./seq.chr";
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"seq.chr", "seq.chr", "-o"},
                                             {"seq.chr", other},
                                             {"seq.chr", "link.out", "-O"},
                                             {"seq.chr", "hard.out"},
                                             {dir.PathOf("seq.chr"), "seq.chr", "-o"}}) {
    SCOPED_TRACE(arguments[1]);
    MemoryConsoleDevice device("y\n");
    Console console(device, {});
    FileNames names = SettleFileNames(kVek5, arguments, console, dir.fd());
    EXPECT_FALSE(names.proceed);
    EXPECT_EQ(device.output(), "Results file `" + arguments[1] + "` is the input file `" +
                                   arguments[0] + "`; it cannot be overwritten.\n");
  }
  EXPECT_EQ(dir.Read("seq.chr"), "ACGT\r\nACGA\r\n");
}

TEST(FileExistsTest, AnswersWithoutChangingAnything) {
  ScratchDir dir;
  dir.Write("file", "x");
  ::mkdirat(dir.fd(), "dir", 0700);
  ::mkfifoat(dir.fd(), "fifo", 0600);
  EXPECT_TRUE(FileExists(dir.fd(), "file"));
  EXPECT_TRUE(FileExists(dir.fd(), dir.PathOf("file")));
  EXPECT_FALSE(FileExists(dir.fd(), ""));
  EXPECT_FALSE(FileExists(dir.fd(), "missing"));
  EXPECT_FALSE(FileExists(dir.fd(), "dir"));
  EXPECT_TRUE(FileExists(dir.fd(), "fifo"));  // must not wait for a writer
  EXPECT_EQ(dir.Read("file"), "x");
}

}  // namespace
}  // namespace vek
