#pragma once
// The Taobao category search and the property-list sources as the fake marketplace serves
// them, and the property lists and archives that tests and benchmarks hand it.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_marketplace.h"

namespace quobix::test {

inline constexpr const char* kCategorySearchPath = "/auction/json/get_category.htm";
inline constexpr const char* kPrimaryPath = "/apitools/ajax_props.do";
inline constexpr const char* kArchivePath = "/qbx_api/down.php";
inline constexpr const char* kSecondaryPath = "/cat2.aspx";
inline constexpr const char* kReportPath = "/qbx_api/mem.php";

struct ListedValue {
    std::string alias;  // as the seller sees it; "/" and quotes are JSON-escaped when listed
    std::string vid;
};

struct ListedProperty {
    std::string name;
    std::string pid;
    bool sale = false;    // is_sale_prop (and not an item property)
    bool colour = false;  // is_color_prop
    bool input = false;   // is_input_prop
    bool must = false;
    std::string parentPid = "0";
    std::string parentVid = "0";
    std::vector<ListedValue> values;
};

// A property that is no sale property, and a sale property (a colour one when `colour`);
// the other fields as listed above.
ListedProperty itemProperty(std::string name, std::string pid,
                            std::vector<ListedValue> values = {});
ListedProperty saleProperty(std::string name, std::string pid, std::vector<ListedValue> values,
                            bool colour = false);

// A property list in the property tool's form (one line of JSON, fields in alphabetical
// order), padded to at least 1000 bytes so that it is never refused for its length.
std::string propertyListJson(const std::vector<ListedProperty>& properties);

// The category search: answers the keyword (decoded from its %XX GBK form) with the listed
// category id, or an answer without one. Each answer also names the keyword it was asked.
void serveCategorySearch(FakeMarketplace& market, std::map<std::string, std::string> sidByKeyword);
// The keywords the category search was asked, in order (UTF-8).
std::vector<std::string> searchedKeywords(const FakeMarketplace& market);

void servePrimary(FakeMarketplace& market, const std::string& categoryId, std::string body);
void serveArchive(FakeMarketplace& market, const std::string& categoryId, std::string zipBytes);
// The body is sent gzip-compressed, as the secondary service does; `gbkBody` is GBK bytes.
void serveSecondary(FakeMarketplace& market, const std::string& categoryId,
                    const std::string& gbkBody);

struct ZipEntry {
    std::string name;
    std::string bytes;
    bool symbolicLink = false;  // stored as a Unix symbolic link whose target is `bytes`
};
// A ZIP archive of the entries, deflated, as minizip writes it.
std::string zipArchive(const std::vector<ZipEntry>& entries);

}  // namespace quobix::test
