#pragma once
// The 1688 posting form and the SPU look-up: the two marketplace endpoints that give a
// category's attribute definitions to the 商机助理 kind's feature matching.

#include <string>
#include <string_view>

#include "shell/hosts.h"

namespace quobix {

// A posting form template split at its first empty line ("\r\n\r\n"): cookie text before it,
// the form body after it. A template without an empty line is all form body.
struct PostingFormTemplate {
    std::string cookieText;
    std::string formBody;
};
PostingFormTemplate splitPostingFormTemplate(std::string_view postingTemplate);

// The posting form's address (offer host, HTTPS unless the host is a full origin); "" when
// the offer host is empty.
std::string postingFormAddress(const Hosts& hosts);

// The posting form's answer for the category, as text: POST of the template's form body with
// "{cate}" filled in, carrying the template's cookies under the login cookies that the store
// holds for the form's address (the store's value winning for a name both have), the browser
// lines the form expects and a plain-HTTP Referer. "" without a request when the category id
// is not a run of ASCII digits (it goes into the body and into later look-up addresses) or
// the offer host is empty.
std::string requestPostingForm(std::string_view sourceCatId, std::string_view postingTemplate,
                               const Hosts& hosts);

// The SPU look-up's answer, as text, for the category and a path of "fid:vid" levels, each
// id a run of ASCII digits (the look-up asks with an empty one too). "" without a request when
// a piece holds anything else, or the category id is not digits, or the SPU host is empty.
struct SpuLevel {
    std::string_view fid;
    std::string_view vid;
};
std::string fetchSpuLookup(std::string_view sourceCatId, SpuLevel level, const Hosts& hosts);
std::string fetchSpuLookup(std::string_view sourceCatId, SpuLevel level, SpuLevel child,
                           const Hosts& hosts);

}  // namespace quobix
