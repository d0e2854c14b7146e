#pragma once
// What the items of a run share about Taobao categories: the Category table, and for each
// Taobao category its Property list with the look-ups built over it. Built as items first
// need them and kept for the rest of the run, so that the items of one category fetch, read
// and index their list once.

#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/item/item_work.h"
#include "harvest/taobao/category_table.h"
#include "harvest/taobao/property_list.h"
#include "harvest/taobao/property_lookups.h"
#include "harvest/taobao/title_cleaner.h"

namespace quobix {

struct CategoryProperties {
    // The Property list as Get property list returns it; title cleaning reads its brands.
    std::string list;
    // Over the list as attribute matching reads it: every "鞋码" as "尺码", so the shoe-size
    // property goes by the 1688 attribute's name.
    PropertyLookups lookups;

    explicit CategoryProperties(std::string propertyList);

    // The title cleaner of the category's items: the run's Brand-word list (the same on every
    // call), then the list's brand names. Built by the first item that asks.
    const TitleCleaner& titleCleaner(const std::vector<std::string>& brandWordList) const;

private:
    mutable std::once_flag m_cleanerBuilt;
    mutable std::unique_ptr<const TitleCleaner> m_cleaner;
};

class CategoryCatalog {
public:
    // Reads the Category table now (the seller's, else the built-in one).
    explicit CategoryCatalog(PropertyListSources sources);

    const CategoryTable& table() const { return m_table; }

    // The category's Property list and look-ups. A list that came out empty is not kept:
    // the next item of that category asks the sources again. Safe from any thread; workers
    // asking for a category that another one is fetching wait for its result.
    std::shared_ptr<const CategoryProperties> properties(std::string_view categoryId,
                                                         std::string_view offerId);

private:
    using Pending = std::shared_future<std::shared_ptr<const CategoryProperties>>;

    std::shared_ptr<const CategoryProperties> fetch(std::string_view categoryId,
                                                    std::string_view offerId) const;

    const PropertyListSources m_sources;
    const CategoryTable m_table;
    std::mutex m_mutex;
    std::map<std::string, Pending, std::less<>> m_lists;
};

// The run's catalog, or a new one for the run's hosts and options folder when the inputs
// carry none (pipelines that tests assemble).
std::shared_ptr<CategoryCatalog> catalogOf(const RunInputs& inputs);

}  // namespace quobix
