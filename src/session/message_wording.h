#pragma once
// A message of a library the front ends use (the command line's parser), said in the
// program's own words: a table of its forms, each a Perl-style pattern over the whole
// message with the wording that replaces it ($1, $2: the parts the form quotes).

#include <optional>
#include <span>
#include <string>
#include <utility>

namespace quobix {

using MessageWording = std::pair<const char*, const char*>;

// The wording of the first form that matches `message` (case matters); std::nullopt when
// none does.
std::optional<std::string> rewordMessage(const std::string& message,
                                         std::span<const MessageWording> wordings);

}  // namespace quobix
