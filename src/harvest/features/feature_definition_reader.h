#pragma once
// Every read of the 1688 posting form's answer (the attribute definitions of a category, as
// HTML-escaped JSON) and of the SPU look-up's answers, in one place. Names and values from the
// item go into the patterns escaped by one fixed table; a pattern that then does not compile
// reads as "not found".

#include <string>
#include <string_view>

namespace quobix {

// The attribute's name or value with "(", ")", "/", "+", "*", ".", "[", "]" and "|" escaped for
// a pattern; other pattern characters stay as they are.
std::string escapeFeatureText(std::string_view text);

// An attribute as the posting form defines it.
struct FeatureDefinition {
    std::string fid;       // the attribute's id; "" when the form does not define the name
    std::string children;  // its children list, the ids between the brackets; "" when none
};

// The first definition whose children list is followed by a fid and then by `name`.
FeatureDefinition findFeatureDefinition(std::string_view formPage, std::string_view name);

// The vid of the first definition value `value` (…value&quot;,&quot;vid&quot;:123}); "" when
// missing.
std::string findValueId(std::string_view formPage, std::string_view value);

// The first child attribute that an SPU look-up's answer names.
struct SpuChild {
    std::string fid;
    std::string name;
    std::string children;  // "" when the child has no children of its own
};
SpuChild findSpuChild(std::string_view spuAnswer);

// The vid that an SPU look-up's answer gives the child value `value`; "" when missing.
std::string findChildValueId(std::string_view spuAnswer, std::string_view value);

// The number before the first later mention of `name` (":123," … name), as the SPU answers
// appended to the Form page name the attributes they define; "" when missing.
std::string findNamedFeatureId(std::string_view formPage, std::string_view name);

}  // namespace quobix
