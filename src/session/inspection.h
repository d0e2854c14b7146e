#pragma once
// "quobix-cli inspect": what the program reads from one offer's page, without a run (no
// package, no list, no pictures), from the detail host of the settings or from a page the
// seller saved from a browser. The inspection and its two printed forms live with the page
// readers in harvest/page; the front ends take them from here.

#include <filesystem>
#include <string>

#include "base/result.h"
#include "harvest/page/page_inspection.h"  // IWYU pragma: export
#include "shell/hosts.h"

namespace quobix {

// The inspection of the offer's page from the detail host. An address is read for its offer
// id only: the page always comes from the configured host, whatever host the address names.
// Fails, with the message to show, as Invalid when the text is neither an offer id nor an
// offer's address, when the marketplace answered with its security check or the page is no
// offer's, and as Network when no page came.
// The 1688 category's name comes from the Category table (the seller's in `optionsDir`, else
// the built-in one).
Result<PageInspection> inspectOffer(const std::string& offerOrAddress, const Hosts& hosts,
                                    const std::filesystem::path& optionsDir);

// The inspection of a saved page (UTF-8, or GBK/GB18030 as the page declares), without a
// request. Fails as the read fails, and as inspectOffer for a page that is not an offer's.
Result<PageInspection> inspectSavedPage(const std::filesystem::path& file, const Hosts& hosts,
                                        const std::filesystem::path& optionsDir);

}  // namespace quobix
