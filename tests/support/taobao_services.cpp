#include "support/taobao_services.h"

#include <minizip/zip.h>

#include <stdexcept>

#include "base/path_text.h"
#include "support/temp_folder.h"
#include "text/encoding.h"

namespace quobix::test {
namespace {

// Escapes the slash as well, which JSON allows but doesn't require: 26/S becomes 26\/S. Control
// characters pass through, so the text must hold none. Bytes of multi-byte UTF-8 characters never
// equal these three, so they stay whole.
std::string jsonText(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '"' || c == '\\' || c == '/') {
            out += '\\';
        }
        out += c;
    }
    return out;
}

const char* flag(bool on) {
    return on ? "true" : "false";
}

// The -1 for anything else lets the keyword decoder tell a literal % from an escape.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// The keyword query value's bytes, %XX decoded, as UTF-8.
std::string keywordOf(std::string_view query) {
    const std::size_t at = query.find("keyword=");
    if (at == std::string_view::npos) {
        return {};
    }
    std::string bytes;
    const std::string_view encoded = query.substr(at + 8);
    for (std::size_t i = 0; i < encoded.size() && encoded[i] != '&'; ++i) {
        // The bounds test comes first, so a % near the end never reads past it. %C4 gives 12 * 16
        // + 4 = 196, the byte 0xC4; a % without two hex digits is kept as it is.
        if (encoded[i] == '%' && i + 2 < encoded.size() && hexDigit(encoded[i + 1]) >= 0 &&
            hexDigit(encoded[i + 2]) >= 0) {
            bytes += static_cast<char>(hexDigit(encoded[i + 1]) * 16 + hexDigit(encoded[i + 2]));
            // Skips the two digits; the loop's own step passes the %.
            i += 2;
        } else {
            bytes += encoded[i];
        }
    }
    // Converted only once complete, because a GBK character can span two escapes.
    return gbkToUtf8(bytes);
}

}  // namespace

ListedProperty itemProperty(std::string name, std::string pid, std::vector<ListedValue> values) {
    ListedProperty property;
    property.name = std::move(name);
    property.pid = std::move(pid);
    property.values = std::move(values);
    return property;
}

ListedProperty saleProperty(std::string name, std::string pid, std::vector<ListedValue> values,
                            bool colour) {
    ListedProperty property = itemProperty(std::move(name), std::move(pid), std::move(values));
    property.sale = true;
    property.colour = colour;
    return property;
}

std::string propertyListJson(const std::vector<ListedProperty>& properties) {
    std::string json = "{\"success\":true,\"props\":[";
    for (std::size_t p = 0; p < properties.size(); ++p) {
        const ListedProperty& property = properties[p];
        json += p == 0 ? "{" : ",{";
        // A property is either an item or a sale property, never both, as one flag is the negation
        // of the other. The pid, vid and parent ids are written without quotes, so each must be
        // the text of a number; an empty one would break the JSON.
        json += std::string("\"is_color_prop\":") + flag(property.colour) +
                ",\"is_enum_prop\":true,\"is_input_prop\":" + flag(property.input) +
                ",\"is_item_prop\":" + flag(!property.sale) +
                ",\"is_key_prop\":false,\"is_sale_prop\":" + flag(property.sale) +
                ",\"multi\":true,\"must\":" + flag(property.must) + ",\"name\":\"" +
                jsonText(property.name) + "\",\"parent_pid\":" + property.parentPid +
                ",\"parent_vid\":" + property.parentVid + ",\"pid\":" + property.pid +
                ",\"sort_order\":" + std::to_string(p) + ",\"prop_values\":[";
        for (std::size_t v = 0; v < property.values.size(); ++v) {
            const ListedValue& value = property.values[v];
            json += v == 0 ? "{" : ",{";
            json += "\"name_alias\":\"" + jsonText(value.alias) + "\",\"pid\":" + property.pid +
                    ",\"prop_name\":\"" + jsonText(property.name) +
                    "\",\"sort_order\":" + std::to_string(v) +
                    ",\"status\":\"normal\",\"vid\":" + value.vid + "}";
        }
        json += "]}";
    }
    json += "]";
    // Keeps even a short list above 1000 bytes. At 400 bytes so far, 600 dots plus 13 characters
    // of key and quotes and the closing brace make 1014.
    if (json.size() < 1000) {
        json += ",\"padding\":\"" + std::string(1000 - json.size(), '.') + "\"";
    }
    json += "}";
    return json;
}

void serveCategorySearch(FakeMarketplace& market, std::map<std::string, std::string> sidByKeyword) {
    // The handler owns the map, since it answers requests that arrive after this function has
    // returned.
    market.serve(
        kCategorySearchPath, [sids = std::move(sidByKeyword)](const RecordedRequest& request) {
            const std::string keyword = keywordOf(request.query);
            FakeResponse response;
            response.contentType = "application/json";
            const auto found = sids.find(keyword);
            // An unknown keyword still gets status 200, with an empty result list.
            response.body = found == sids.end() ? "{\"result\":[]}"
                                                : "{\"result\":[{\"sid\":\"" + found->second +
                                                      "\",\"name\":\"category\"}]}";
            return response;
        });
}

std::vector<std::string> searchedKeywords(const FakeMarketplace& market) {
    std::vector<std::string> keywords;
    for (const RecordedRequest& request : market.requestsTo(kCategorySearchPath)) {
        keywords.push_back(keywordOf(request.query));
    }
    return keywords;
}

void servePrimary(FakeMarketplace& market, const std::string& categoryId, std::string body) {
    FakeResponse response;
    response.contentType = "application/json";
    response.body = std::move(body);
    // The route is matched as exact text, so a request with these parameters in another order
    // doesn't reach it.
    market.serve(std::string(kPrimaryPath) + "?act=props&cid=" + categoryId, response);
}

void serveArchive(FakeMarketplace& market, const std::string& categoryId, std::string zipBytes) {
    FakeResponse response;
    response.contentType = "application/zip";
    response.body = std::move(zipBytes);
    market.serve(std::string(kArchivePath) + "?un=" + categoryId + ".txt.zip", response);
}

void serveSecondary(FakeMarketplace& market, const std::string& categoryId,
                    const std::string& gbkBody) {
    FakeResponse response;
    response.contentType = "application/octet-stream";
    // The gzip data is the content itself: the response sets no Content-Encoding header, so the
    // client has to unpack it.
    response.body = gzipBytes(gbkBody);
    market.serve(std::string(kSecondaryPath) + "?cid=" + categoryId, response);
}

std::string zipArchive(const std::vector<ZipEntry>& entries) {
    TempFolder folder;
    const std::filesystem::path file = folder / "archive.zip";
    // minizip opens the name with fopen, which takes it in the system's code page.
    zipFile zip = zipOpen64(file.string().c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) {
        throw std::runtime_error("zip: cannot create " + utf8Of(file));
    }
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        constexpr uLong kMadeOnUnix = 3 << 8 | 20;
        constexpr uLong kSymbolicLink = 0120777;
        constexpr uLong kRegularFile = 0100644;
        info.external_fa = (entry.symbolicLink ? kSymbolicLink : kRegularFile) << 16;
        if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                    Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                    Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix, 0,
                                    entry.bytes.size() > 0xFFFFFFF0U ? 1 : 0) != ZIP_OK ||
            zipWriteInFileInZip(zip, entry.bytes.data(),
                                static_cast<unsigned>(entry.bytes.size())) != ZIP_OK ||
            zipCloseFileInZip(zip) != ZIP_OK) {
            zipClose(zip, nullptr);
            throw std::runtime_error("zip: cannot write " + entry.name);
        }
    }
    zipClose(zip, nullptr);
    return readBytes(file);
}

}  // namespace quobix::test
