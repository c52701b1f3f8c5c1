#pragma once
// Counting "characters" the way the profile fields count them: a character together with every
// combining mark (general categories Mn, Mc, Me) directly after it is one text element. A mark
// that stands at the start, or after a control, format or unassigned code point, an unpaired
// surrogate, or another mark that stood alone, is an element of its own. This is deliberately not
// ICU's grapheme clustering: an emoji with a skin-tone modifier is 2 elements, a ZWJ family 5, a
// flag 2, CRLF 2. Server and client must use this same rule or a name accepted by one is refused
// by the other.
//
// Start positions are offsets in UTF-16 code units (what a text input field reports), so a
// character outside the basic plane advances the next start by 2. Input is UTF-8; every ill-formed
// byte sequence (one maximal ill-formed subpart at a time) is taken as one replacement character of
// one code unit that, like an unpaired surrogate, absorbs no following marks.
#include <string_view>
#include <vector>

namespace Platform::Text {

std::vector<int> TextElementStarts(std::string_view utf8);
int CountTextElements(std::string_view utf8);

}  // namespace Platform::Text
