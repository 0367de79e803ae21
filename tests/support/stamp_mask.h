#pragma once
// Time stamps vary from run to run; expectations hold "<stamp>" instead.

#include <string>

namespace vek::test {

/// `text` with every time stamp line's date and time replaced by "<stamp>".
std::string MaskStamps(const std::string& text);

}  // namespace vek::test
