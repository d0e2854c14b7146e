#include "harvest/features/feature_matching.h"

#include <vector>

#include "harvest/features/feature_definition_reader.h"
#include "harvest/features/posting_form.h"
#include "harvest/page/detail_page.h"
#include "text/strings.h"
#include "text/text_between.h"
#include "text/utf8.h"

namespace quobix {
namespace {

constexpr std::string_view kItemEnd = "，";  // wraps and separates the attribute items

struct Attribute {
    std::string item;  // "name:value" as it stands in the working list
    std::string name;
    std::string value;
};

// The items between the wrapping "，"; an empty item between two "，" is one too.
std::vector<std::string> attributeItems(std::string_view attributeText) {
    std::string_view inner = attributeText;
    if (inner.starts_with(kItemEnd)) {
        inner.remove_prefix(kItemEnd.size());
    }
    if (inner.ends_with(kItemEnd)) {
        inner.remove_suffix(kItemEnd.size());
    }
    return split(inner, kItemEnd);
}

std::string wrappedItem(std::string_view item) {
    return std::string(kItemEnd) + std::string(item) + std::string(kItemEnd);
}

std::string featureEntry(std::string_view fid, std::string_view value) {
    return "\"" + std::string(fid) + "\":\"" + std::string(value) + "\"";
}

void replaceItem(std::string& working, std::string_view item, std::string_view replacement) {
    working = replaceAll(working, wrappedItem(item), replacement);
}

void resolveItem(std::string& working, const Attribute& attribute, std::string_view fid) {
    replaceItem(working, attribute.item,
                std::string(kItemEnd) + featureEntry(fid, attribute.value) + std::string(kItemEnd));
}

// The SPU answers of one item, appended to its Form page within the caps.
class SpuAnswers {
public:
    SpuAnswers(std::string_view sourceCatId, std::string& formPage, const Hosts& hosts)
        : m_sourceCatId(sourceCatId), m_formPage(formPage), m_hosts(hosts) {}

    std::string lookUp(SpuLevel level) {
        return append(fetchSpuLookup(m_sourceCatId, level, m_hosts));
    }
    std::string lookUp(SpuLevel level, SpuLevel child) {
        return append(fetchSpuLookup(m_sourceCatId, level, child, m_hosts));
    }

private:
    // The answer as far as it is read at all: cut to its cap, and appended as far as the
    // item's budget still reaches.
    std::string append(const std::string& answer) {
        std::string kept(utf8Prefix(answer, kMaxSpuAnswerBytes));
        const std::string_view appended = utf8Prefix(kept, kMaxSpuTextBytes - m_appendedBytes);
        m_formPage += appended;
        m_appendedBytes += appended.size();
        return kept;
    }

    std::string_view m_sourceCatId;
    std::string& m_formPage;
    const Hosts& m_hosts;
    std::size_t m_appendedBytes = 0;
};

// The first pass's look-ups for an attribute whose definition lists children: the value's
// SPU level, and when that level's first child has children of its own, the child's level too.
void lookUpChildren(SpuAnswers& answers, const std::string& working, const Attribute& attribute,
                    const std::string& fid, const std::string& formPage) {
    const std::string vid = findValueId(formPage, attribute.value);
    const std::string answer = answers.lookUp({fid, vid});
    const SpuChild child = findSpuChild(answer);
    if (child.children.empty()) {
        return;
    }
    const std::string childValue = textBetween(working, child.name + ":", kItemEnd);
    const std::string childVid = findChildValueId(answer, childValue);
    answers.lookUp({fid, vid}, {child.fid, childVid});
}

std::string pageFeatureId(std::span<const PageFeature> pageFeatures, std::string_view name) {
    for (const PageFeature& feature : pageFeatures) {
        if (feature.name == name) {
            return feature.fid;
        }
    }
    return {};
}

}  // namespace

std::string matchFeatures(std::string_view sourceCatId, std::string_view attributeText,
                          std::string& formPage, const Hosts& hosts,
                          std::span<const PageFeature> pageFeatures) {
    std::string working(attributeText);
    SpuAnswers answers(sourceCatId, formPage, hosts);
    std::vector<Attribute> kept;

    for (const std::string& item : attributeItems(attributeText)) {
        const std::size_t colon = item.find(':');
        if (colon == std::string::npos) {
            replaceItem(working, item, kItemEnd);
            continue;
        }
        Attribute attribute{item, item.substr(0, colon), item.substr(colon + 1)};
        const FeatureDefinition definition = findFeatureDefinition(formPage, attribute.name);
        // An empty id would name no attribute in the package; it counts as not found.
        if (definition.fid.empty()) {
            kept.push_back(std::move(attribute));
            continue;
        }
        resolveItem(working, attribute, definition.fid);
        if (!definition.children.empty()) {
            lookUpChildren(answers, working, attribute, definition.fid, formPage);
        }
    }

    // What the form itself did not define: the page's own id, else what the SPU answers now
    // in the Form page name.
    for (auto at = kept.rbegin(); at != kept.rend(); ++at) {
        const Attribute& attribute = *at;
        std::string fid = pageFeatureId(pageFeatures, attribute.name);
        if (fid.empty()) {
            fid = findNamedFeatureId(formPage, attribute.name);
        }
        if (fid.empty()) {
            replaceItem(working, attribute.item, kItemEnd);
        } else {
            resolveItem(working, attribute, fid);
        }
    }
    return working;
}

void featureMatchingStage(ItemWork& work, const RunInputs& inputs) {
    if (inputs.kind != PackageKind::Alibaba) {
        return;
    }
    const DetailPageValues& values = pageValuesOf(work, inputs.kind);
    ItemRecord& item = work.item;
    work.featureDefinitionPage =
        requestPostingForm(item.sourceCatId, work.options.postingFormTemplate, inputs.hosts);
    item.attributeList =
        matchFeatures(item.sourceCatId, item.attributeList, work.featureDefinitionPage,
                      inputs.hosts, values.attributeFeatures);
    item.productFeatureList =
        buildFeatureList(item.attributeList, item.priceRanges, values.unit, values.displayedPrice);
}

}  // namespace quobix
