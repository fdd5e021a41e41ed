#pragma once
// UTF-8 to code points and back, for the texts every front-end hands the form.
#include <string>
#include <string_view>

namespace brv::form {

// The reader's strict decoding: U+FFFD stands for each byte that is not part
// of a well-formed character (overlong forms and surrogates included).
std::u32string FromUtf8(std::string_view utf8);
std::string ToUtf8(std::u32string_view text);

}  // namespace brv::form
