#pragma once
// Category mapping (Taobao Assistant kind): the item's 1688 category becomes a Taobao
// category id through up to three keyword searches at the Taobao category-search endpoint,
// with the title and the 1688 category's name from the Category table, or from the page
// when the table has no row for the category.

#include <array>
#include <string>
#include <string_view>

#include "harvest/item/item_work.h"
#include "harvest/page/detail_page.h"
#include "harvest/taobao/category_table.h"
#include "shell/hosts.h"

namespace quobix {

// True for a non-empty run of ASCII digits. Category ids (the page's and the search's) and
// offer ids become file names and query values; anything else counts as no id.
bool isCategoryId(std::string_view id);

// Every GBK byte of the keyword as "%" and two upper-case hexadecimal digits, letters and
// digits included; "" for an empty keyword.
std::string encodeKeyword(std::string_view keyword);

// The search address for the keyword, over HTTPS unless the host is a full origin; "" when
// the category_search host is empty.
std::string categorySearchAddress(std::string_view keyword, const Hosts& hosts);

// The value of the answer's first "sid" field when it is a category id, else "".
std::string firstSid(std::string_view answer);

// One search: the Taobao category id for the keyword, "" when none.
std::string categorySearch(std::string_view keyword, const Hosts& hosts);

// The three keywords in the order they are tried: the title followed by the category name
// with every "%" taken out, the name alone, the name's part before its first "、" ("" when
// it has none).
std::array<std::string, 3> categoryKeywords(std::string_view title, std::string_view categoryName);

// The Category name of the offer: the table's for `sourceCatId` (a source category id that
// is not a category id has none), else the name the page gives (categoryNameOf).
CategoryName offerCategoryName(std::string_view sourceCatId, const DetailPageValues& values,
                               const CategoryTable& table);

// Map category: the searches in order until one gives an id; "" when none does. A keyword
// that is empty is not searched and counts as a search without result: a search for
// nothing cannot name a category, and any answer to it would be a guess.
std::string mapCategory(std::string_view categoryName, std::string_view title, const Hosts& hosts);

// Taobao Assistant kind: cid.
void categoryStage(ItemWork& work, const RunInputs& inputs);

}  // namespace quobix
