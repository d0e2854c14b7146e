#include "harvest/taobao/attribute_matching.h"

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <vector>

#include "harvest/taobao/category_catalog.h"
#include "harvest/taobao/food_fields.h"
#include "text/strings.h"
#include "text/text_between.h"

namespace quobix {
namespace {

constexpr std::string_view kBrandName = "品牌:";
constexpr std::string_view kBrandOther = "品牌:other/其他;";
constexpr std::array<std::string_view, 3> kModelNames{"型号", "系列", "品名"};
constexpr std::array<std::string_view, 3> kOtherWords{"其他", "其它", "其她"};
constexpr std::string_view kWeightName = "重量(g)";
constexpr std::string_view kNetContentName = "净含量";
constexpr std::string_view kBookTitleName = "书名";
constexpr std::string_view kSheetUnit = "（张）";
// Stands in the SKU list for a value that is no sale value of the category until the
// finishing takes it out.
constexpr std::string_view kMarker = "aaaa";
constexpr std::size_t kFirstColourFlag = 4;
constexpr std::size_t kLastFlagOfGroup = 3;  // needs a known property id

struct MappingLine {
    std::string left;
    std::string right;
};

// The usable lines of the Attribute mappings: those with "==" and a left side.
std::vector<MappingLine> mappingLines(std::string_view text) {
    std::vector<MappingLine> lines;
    for (const std::string& line : split(text, "\r\n")) {
        const std::size_t separator = line.find("==");
        if (separator == std::string::npos || separator == 0) {
            continue;
        }
        lines.push_back({line.substr(0, separator), line.substr(separator + 2)});
    }
    return lines;
}

const MappingLine* lineFor(const std::vector<MappingLine>& lines, std::string_view left) {
    for (const MappingLine& line : lines) {
        if (line.left == left) {
            return &line;
        }
    }
    return nullptr;
}

template <std::size_t N>
bool isOneOf(std::string_view text, const std::array<std::string_view, N>& words) {
    for (const std::string_view word : words) {
        if (text == word) {
            return true;
        }
    }
    return false;
}

const std::string& firstGroup(const std::vector<Match>& matches, std::size_t group) {
    static const std::string empty;
    return matches.empty() ? empty : matches.front().group(group);
}

struct Ids {
    std::string property;
    std::string value;  // ":" and the value id, as the list's pattern takes it
};

// One item's walk over its attribute pairs. Everything here belongs to the item.
class AttributeWalk {
public:
    AttributeWalk(ItemRecord& item, const PropertyLookups& lookups,
                  const AttributeMatchingOptions& options)
        : m_item(item),
          m_lookups(lookups),
          m_options(options),
          m_mappings(mappingLines(options.attributeMappings)) {}

    void run() {
        std::string attributes = m_item.attributeList;
        if (m_options.brandToOther) {
            const std::string entry =
                std::string(kBrandName) + textBetween(attributes, kBrandName, ";") + ";";
            attributes = replaceAll(attributes, entry, kBrandOther);
        }
        m_item.foodparame = takeFoodFields(attributes);

        const std::vector<std::string> pairs = split(attributes, ";");
        m_attributes = ";" + attributes;
        for (const std::string& pair : pairs) {
            visit(pair);
        }

        m_item.cateProps = m_attributes;
        m_item.inputPids = m_inputPids;
        m_item.inputValues = m_inputValues;
        m_item.propAlias = replaceAll(m_aliases, "&mdash;", "—");
        m_item.input_custom_cpv = m_customValues;
        m_item.skuList = removeMarkedValues(m_item.skuList);
    }

private:
    void visit(std::string pair) {
        // Mappings may send the walk back to the pair; each line can do that once on
        // average, so lines that map in a circle end as a typed-in value.
        std::size_t revisits = 0;
        for (;;) {
            if (pair.find(':') == std::string::npos) {
                return;
            }
            const std::vector<std::string> parts = split(pair, ":");
            const std::string& name = parts[0];
            std::string value = parts.size() > 1 ? parts[1] : std::string();
            if (parts.size() > 2) {
                value += ":" + parts[2];
            }
            const Ids ids = lookUp(name, value);
            if (ids.property == kBrandPropertyId) {
                m_brand = value;
            }
            if (!ids.value.empty()) {
                standardValue(pair, name, value, ids);
                mark(value);
                return;
            }
            if (isOneOf(name, kModelNames)) {
                modelEntry(pair, name, value);
                return;
            }
            const bool knownProperty = !ids.property.empty();
            if (hasSaleFlag(name, false, knownProperty)) {
                customSaleValue(pair, value, ids.property, false);
                return;
            }
            if (hasSaleFlag(name, true, knownProperty)) {
                customSaleValue(pair, value, ids.property, true);
                return;
            }
            if (revisits < m_mappings.size()) {
                if (std::optional<std::string> mapped = applyMapping(name, value)) {
                    pair = std::move(*mapped);
                    ++revisits;
                    continue;
                }
            }
            typedInValue(pair, value, ids.property);
            mark(value);
            return;
        }
    }

    Ids lookUp(const std::string& name, const std::string& value) const {
        const std::vector<Match> exact = m_lookups.exactValue(name, value);
        Ids ids{firstGroup(exact, 1), firstGroup(exact, 2)};
        if (!ids.property.empty() && exact.size() <= 1) {
            return ids;
        }
        std::vector<Match> properties = m_lookups.propertiesNamed(name);
        if (properties.empty() && name == kWeightName) {
            properties = m_lookups.propertiesNamed(kNetContentName);
        }
        const bool bookTitle = name == kBookTitleName;
        if (properties.size() > 1 && !bookTitle) {
            // A child property under several parents: the one under the value already
            // chosen for its parent.
            const std::string parentId = firstGroup(m_lookups.parentsOf(name), 1);
            const std::string parentValue = textBetween(m_attributes, parentId + ":", ";");
            const std::string propertyId =
                firstGroup(m_lookups.childProperty(name, parentId, parentValue), 1);
            const std::vector<Match> child = m_lookups.valueOfProperty(value, propertyId, true);
            return {firstGroup(child, 1), firstGroup(child, 2)};
        }
        if (properties.size() == 1 || bookTitle) {
            ids.property = firstGroup(properties, 1);
            ids.value = firstGroup(m_lookups.valueOfProperty(value, ids.property, false), 1);
        }
        return ids;
    }

    // The first four flag strings (or the last four) with this name; the fourth of them
    // only for a property whose id is known.
    bool hasSaleFlag(std::string_view name, bool colour, bool knownProperty) const {
        const std::size_t first = colour ? kFirstColourFlag : 0;
        for (std::size_t i = 0; i <= kLastFlagOfGroup; ++i) {
            if (i == kLastFlagOfGroup && !knownProperty) {
                break;
            }
            if (m_lookups.hasSaleFlag(first + i, name)) {
                return true;
            }
        }
        return false;
    }

    // ":" before the value when the SKU list has it after a colon, else ";".
    std::string skuSeparator(std::string_view value) const {
        const std::string colonForm = ":" + std::string(value) + ";";
        return m_item.skuList.find(colonForm) != std::string::npos ? ":" : ";";
    }

    void replaceSkuValue(std::string_view value, std::string_view replacement) {
        const std::string separator = skuSeparator(value);
        m_item.skuList = replaceAllIgnoreCase(m_item.skuList, separator + std::string(value) + ";",
                                              separator + std::string(replacement) + ";");
    }

    void replacePictureValue(std::string_view value, std::string_view replacement) {
        m_item.picture = replaceAllIgnoreCase(m_item.picture, ":" + std::string(value) + "|",
                                              ":" + std::string(replacement) + "|");
    }

    void replacePair(std::string_view pair, std::string_view replacement) {
        m_attributes = replaceAll(m_attributes, ";" + std::string(pair) + ";",
                                  ";" + std::string(replacement) + ";");
    }

    void standardValue(const std::string& pair, const std::string& name, const std::string& value,
                       const Ids& ids) {
        const std::string id = ids.property + ids.value;
        replacePair(pair, id);
        if (hasSaleFlag(name, false, true) || ids.property == kSalePropertyId) {
            replaceSkuValue(value, id);
        }
        if (hasSaleFlag(name, true, true) || ids.property == kColourPropertyId) {
            replaceSkuValue(value, id);
            replacePictureValue(value, id);
        }
    }

    // A model name without a standard value goes with the brand: "brand;name;value".
    void modelEntry(const std::string& pair, const std::string& name, const std::string& value) {
        m_attributes = replaceAll(m_attributes, pair + ";", "");
        const std::string entry = m_brand + ";" + name + ";" + value;
        if (m_inputPids.find(kBrandPropertyId) == std::string::npos) {
            m_inputPids = std::string(kBrandPropertyId) + "," + m_inputPids;
            m_inputValues = entry + "," + m_inputValues;
        } else {
            m_inputValues = replaceAll(m_inputValues, m_brand, entry);
        }
    }

    // A sale value the category does not list: a standard value of its property that the
    // SKU list does not use yet, when asked for and one is left; else a made-up id.
    void customSaleValue(const std::string& pair, const std::string& value,
                         const std::string& propertyId, bool colour) {
        if (m_options.customToStandard) {
            for (const Match& match : m_lookups.valuesOfProperty(propertyId)) {
                const std::string& valueId = match.group(1);
                if (m_item.skuList.find(valueId) != std::string::npos) {
                    continue;
                }
                const std::string id = propertyId + valueId;
                replacePair(pair, id);
                replaceSkuValue(value, id);
                if (colour) {
                    replacePictureValue(value, id);
                }
                m_aliases += id + ":" + value + ";";
                return;
            }
        }
        const std::string id = propertyId + ":" + std::to_string(madeUpId());
        replacePair(pair, id);
        if (colour) {
            replaceSkuValue(value, id);
            replacePictureValue(value, id);
        } else {
            m_item.skuList =
                replaceAllIgnoreCase(m_item.skuList, ":" + value + ";", ":" + id + ";");
        }
        m_customValues += id + ":" + value + ";";
    }

    // The new pair when a mapping line names the pair's name or value.
    std::optional<std::string> applyMapping(const std::string& name, const std::string& value) {
        const MappingLine* nameLine = lineFor(m_mappings, name);
        const MappingLine* valueLine = lineFor(m_mappings, value);
        if (nameLine == nullptr && valueLine == nullptr) {
            return std::nullopt;
        }
        std::string newName = name;
        std::string newValue = value;
        if (nameLine != nullptr) {
            newName = nameLine->right.empty() ? name : nameLine->right;
            m_attributes = replaceAll(m_attributes, ";" + name + ":" + value + ";",
                                      ";" + newName + ":" + value + ";");
        }
        if (valueLine != nullptr) {
            newValue = valueLine->right.empty() ? value : valueLine->right;
            m_attributes = replaceAll(m_attributes, ";" + newName + ":" + value + ";",
                                      ";" + newName + ":" + newValue + ";");
            m_item.skuList =
                replaceAll(m_item.skuList, ":" + value + ";", ":" + valueLine->right + ";");
            m_item.skuList =
                replaceAll(m_item.skuList, ";" + value + ";", ";" + valueLine->right + ";");
        }
        return newName + ":" + newValue;
    }

    // A value typed in by the seller, under its property or a made-up one.
    void typedInValue(const std::string& pair, std::string& value, const std::string& propertyId) {
        const std::string id =
            propertyId.empty() ? std::to_string(madeUpId()) : std::string(propertyId);
        replacePair(pair, id + ":" + std::string(kInputValueId));
        m_inputPids = id + "," + m_inputPids;
        if (isOneOf(value, kOtherWords)) {
            value += "1";
        }
        m_inputValues = value + "," + m_inputValues;
        value = replaceAll(value, kSheetUnit, "");
    }

    // An SKU value that is no sale value of the category.
    void mark(std::string_view value) { replaceSkuValue(value, kMarker); }

    static std::string removeMarkedValues(std::string skuList) {
        // Repeated until none is left: a variant whose values are all marked holds markers
        // next to each other, and one pass leaves every second one of them.
        const auto removeAll = [&skuList](std::string_view marked, std::string_view kept) {
            for (std::string before; before != skuList;) {
                before = skuList;
                skuList = replaceAll(skuList, marked, kept);
            }
        };
        removeAll(":" + std::string(kMarker) + ";", ":");
        removeAll(";" + std::string(kMarker) + ";", ";");
        return skuList;
    }

    std::uint32_t madeUpId() const {
        return m_options.madeUpId ? m_options.madeUpId() : randomMadeUpId();
    }

    ItemRecord& m_item;
    const PropertyLookups& m_lookups;
    const AttributeMatchingOptions& m_options;
    const std::vector<MappingLine> m_mappings;
    std::string m_attributes;  // the attribute list with ";" in front, as the walk rewrites it
    std::string m_inputPids;
    std::string m_inputValues;
    std::string m_aliases;
    std::string m_customValues;
    std::string m_brand;  // the value of the pair whose property is the brand
};

}  // namespace

std::uint32_t randomMadeUpId() {
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<std::uint32_t> ids(kFirstMadeUpId, kLastMadeUpId);
    return ids(engine);
}

void matchAttributes(ItemRecord& item, const PropertyLookups& lookups,
                     const AttributeMatchingOptions& options) {
    AttributeWalk(item, lookups, options).run();
}

void attributeMatchingStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.kind != PackageKind::Taobao) {
        return;
    }
    const std::shared_ptr<CategoryCatalog> catalog = catalogOf(inputs);
    work.categoryProperties = catalog->properties(work.item.cid, work.item.offerId);
    AttributeMatchingOptions options;
    options.brandToOther = inputs.wizard.brandToOther;
    options.customToStandard = work.options.customToStandard;
    options.attributeMappings = work.options.attributeMappings;
    matchAttributes(work.item, work.categoryProperties->lookups, options);
}

}  // namespace quobix
