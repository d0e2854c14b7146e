#pragma once
// The one rule for addresses that the program hands to a browser, the desktop's default one
// or its own login window: only http and https with a host. List rows and pages come from
// the web, and any other scheme (file:, javascript:, data:, a custom handler) would let them
// decide what the desktop opens or runs.

#include <string>
#include <string_view>

namespace quobix::web {

// `text` without its surrounding blanks (spaces, full-width spaces, line breaks) when it is a
// well-formed http or https address with a host; "" otherwise. With `assumeHttp`, a text without
// "://" is read as "http://" + text.
std::string browserAddress(std::string_view text, bool assumeHttp = false);

}  // namespace quobix::web
