#include "collect/listing_offers.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "shell/hosts.h"
#include "text/markup_text.h"
#include "text/script_members.h"
#include "text/strings.h"

namespace quobix {
namespace {

// Saved and rendered pages name the marketplace's own detail host whatever the settings say.
constexpr std::string_view kMarketplaceDetailHost = "detail.1688.com";
constexpr std::size_t kMaxHostLength = 255;
// How far past an entry's first mention its price text is looked for.
constexpr std::size_t kEntryReach = 8192;
// The most of a link's markup read as its title.
constexpr std::size_t kMaxAnchorText = 4096;
// Members of one name tried in a record before it is given up (a record holds one title).
constexpr int kMemberTries = 8;

enum class MentionKind { Link, Member, Attribute, ArrayItem };

struct Mention {
    std::size_t pos = 0;  // where it starts
    std::size_t end = 0;  // the first byte after it
    std::string_view id;
    MentionKind kind = MentionKind::Link;
};

bool isHostChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' ||
           c == '-' || c == ':';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isOfferId(std::string_view digits) {
    return digits.size() >= kMinOfferIdDigits && digits.size() <= kMaxOfferIdDigits;
}

std::size_t digitsEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isDigit(text[pos])) {
        ++pos;
    }
    return pos;
}

std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r' || text[pos] == '\n')) {
        ++pos;
    }
    return pos;
}

class DetailHosts {
public:
    explicit DetailHosts(const Hosts& hosts)
        : m_settings(toLowerAscii(hosts.hostName(HostKey::Detail))) {}

    bool accepts(std::string_view host) const {
        const std::string name = toLowerAscii(host.substr(0, host.find(':')));
        return name == kMarketplaceDetailHost || (!m_settings.empty() && name == m_settings);
    }

private:
    std::string m_settings;
};

// The offer link whose path "/offer/" (or, in script data, "\/offer\/") starts at `slash`:
// a detail host right before it after "//", digits and ".html" after it.
std::optional<Mention> linkAt(std::string_view text, std::size_t slash, bool escaped,
                              const DetailHosts& detailHosts) {
    std::size_t hostStart = slash;
    while (hostStart > 0 && slash - hostStart < kMaxHostLength && isHostChar(text[hostStart - 1])) {
        --hostStart;
    }
    const std::string_view lead = escaped ? "\\/\\/" : "//";
    if (hostStart == slash || hostStart < lead.size() ||
        text.substr(hostStart - lead.size(), lead.size()) != lead ||
        !detailHosts.accepts(text.substr(hostStart, slash - hostStart))) {
        return std::nullopt;
    }
    const std::size_t idStart = slash + (escaped ? std::string_view("\\/offer\\/").size()
                                                 : std::string_view("/offer/").size());
    const std::size_t idEnd = digitsEnd(text, idStart);
    const std::string_view id = text.substr(idStart, idEnd - idStart);
    if (!isOfferId(id) || text.substr(idEnd, 5) != ".html") {
        return std::nullopt;
    }
    return Mention{hostStart - lead.size(), idEnd + 5, id, MentionKind::Link};
}

void findLinks(std::string_view text, bool escaped, const DetailHosts& detailHosts,
               std::vector<Mention>& mentions) {
    const std::string_view path = escaped ? "\\/offer\\/" : "/offer/";
    for (std::size_t pos = text.find(path); pos != std::string_view::npos;
         pos = text.find(path, pos + 1)) {
        if (auto link = linkAt(text, pos, escaped, detailHosts)) {
            mentions.push_back(*link);
        }
    }
}

// "offerId" members and offerid attributes.
void findIdMembers(std::string_view text, std::vector<Mention>& mentions) {
    for (auto member = findMember(text, "offerId"); member;
         member = findMember(text, "offerId", member->keyPos + 1)) {
        const std::string_view id = memberDigits(text, *member);
        if (isOfferId(id)) {
            mentions.push_back(
                Mention{member->keyPos, member->valuePos + id.size(), id,
                        member->separator == ':' ? MentionKind::Member : MentionKind::Attribute});
        }
    }
}

// "offerIds":[id, "id", …]: every item up to the first that is not an id's form.
void findIdArrays(std::string_view text, std::vector<Mention>& mentions) {
    for (auto member = findMember(text, "offerIds"); member;
         member = findMember(text, "offerIds", member->keyPos + 1)) {
        if (member->quote || member->valuePos >= text.size() || text[member->valuePos] != '[') {
            continue;
        }
        std::size_t pos = member->valuePos + 1;
        while (true) {
            pos = skipBlanks(text, pos);
            const std::optional<ScriptQuote> open = quoteAt(text, pos);
            if (open) {
                pos += open->length;
            }
            const std::size_t end = digitsEnd(text, pos);
            if (end == pos) {
                break;
            }
            const std::string_view id = text.substr(pos, end - pos);
            if (isOfferId(id)) {
                mentions.push_back(Mention{pos, end, id, MentionKind::ArrayItem});
            }
            pos = end;
            if (open) {
                const std::optional<ScriptQuote> close = quoteAt(text, pos);
                if (!close) {
                    break;
                }
                pos += close->length;
            }
            pos = skipBlanks(text, pos);
            if (pos >= text.size() || text[pos] != ',') {
                break;
            }
            ++pos;
        }
    }
}

// The links of the page, "<a …>" tags: where each starts and where its tag ends. Found in one
// pass; a tag without its ">" ends the list.
struct Anchor {
    std::size_t start = 0;
    std::size_t tagEnd = 0;  // the position of its ">"
};

std::vector<Anchor> findAnchors(std::string_view text) {
    std::vector<Anchor> anchors;
    for (std::size_t pos = findIgnoreCase(text, "<a"); pos != std::string_view::npos;
         pos = findIgnoreCase(text, "<a", pos + 1)) {
        const char next = pos + 2 < text.size() ? text[pos + 2] : '\0';
        if (next != ' ' && next != '\t' && next != '\r' && next != '\n') {
            continue;
        }
        const std::size_t tagEnd = text.find('>', pos + 2);
        if (tagEnd == std::string_view::npos) {
            break;
        }
        anchors.push_back(Anchor{pos, tagEnd});
        pos = tagEnd;
    }
    return anchors;
}

// The title of link `index`: its title attribute, else its text (up to "</a>" or the next
// link), markup removed.
std::string anchorTitle(std::string_view text, const std::vector<Anchor>& anchors,
                        std::size_t index) {
    const Anchor& anchor = anchors[index];
    const std::string_view tag = text.substr(anchor.start, anchor.tagEnd - anchor.start);
    if (const auto member = findMember(tag, "title"); member && member->separator == '=') {
        if (const auto title = memberString(tag, *member)) {
            std::string plain = markupText(*title);
            if (!plain.empty()) {
                return plain;
            }
        }
    }
    const std::size_t limit = index + 1 < anchors.size() ? anchors[index + 1].start : text.size();
    std::string_view inner = text.substr(anchor.tagEnd + 1, limit - anchor.tagEnd - 1);
    inner = inner.substr(0, findIgnoreCase(inner, "</a"));
    return markupText(inner.substr(0, kMaxAnchorText));
}

// The first member named `key` in `record` whose value `read` accepts.
template <typename Read>
std::string firstAccepted(std::string_view record, std::string_view key, Read read) {
    int tries = 0;
    for (auto member = findMember(record, key); member && tries < kMemberTries;
         member = findMember(record, key, member->keyPos + 1), ++tries) {
        std::string value = read(*member);
        if (!value.empty()) {
            return value;
        }
    }
    return {};
}

// The object around a data member: from the "{" that opens it to the "}" that closes it,
// looked for within [low, high); the window's edge where either is not there.
std::string_view recordAround(std::string_view text, const Mention& mention, std::size_t low,
                              std::size_t high) {
    std::size_t start = low;
    long depth = 0;
    for (std::size_t pos = mention.pos; pos > low; --pos) {
        const char c = text[pos - 1];
        if (c == '}') {
            ++depth;
        } else if (c == '{' && depth-- == 0) {
            start = pos - 1;
            break;
        }
    }
    std::size_t end = high;
    depth = 0;
    for (std::size_t pos = mention.end; pos < high; ++pos) {
        const char c = text[pos];
        if (c == '{') {
            ++depth;
        } else if (c == '}' && depth-- == 0) {
            end = pos + 1;
            break;
        }
    }
    return text.substr(start, end - start);
}

// The first byte from `pos` on that is neither a blank nor inside a tag; npos when a tag
// never closes.
std::size_t skipTagsAndBlanks(std::string_view text, std::size_t pos) {
    while (true) {
        pos = skipBlanks(text, pos);
        if (pos >= text.size() || text[pos] != '<') {
            return pos;
        }
        const std::size_t close = text.find('>', pos);
        if (close == std::string_view::npos) {
            return std::string_view::npos;
        }
        pos = close + 1;
    }
}

// A price written as text in an entry: "¥", "￥" or "&yen;", then a number whose parts (the
// integer part, the point, the decimals) may each stand in tags of their own, as rendered
// pages write "¥</span><span>8</span><span>.70</span>" or "¥<em>8</em>.<em>70</em>".
std::string entryPrice(std::string_view entry) {
    std::size_t sign = std::string_view::npos;
    std::size_t signLength = 0;
    for (const std::string_view mark :
         {std::string_view("¥"), std::string_view("￥"), std::string_view("&yen;")}) {
        const std::size_t found = entry.substr(0, sign).find(mark);
        if (found != std::string_view::npos) {
            sign = found;
            signLength = mark.size();
        }
    }
    if (sign == std::string_view::npos) {
        return {};
    }
    const std::size_t integer = skipTagsAndBlanks(entry, sign + signLength);
    if (integer == std::string_view::npos) {
        return {};
    }
    const std::size_t integerEnd = digitsEnd(entry, integer);
    if (integerEnd == integer) {
        return {};
    }
    std::string price(entry.substr(integer, integerEnd - integer));
    const std::size_t point = skipTagsAndBlanks(entry, integerEnd);
    if (point == std::string_view::npos || point >= entry.size() || entry[point] != '.') {
        return price;
    }
    const std::size_t decimals = skipTagsAndBlanks(entry, point + 1);
    if (decimals == std::string_view::npos) {
        return price;
    }
    const std::size_t decimalsEnd = digitsEnd(entry, decimals);
    if (decimalsEnd > decimals) {
        price += '.';
        price += entry.substr(decimals, decimalsEnd - decimals);
    }
    return price;
}

// A data record's title: its "title" member, else its "subject", as plain text.
std::string recordTitle(std::string_view record) {
    const auto plain = [record](const ScriptMember& member) {
        const std::optional<std::string> value = memberString(record, member);
        return value ? markupText(*value) : std::string();
    };
    std::string title = firstAccepted(record, "title", plain);
    return title.empty() ? firstAccepted(record, "subject", plain) : title;
}

std::string recordPrice(std::string_view record) {
    return firstAccepted(record, "price", [record](const ScriptMember& member) {
        return std::string(memberNumber(record, member));
    });
}

struct OfferFound {
    std::string title;
    std::string price;
};

// What one run of mentions of the same offer (no other offer between them) says about it.
// The run's data record is read from its first data member, its entry text from its first
// mention; links give titles.
class RunReader {
public:
    RunReader(std::string_view text, const std::vector<Mention>& mentions)
        : m_text(text),
          m_mentions(mentions),
          m_anchors(findAnchors(text)),
          m_anchorTitles(m_anchors.size()) {}

    // Mentions [first, last) of one offer, between `low` (the end of the previous offer's
    // last mention) and `high` (the start of the next offer's first).
    OfferFound read(std::size_t first, std::size_t last, std::size_t low, std::size_t high) {
        OfferFound found;
        for (std::size_t i = first; i < last; ++i) {
            if (m_mentions[i].kind == MentionKind::Member) {
                const std::string_view record = recordAround(m_text, m_mentions[i], low, high);
                found.title = recordTitle(record);
                found.price = recordPrice(record);
                break;
            }
        }
        for (std::size_t i = first; i < last && found.title.empty(); ++i) {
            found.title = linkTitle(m_mentions[i], high);
        }
        if (found.price.empty()) {
            const std::size_t start = m_mentions[first].pos;
            found.price = entryPrice(m_text.substr(start, std::min(high - start, kEntryReach)));
        }
        return found;
    }

private:
    // The title of the link a mention stands in, or for an attribute on another tag, of the
    // first link after it before the next offer.
    std::string linkTitle(const Mention& mention, std::size_t high) {
        if (mention.kind != MentionKind::Link && mention.kind != MentionKind::Attribute) {
            return {};
        }
        const auto after = std::upper_bound(
            m_anchors.begin(), m_anchors.end(), mention.pos,
            [](std::size_t pos, const Anchor& anchor) { return pos < anchor.start; });
        std::size_t index = static_cast<std::size_t>(after - m_anchors.begin());
        if (index > 0 && mention.pos < m_anchors[index - 1].tagEnd) {
            return title(index - 1);
        }
        if (mention.kind == MentionKind::Attribute && index < m_anchors.size() &&
            m_anchors[index].start < high) {
            return title(index);
        }
        return {};
    }

    const std::string& title(std::size_t index) {
        if (!m_anchorTitles[index]) {
            m_anchorTitles[index] = anchorTitle(m_text, m_anchors, index);
        }
        return *m_anchorTitles[index];
    }

    std::string_view m_text;
    const std::vector<Mention>& m_mentions;
    std::vector<Anchor> m_anchors;
    std::vector<std::optional<std::string>> m_anchorTitles;
};

}  // namespace

std::vector<ItemRow> readListingOffers(std::string_view page, const Hosts& hosts) {
    const DetailHosts detailHosts(hosts);
    std::vector<Mention> mentions;
    findLinks(page, false, detailHosts, mentions);
    findLinks(page, true, detailHosts, mentions);
    findIdMembers(page, mentions);
    findIdArrays(page, mentions);
    std::stable_sort(mentions.begin(), mentions.end(),
                     [](const Mention& a, const Mention& b) { return a.pos < b.pos; });

    std::vector<ItemRow> rows;
    std::unordered_map<std::string_view, std::size_t> rowOfId;
    RunReader reader(page, mentions);
    std::size_t low = 0;
    for (std::size_t first = 0; first < mentions.size();) {
        std::size_t last = first + 1;
        while (last < mentions.size() && mentions[last].id == mentions[first].id) {
            ++last;
        }
        const std::size_t high = last < mentions.size() ? mentions[last].pos : page.size();
        const std::string_view id = mentions[first].id;
        auto [entry, added] = rowOfId.try_emplace(id, rows.size());
        if (added) {
            rows.push_back(ItemRow{{}, {}, offerPageAddress(id, hosts), std::string(id)});
        }
        ItemRow& row = rows[entry->second];
        if (row.name.empty() || row.price.empty()) {
            OfferFound found =
                reader.read(first, last, low, std::max(high, mentions[last - 1].end));
            if (row.name.empty()) {
                row.name = std::move(found.title);
            }
            if (row.price.empty()) {
                row.price = std::move(found.price);
            }
        }
        low = mentions[last - 1].end;
        first = last;
    }
    return rows;
}

std::string offerIdOfAddress(std::string_view address, const Hosts& hosts) {
    const std::size_t slash = address.find("/offer/");
    if (slash == std::string_view::npos) {
        return {};
    }
    const auto link = linkAt(address, slash, false, DetailHosts(hosts));
    if (!link || link->pos != address.find("//")) {
        return {};
    }
    return std::string(link->id);
}

}  // namespace quobix
