#pragma once
// The item's description: fetched from the address its detail page names and unpacked from
// the script that carries it; and the hidden link back to the source offer that the wizard
// can ask for.

#include <string>
#include <string_view>

#include "shell/hosts.h"

namespace quobix {

// The hidden source link's tag markers, resolved by the link handling.
inline constexpr std::string_view kHiddenLinkOpenMarker = "#1#1#1";  // becomes "a href"
inline constexpr std::string_view kHiddenLinkCloseMarker = "#2#2";   // becomes "</a>"

// The description inside `answer`: the content of "var offer_details={"content":"...
// "};" with every backslash removed; "" when that form is absent.
std::string unpackOfferDetails(std::string_view answer);

// The other form: the text of "var desc='...';" with every ="// made ="http:// so that
// address-relative pictures point somewhere; "" when that form is absent.
std::string unpackVarDesc(std::string_view answer);

// The description at `address`: the offer_details form, else
// (after a second request to the same address) the var desc form, else, when `plainHtml`
// allows it, the second answer itself if it is a successful answer that opens with a tag.
// "" when the address is empty, the requests fail or no form fits the answer.
std::string fetchDescription(std::string_view address, bool plainHtml = false);

// Appended to the description when the hidden source link is asked for: a white link to
// `offerPageAddress` (shell/hosts.h). Its tag is written with the markers above, which
// the link handling at the end of the run leaves alone and then resolves, so the link
// survives every Hyperlink mode.
std::string hiddenSourceLink(std::string_view offerPageAddress);

}  // namespace quobix
