#pragma once
// An item's name as the list shows it: the page title as the marketplace wrote it, with its
// character references decoded ("&quot;" as a quote) and without the site's name the title
// ends with (" - 阿里巴巴", "-1688.com"). The list and its file keep the text as it was found.

#include <string>
#include <string_view>

namespace quobix {

std::string shownItemName(std::string_view name);

}  // namespace quobix
