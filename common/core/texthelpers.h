// Small text routines shared by the search, the answer judging and the sound
// lookup. Texts are cp1251 short strings: inputs and results hold at most 255
// bytes (longer ones are cut first, as a short string parameter would be).
#pragma once

#include <string>
#include <string_view>

// Splits off the text before the first `delimiter`: answers it and removes it
// and the delimiter from the front of `text`. With an empty delimiter or none
// in the text, answers the whole text and leaves `text` empty.
std::string ExtractToken(std::string_view delimiter, std::string& text);

// Removes the part from the first "(" through the first ")" and trims the
// result; the text comes back unchanged (untrimmed) unless ")" follows "(".
std::string StripParens(std::string_view text);

// Whether some occurrence of `pattern` in `text` stands as a whole word: the
// start or end of the text, or one of  ,.!?:;"  on either side. False when the
// pattern is empty or absent. Case-sensitive (callers upper-case both).
bool IsWholeWord(std::string_view text, std::string_view pattern);

// Trims, drops a leading "be " and then a leading "a " (lower case), trims again.
std::string StripArticle(std::string_view text);
