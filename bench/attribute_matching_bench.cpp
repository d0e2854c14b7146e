// Attribute matching over realistic property lists: 200 items over 5 Taobao categories, each
// category with a 3 MB property list (a large brand property and some sixty others), each
// item with 20 attribute pairs (brand, colours and sizes with SKUs, standard values, values
// a seller typed, unknown properties, a model).
//
//   bench_attribute_matching [Google Benchmark flags]
//
// walk/indexed is the walk as a run does it, over look-ups built once per category; its
// cpu_ms_per_item is the figure to hold under 20 ms. walk/scan is the same walk with every
// look-up scanning the whole list, the reference the index must beat. buildLookups is what a
// category costs once per run. titleCleaning is the title cleaning of the same items, which
// takes the brand names out of the list for every item.

#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "harvest/taobao/attribute_matching.h"
#include "harvest/taobao/property_lookups.h"
#include "harvest/taobao/title_cleaner.h"
#include "support/taobao_services.h"

namespace {

using namespace quobix;

constexpr std::size_t kCategories = 5;
constexpr std::size_t kItems = 200;
constexpr std::size_t kPairsPerItem = 20;
constexpr std::size_t kListBytes = 3u << 20;

struct Category {
    std::string list;
    std::vector<std::string> brands;
    std::vector<test::ListedProperty> properties;  // the other item properties
};

// Brand values until the list reaches kListBytes, after 60 item properties, colour and size.
Category makeCategory(std::size_t index, std::mt19937& random) {
    Category category;
    const std::string tag = std::to_string(index);
    std::vector<test::ListedProperty> properties;
    properties.push_back(test::saleProperty("颜色分类", "1627207",
                                            {{"红色", "28326"},
                                             {"蓝色", "28338"},
                                             {"白色", "28320"},
                                             {"黑色", "28341"},
                                             {"灰色", "28334"}},
                                            true));
    properties.push_back(test::saleProperty(
        "尺码", "20509", {{"S", "28314"}, {"M", "28315"}, {"L", "28316"}, {"XL", "28317"}}));
    for (std::size_t p = 0; p < 60; ++p) {
        std::vector<test::ListedValue> values;
        for (std::size_t v = 0; v < 40; ++v) {
            values.push_back({"属性值" + tag + "_" + std::to_string(p) + "_" + std::to_string(v),
                              std::to_string(3000000 + p * 100 + v)});
        }
        properties.push_back(test::itemProperty("属性" + std::to_string(p),
                                                std::to_string(122000 + p), std::move(values)));
        category.properties.push_back(properties.back());
    }
    test::ListedProperty brand = test::itemProperty("品牌", "20000");
    std::string list;
    for (std::size_t b = 0; list.size() < kListBytes; ++b) {
        // Brand names as they come: Latin, Chinese, both with a slash between.
        const std::string name = b % 3 == 0   ? "Brand" + std::to_string(random() % 1000000)
                                 : b % 3 == 1 ? "品牌名" + std::to_string(b)
                                              : "Mark" + std::to_string(b) + "/商标" + tag;
        brand.values.push_back({name, std::to_string(1000000 + b)});
        if (b % 2000 == 1999) {
            std::vector<test::ListedProperty> all = properties;
            all.push_back(brand);
            list = test::propertyListJson(all);
        }
    }
    for (const test::ListedValue& value : brand.values) {
        category.brands.push_back(value.alias);
    }
    category.list = std::move(list);
    return category;
}

struct Item {
    std::size_t category;
    ItemRecord record;
};

Item makeItem(const Category& category, std::size_t categoryIndex, std::mt19937& random) {
    const auto pick = [&random](std::size_t count) { return random() % count; };
    static const std::vector<std::string> colours{"红色", "蓝色", "白色", "天蓝", "酒红"};
    static const std::vector<std::string> sizes{"S", "M", "XL", "XXXL"};
    ItemRecord item;
    std::string& pairs = item.attributeList;
    pairs += "品牌:" + category.brands[pick(category.brands.size())] + ";";
    pairs += "型号:XH-" + std::to_string(pick(1000)) + ";";
    const std::string colourA = colours[pick(colours.size())];
    const std::string colourB = colours[pick(colours.size())];
    const std::string size = sizes[pick(sizes.size())];
    pairs += "颜色分类:" + colourA + ";颜色分类:" + colourB + ";尺码:" + size + ";";
    item.skuList = "10:5::" + size + ";" + colourA + ";10:5::" + size + ";" + colourB + ";";
    item.picture = "a:2:0:" + colourA + "|;b:2:0:" + colourB + "|;";
    while (std::count(pairs.begin(), pairs.end(), ';') < static_cast<long>(kPairsPerItem)) {
        const test::ListedProperty& property =
            category.properties[pick(category.properties.size())];
        switch (pick(4)) {
            case 0:  // a value the category does not list
                pairs += property.name + ":自定义" + std::to_string(pick(100)) + ";";
                break;
            case 1:  // a property the category does not have
                pairs += "产地" + std::to_string(pick(50)) + ":义乌;";
                break;
            default:
                pairs +=
                    property.name + ":" + property.values[pick(property.values.size())].alias + ";";
        }
    }
    return {categoryIndex, item};
}

struct Workload {
    std::vector<Category> categories;
    std::vector<Item> items;
};

const Workload& workload() {
    static const Workload made = [] {
        std::mt19937 random(20170803);
        Workload w;
        for (std::size_t c = 0; c < kCategories; ++c) {
            w.categories.push_back(makeCategory(c, random));
        }
        for (std::size_t i = 0; i < kItems; ++i) {
            const std::size_t c = i % kCategories;
            w.items.push_back(makeItem(w.categories[c], c, random));
        }
        return w;
    }();
    return made;
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void walk(benchmark::State& state, PropertyLookups::Mode mode) {
    const Workload& w = workload();
    std::vector<PropertyLookups> lookups;
    for (const Category& category : w.categories) {
        lookups.emplace_back(category.list, mode);
    }
    const AttributeMatchingOptions options;
    double cpu = 0;
    std::size_t walked = 0;
    for (auto _ : state) {
        for (const Item& item : w.items) {
            ItemRecord record = item.record;
            const double before = threadCpuSeconds();
            matchAttributes(record, lookups[item.category], options);
            cpu += threadCpuSeconds() - before;
            benchmark::DoNotOptimize(record.cateProps.data());
        }
        walked += w.items.size();
    }
    state.counters["list_mb"] = static_cast<double>(w.categories[0].list.size()) / (1 << 20);
    state.counters["cpu_ms_per_item"] = cpu * 1e3 / static_cast<double>(walked);
}

void buildLookups(benchmark::State& state) {
    const Workload& w = workload();
    std::size_t built = 0;
    for (auto _ : state) {
        for (const Category& category : w.categories) {
            PropertyLookups lookups(category.list);
            benchmark::DoNotOptimize(&lookups);
            ++built;
        }
    }
    state.counters["categories"] = static_cast<double>(built);
}

// Title cleaning as the run does it: the cleaner of each category (Brand-word list and the
// list's brand names) built once, then one title per item.
void titleCleaning(benchmark::State& state) {
    const Workload& w = workload();
    std::vector<std::unique_ptr<TitleCleaner>> cleaners;
    const double buildStart = threadCpuSeconds();
    for (const Category& category : w.categories) {
        cleaners.push_back(std::make_unique<TitleCleaner>(titleCleaningWords({}, category.list)));
    }
    const double buildCpu = threadCpuSeconds() - buildStart;
    double cpu = 0;
    std::size_t cleaned = 0;
    for (auto _ : state) {
        for (const Item& item : w.items) {
            const double before = threadCpuSeconds();
            benchmark::DoNotOptimize(cleaners[item.category]->clean("星河纯棉圆领卫衣男女同款"));
            cpu += threadCpuSeconds() - before;
            ++cleaned;
        }
    }
    state.counters["cpu_ms_per_category"] =
        buildCpu * 1e3 / static_cast<double>(w.categories.size());
    state.counters["cpu_ms_per_item"] = cpu * 1e3 / static_cast<double>(cleaned);
}

BENCHMARK_CAPTURE(walk, indexed, PropertyLookups::Mode::Indexed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(walk, scan, PropertyLookups::Mode::Scan)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(buildLookups)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(titleCleaning)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
