// A strict reader of logfmt lines, as the strictest readers read them
// (go-logfmt): keys of printable bytes but "=" and '"'; values bare (no
// blank, "=" or '"') or in double quotes with JSON's escapes (\" \\ \/ \b
// \f \n \r \t \uXXXX) and no raw control character; blanks between pairs;
// UTF-8 throughout. The call log's lines must all read so.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The pairs of one line (without its line end), in order; false, with
// *why, for a line such a reader refuses.
bool ReadLogfmtStrictly(const std::string& line,
                        std::vector<std::pair<std::string, std::string>>* pairs, std::string* why);
