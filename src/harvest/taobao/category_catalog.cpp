/*
 * Shares category data between a run's workers, so that a category's list is normally fetched
 * once. The first caller for a category stores a future in the map and fetches; later callers wait
 * on that future. Empty results are withdrawn from the map, so a later item tries again.
 */
#include "harvest/taobao/category_catalog.h"

#include <utility>

#include "harvest/taobao/category_mapping.h"
#include "text/strings.h"

namespace quobix {

// Reads the member `list`, not the moved-from parameter; `list` must therefore stay declared
// before `lookups`.
CategoryProperties::CategoryProperties(std::string propertyList)
    : list(std::move(propertyList)), lookups(replaceAll(list, "鞋码", "尺码")) {}

const TitleCleaner& CategoryProperties::titleCleaner(
    const std::vector<std::string>& brandWordList) const {
    // Only the first caller's words count; callers arriving meanwhile wait until the cleaner is
    // built.
    std::call_once(m_cleanerBuilt, [&] {
        m_cleaner = std::make_unique<const TitleCleaner>(titleCleaningWords(brandWordList, list));
    });
    return *m_cleaner;
}

CategoryCatalog::CategoryCatalog(PropertyListSources sources)
    : m_sources(std::move(sources)), m_table(loadCategoryTable(m_sources.optionsDir)) {}

std::shared_ptr<const CategoryProperties> CategoryCatalog::fetch(std::string_view categoryId,
                                                                 std::string_view offerId) const {
    return std::make_shared<const CategoryProperties>(
        getPropertyList(categoryId, offerId, m_sources));
}

std::shared_ptr<const CategoryProperties> CategoryCatalog::properties(std::string_view categoryId,
                                                                      std::string_view offerId) {
    if (!isCategoryId(categoryId)) {
        return fetch(categoryId, offerId);  // asks no source: an empty list
    }
    std::promise<std::shared_ptr<const CategoryProperties>> promise;
    Pending pending;
    {
        // Finding and inserting share one lock, so two workers cannot both become the fetcher; the
        // slow fetch itself runs outside it.
        std::lock_guard lock(m_mutex);
        if (const auto found = m_lists.find(categoryId); found != m_lists.end()) {
            pending = found->second;
        } else {
            m_lists.emplace(std::string(categoryId), promise.get_future().share());
        }
    }
    if (pending.valid()) {
        const std::shared_ptr<const CategoryProperties>& ready = pending.get();
        // Null means the awaited fetch came out empty; this caller's own result is returned but
        // not stored.
        return ready ? ready : fetch(categoryId, offerId);
    }

    std::shared_ptr<const CategoryProperties> made = fetch(categoryId, offerId);
    if (made->list.empty()) {
        {
            std::lock_guard lock(m_mutex);
            // Erased before the promise is fulfilled, so a caller arriving after the waiters wake
            // does not find the failed entry.
            m_lists.erase(m_lists.find(categoryId));
        }
        promise.set_value(nullptr);  // the workers waiting for it ask for themselves
    } else {
        promise.set_value(made);
    }
    return made;
}

std::shared_ptr<CategoryCatalog> catalogOf(const RunInputs& inputs) {
    if (inputs.categories) {
        return inputs.categories;
    }
    return std::make_shared<CategoryCatalog>(PropertyListSources{inputs.hosts, inputs.optionsDir});
}

}  // namespace quobix
