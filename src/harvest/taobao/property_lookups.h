#pragma once
// The look-ups that attribute matching runs over one Taobao category's Property list: the
// patterns of the matching rules, with the pair's name and value spliced in, and the sale
// flag tests.
//
// A list is often several megabytes and an item asks a dozen look-ups per attribute pair, so
// the list is indexed once (per category and run) by where its matches can begin: every
// "name_alias":", "name":" and "pid": with the text that follows it. A look-up then tries
// its pattern only at the few places whose following text can match, anchored there, and
// finds exactly the matches a scan of the whole list finds. A spliced text the index cannot
// vouch for (pattern characters that escaping leaves alone) falls back to the scan.

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "text/pattern.h"

namespace quobix {

// Escaping for a text spliced into a look-up pattern, in this order: "(" ")" "/" (as \\\/,
// which matches the JSON form "\/") "+" "*" "." "[" "]" "|". Nothing else is escaped.
std::string escapeForLookup(std::string_view text);

// The sale flag strings: the property object's fields up to its name, for a sale property
// that is not a colour (first four) or is one (last four). Each is followed by the name and
// a double quote.
inline constexpr std::size_t kSaleFlagCount = 8;
const std::array<std::string, kSaleFlagCount>& saleFlagStrings();

class PropertyLookups {
public:
    enum class Mode { Indexed, Scan };

    // `list` is the Property list as attribute matching reads it (GBK text in UTF-8 form,
    // "鞋码" already "尺码"). Scan mode searches the whole list every time: the reference the
    // index must equal, for tests and benchmarks.
    explicit PropertyLookups(std::string list, Mode mode = Mode::Indexed);

    const std::string& list() const { return m_list; }

    // Look-up A: the value's standard value object under the property named `name`;
    // group 1 the property id, group 2 ":" and the value id.
    std::vector<Match> exactValue(std::string_view name, std::string_view value) const;
    // Look-up B: the properties named `name`; group 1 the property id.
    std::vector<Match> propertiesNamed(std::string_view name) const;
    // The properties named `name`; group 1 the parent property id.
    std::vector<Match> parentsOf(std::string_view name) const;
    // The property named `name` under the parent value; group 1 its id.
    std::vector<Match> childProperty(std::string_view name, std::string_view parentId,
                                     std::string_view parentValue) const;
    // The value's object under property `propertyId`; with `propertyGroup` group 1 is the
    // property id and group 2 ":" and the value id, else group 1 is ":" and the value id.
    std::vector<Match> valueOfProperty(std::string_view value, std::string_view propertyId,
                                       bool propertyGroup) const;
    // Every value object of property `propertyId`; group 1 ":" and the value id.
    std::vector<Match> valuesOfProperty(std::string_view propertyId) const;

    // Whether the list holds sale flag string `flag` (0 to 7) followed by `name` and a double
    // quote (plain, case-sensitive).
    bool hasSaleFlag(std::size_t flag, std::string_view name) const;

private:
    // Where a look-up's matches must begin: a literal start followed by a spliced text and
    // a double quote (a value's alias, a property's name), or by a property id's digits.
    enum class Anchor { ValueAlias, Name, PropertyId };
    using Positions = std::unordered_map<std::string, std::vector<std::size_t>>;

    std::vector<Match> search(const std::string& pattern, Anchor anchor,
                              std::string_view anchorText, bool indexable) const;
    void indexStarts(std::string_view literal, Anchor anchor, Positions& positions);
    void indexSaleFlags();

    std::string m_list;
    Mode m_mode;
    Positions m_valueAliases;  // by the folded text after "name_alias":"
    Positions m_names;         // by the folded text after name":"
    Positions m_propertyIds;   // by the digits after pid":
    std::array<std::set<std::string>, kSaleFlagCount> m_saleFlagNames;
};

}  // namespace quobix
