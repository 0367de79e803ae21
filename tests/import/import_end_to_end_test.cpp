// Runs the real vek on every case under tests/import/cases (the layout of a
// case is in tests/case_runner.h, here with expect/, expect.out, expect.err
// and expect.exit): standard output, standard error, the exit status and
// every file in the working directory, byte for byte. Then imports the
// example alignments that Debian packages ship (excerpts under
// tests/import/debian) and runs VEK6WIN on each result.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/case_runner.h"
#include "tests/support/param_names.h"
#include "tests/support/process.h"
#include "tests/support/test_support.h"

namespace vek::test {
namespace {

namespace fs = std::filesystem;

fs::path ImportDir() { return fs::path(SourceDir()) / "tests" / "import"; }

const CaseFolder kImportCases{
    "tests/import/cases",
    {{"vek", "expect"}},
    ".out",
    false,
};

INSTANTIATE_TEST_SUITE_P(ImportCases, EndToEndTest, ::testing::ValuesIn(CasesOf(kImportCases)),
                         CaseName());

/// One alignment shipped by a Debian package, what its import must give and
/// how VEK6WIN must take it.
struct DebianExample {
  const char* file;                ///< under tests/import/debian
  std::vector<std::string> args;   ///< after "import FILE -o out.chr"
  std::vector<std::string> names;  ///< the names file's lines
  std::size_t columns;             ///< length of every row
  const char* format;              ///< the reading the summary names
  const char* firstRowStart;       ///< the reference row's first residues
};

void PrintTo(const DebianExample& c, std::ostream* os) { *os << c.file; }

class DebianExamplesTest : public ::testing::TestWithParam<DebianExample> {};

TEST_P(DebianExamplesTest, ImportAndRunVek6win) {
  const DebianExample& example = GetParam();
  ScratchDir dir;
  fs::copy(ImportDir() / "debian" / example.file, dir.PathOf(example.file));
  std::vector<std::string> arguments = {"import", example.file, "-o", "out.chr"};
  arguments.insert(arguments.end(), example.args.begin(), example.args.end());
  ProcessResult imported = RunProcess(ProgramPath("vek"), arguments, dir.path(), "");
  ASSERT_EQ(imported.exitCode, 0) << imported.err;
  EXPECT_EQ(imported.out, "");
  EXPECT_NE(imported.err.find(std::string("read as ") + example.format), std::string::npos)
      << imported.err;

  EXPECT_EQ(Lines(dir.Read("out.names")), example.names);
  std::vector<std::string> rows = Lines(dir.Read("out.chr"));
  ASSERT_EQ(rows.size(), example.names.size());
  for (const std::string& row : rows) {
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(row.back(), '\r');
    EXPECT_EQ(row.size() - 1, example.columns);
    EXPECT_EQ(row.find_first_not_of("ACGTUNRYSWKMBDHV-\r"), std::string::npos) << row;
  }
  EXPECT_EQ(rows.front().rfind(example.firstRowStart, 0), 0U) << rows.front().substr(0, 40);
  EXPECT_EQ(rows.front().find_first_of("-NRYSWKMBDHV"), std::string::npos)
      << "the reference holds only bases";

  ProcessResult run =
      RunProcess(ProgramPath("VEK6WIN"), {"out.chr", "out.out", "-o"}, dir.path(), "");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out.find("Illegal"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Aborted"), std::string::npos) << run.out;
  std::string results = dir.Read("out.out");
  std::string count = std::to_string(rows.size());
  EXPECT_NE(results.find("Number of sequences = " + std::string(count.size() < 2 ? " " : "") +
                         count + "\r\n"),
            std::string::npos);
  EXPECT_NE(results.find("Equivalent parcimonious trees"), std::string::npos);
  EXPECT_EQ(results.find("Program halted"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, DebianExamplesTest,
    ::testing::Values(
        // mrbayes: sequential NEXUS, 12 primates, three gaps in the first.
        DebianExample{"primates.nex",
                      {},
                      {"Tarsius syrichta", "Lemur catta", "Homo sapiens", "Pan", "Gorilla", "Pongo",
                       "Hylobates", "Macaca fuscata", "M mulatta", "M fascicularis", "M sylvanus",
                       "Saimiri sciureus"},
                      895,
                      "nexus",
                      "AAGTTTCATTGGAGCCACCACTCTTATAATTGCCCATGG"},
        // mrbayes: interleaved NEXUS with MATCHCHAR and MISSING, 16,119 sites.
        DebianExample{"finch.nex",
                      {"--sites", "variable"},
                      {"Q097", "W097", "B097", "O097"},
                      507,
                      "nexus",
                      "TGATGATCGTCACAACAGGTCCTGGATGCTCGCAGAGTAG"},
        // mrbayes: RNA.
        DebianExample{"replicase.nex",
                      {},
                      {"FR", "MS2", "GA", "SP", "NL95", "M11", "MX1", "QB", "PP7"},
                      708,
                      "nexus",
                      "GGCAACGGUGUGUUUACUGUUCCG"},
        // paml: sequential PHYLIP, names alone on their lines, more data sets after.
        DebianExample{"brown.nuc",
                      {},
                      {"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon"},
                      895,
                      "phylip-strict-sequential",
                      "AAGCTTCACCGGCGCAGTCATTCTCATAATCGCCCACGG"},
        // paml: ten-character names with blanks, site numbers at the line ends.
        DebianExample{"mtprim9.nuc",
                      {},
                      {"human", "chimpanzee", "gorilla", "orang-utan", "gibbon", "ce macaque",
                       "s monkey", "tarsier", "lemur"},
                      888,
                      "phylip-strict-sequential",
                      "AAGCTTCACCGGCGCAGTCATTCTCATAATCGCCCACGG"},
        // paml: relaxed names, codons apart.
        DebianExample{"lysozymeSmall.nuc",
                      {},
                      {"Hsa_Human", "Hla_gibbon", "Cgu/Can_colobus", "Pne_langur", "Mmu_rhesus",
                       "Ssc_squirrelM", "Cja_marmoset"},
                      390,
                      "phylip-relaxed-sequential",
                      "AAGGTCTTTGAAAGGTGTGAGTTGGCCAGAACTCTG"},
        // bppsuite: wrapped sequential PHYLIP, relaxed names (twelve of 79).
        DebianExample{
            "LSU12.phy",
            {"--sites", "variable"},
            {"Bradyrhizobium", "Bacillus@licheniform", "Rickettsia", "Lactobacillus", "Aquifex",
             "Haemophilus", "Escherichia@coli", "Ralstonia@solanacear", "Frankia@sp",
             "Rhodopseudomonas@pal", "Chlamydia@muridarum", "Leuconostoc@lactis"},
            1192,
            "phylip-relaxed-sequential",
            "TGCTTTGTTCGTGTTGCTGGTATGCTACCTGTACGTGGGC"},
        // bppsuite: identical sequences merged.
        DebianExample{"alignment.phy",
                      {"--collapse"},
                      {"3", "4\t9\t6", "10\t1\t5\t8", "2", "7"},
                      40,
                      "phylip-strict-sequential",
                      "TCTGATAGTGACGTCACCGGCGTTTATTACCCTACGTTCA"},
        // bppsuite: FASTA with gaps and ambiguity codes (twelve of 39).
        DebianExample{"HIV1_gag12.fasta",
                      {"--sites", "variable"},
                      {"Ref.A1.AU.03.PS1044_Day0.DQ676872", "Ref.A1.RW.92.92RW008.AB253421",
                       "Ref.A1.UG.92.92UG037.AB253429", "Ref.A2.CD.97.97CDKTB48.AF286238",
                       "Ref.A2.CM.01.01CM_1445MV.GU201516", "Ref.A2.CY.94.94CY017_41.AF286237",
                       "Ref.B.FR.83.HXB2_LAI_IIIB_BRU.K03455", "Ref.B.NL.00.671_00T36.AY423387",
                       "Ref.B.TH.90.BK132.AY173951", "Ref.B.US.98.1058_11.AY331295",
                       "Ref.C.BR.92.BR025_d.U52953", "Ref.C.ET.86.ETH2220.U46016"},
                      512,
                      "fasta",
                      "AACGGAGTGCAGACGCAGAAAAGACATCAAGGGGAGTCGC"}),
    [](const ::testing::TestParamInfo<DebianExample>& param) {
      return TestNameOf(param.param.file);
    });

TEST(DebianExamplesReadTest, PrimatesGiveTheBundledSequenceFile) {
  // examples/primates12.chr is the same alignment, human first, the
  // reference's gaps written as N.
  ScratchDir dir;
  fs::copy(ImportDir() / "debian" / "primates.nex", dir.PathOf("primates.nex"));
  ProcessResult run = RunProcess(
      ProgramPath("vek"),
      {"import", "primates.nex", "--reference", "Homo_sapiens", "--reference-gaps", "keep"},
      dir.path(), "");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(dir.Read("primates.chr"), ReadFileOrEmpty(SourceDir() + "/examples/primates12.chr"));
  EXPECT_EQ(Lines(dir.Read("primates.names")).front(), "Homo sapiens");
}

}  // namespace
}  // namespace vek::test
