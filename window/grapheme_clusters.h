#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

// Where one character as the user sees it ends and the next begins: Unicode's extended grapheme
// clusters (a letter with its combining marks, an emoji with its modifiers and joined emoji, a
// flag of two regional indicators, a Hangul syllable of jamo). Offsets count UTF-16 code units,
// as the fields' texts do.
namespace grapheme {

// The offsets at which a cluster ends, in increasing order: the end of the text is one, 0 is not.
std::vector<std::size_t> ClusterEnds(std::u16string_view text);

} // namespace grapheme
