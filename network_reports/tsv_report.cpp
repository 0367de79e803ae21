#include "network_reports/tsv_report.h"

#include "network/distances/link_mutations.h"
#include "sequences/reference_rule.h"

namespace vek::network {

void WriteTsvReport(const ReportInput& input, std::ostream& out) {
  const MinimalNetwork& network = input.analysis.network;
  out << "a\tb\tname_a\tname_b\tdistance\ttrees\tsupport\tin_every_tree\ttrees_log10\tpairs\t"
         "support_error\ttrees_log10_error\tmutations\n";
  for (std::size_t i = 0; i < network.links.size(); ++i) {
    const NetworkLink& link = network.links[i];
    out << link.a << '\t' << link.b << '\t' << EscapedName(DisplayName(input, link.a)) << '\t'
        << EscapedName(DisplayName(input, link.b)) << '\t' << link.distance << '\t'
        << LinkTreesDigits(network, i, input.exactCounts).value_or("") << '\t'
        << RoundTrip(link.support) << '\t' << (network.InEveryTree(i) ? 1 : 0) << '\t'
        << RoundTrip(LinkTreesLog10(network, i)) << '\t' << link.copies << '\t';
    if (!network.blocks[link.block].exact) out << RoundTrip(link.supportError);
    out << '\t' << RoundTrip(network.LinkTreesLog10Error(i)) << '\t'
        << MutationText(input.sequences,
                        EncodedMutations(*input.analysis.encoded, link.a - 1, link.b - 1), ",")
        << '\n';
  }
}

}  // namespace vek::network
