#include "harvest/taobao/property_list.h"

#include <array>
#include <mutex>
#include <optional>
#include <system_error>

#include "base/atomic_file.h"
#include "harvest/taobao/category_mapping.h"
#include "harvest/taobao/unpacking.h"
#include "text/encoding.h"
#include "web/time_limited_request.h"

namespace fs = std::filesystem;

namespace quobix {
namespace {

constexpr std::array<std::string_view, 3> kRefusalMarkers{
    "Insufficient isv permissions", "502 Bad Gateway",
    "登录的错误信息结束",  // the end of the login page's error block
};

// Held while the primary and archive sources are fetched and their answers written, so two
// workers never write one cache file from those sources at once.
std::mutex& propertyListLock() {
    static std::mutex lock;
    return lock;
}

// The answer at `address`; "" when the address is empty, the request fails or the answer
// is larger than the cap.
std::string fetchCapped(const std::string& address) {
    if (address.empty()) {
        return {};
    }
    web::TimeLimitedRequest request;
    request.url = address;
    std::string body = web::fetch(request);
    return body.size() > kMaxPropertyListBytes ? std::string() : body;
}

// The cache file's content when it is fresh and within the cap, else "".
std::string readFreshCache(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size > kMaxPropertyListBytes ||
        !isFreshCache(file, fs::file_time_type::clock::now())) {
        return {};
    }
    Result<std::string> bytes = readFileContents(file);
    return bytes ? std::move(bytes).value() : std::string();
}

// Every cache write replaces the whole file at once, so a reader never sees half of one. A
// cache that could not be written is only fetched again next time.
void writeCache(const fs::path& file, std::string_view content) {
    static_cast<void>(replaceFileContents(file, content));
}

}  // namespace

std::string propertySourceAddress(PropertySource source, std::string_view categoryId,
                                  std::string_view offerId, const Hosts& hosts) {
    HostKey host = HostKey::Props;
    std::string path;
    switch (source) {
        case PropertySource::Primary:
            path = "/apitools/ajax_props.do?act=props&cid=" + std::string(categoryId);
            break;
        case PropertySource::Archive:
            host = HostKey::Archive;
            path = "/qbx_api/down.php?un=" + std::string(categoryId) + ".txt.zip";
            break;
        case PropertySource::Secondary:
            host = HostKey::Secondary;
            path = "/cat2.aspx?cid=" + std::string(categoryId);
            break;
        case PropertySource::Report:
            host = HostKey::Archive;
            // Offer ids are digits; anything else stays out of the query.
            path = "/qbx_api/mem.php?id=" +
                   (isCategoryId(offerId) ? std::string(offerId) : std::string()) +
                   "&cid=" + std::string(categoryId);
            break;
    }
    const std::string origin = hosts.origin(host, "http");
    return origin.empty() ? std::string() : origin + path;
}

fs::path propertyCacheFile(const fs::path& optionsDir, std::string_view categoryId) {
    return optionsDir / (std::string(categoryId) + ".txt");
}

bool isFreshCache(const fs::path& file, fs::file_time_type now) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    if (error || size <= kShortestUsableList) {
        return false;
    }
    const auto modified = fs::last_write_time(file, error);
    return !error && modified + kCacheLifetime >= now;
}

bool isRefusedList(std::string_view content) {
    if (content.size() <= kShortestUsableList) {
        return true;
    }
    for (const std::string_view marker : kRefusalMarkers) {
        if (content.find(marker) != std::string_view::npos) {
            return true;
        }
    }
    return false;
}

std::string getPropertyList(std::string_view categoryId, std::string_view offerId,
                            const PropertyListSources& sources) {
    // An id becomes a file name and a query value: anything but digits is no category.
    if (!isCategoryId(categoryId) || sources.optionsDir.empty()) {
        return {};
    }
    const fs::path cacheFile = propertyCacheFile(sources.optionsDir, categoryId);
    const Hosts& hosts = sources.hosts;

    std::string content = readFreshCache(cacheFile);
    if (content.size() <= kShortestUsableList) {
        std::lock_guard lock(propertyListLock());
        content =
            fetchCapped(propertySourceAddress(PropertySource::Primary, categoryId, {}, hosts));
        writeCache(cacheFile, content);
    }

    if (isRefusedList(content)) {
        std::lock_guard lock(propertyListLock());
        std::error_code ignored;
        fs::remove(cacheFile, ignored);
        const std::string archive =
            fetchCapped(propertySourceAddress(PropertySource::Archive, categoryId, {}, hosts));
        // Only the category's own member is taken, and it goes to the cache file alone.
        const std::optional<std::string> member =
            zipMember(archive, std::string(categoryId) + ".txt", kMaxPropertyListBytes);
        content = member.value_or(std::string());
        if (member) {
            writeCache(cacheFile, content);
        }
    }

    if (content.empty()) {
        const std::string answer =
            fetchCapped(propertySourceAddress(PropertySource::Secondary, categoryId, {}, hosts));
        content = gbkToUtf8(gunzip(answer, kMaxPropertyListBytes).value_or(std::string()));
        writeCache(cacheFile, content);
        fetchCapped(propertySourceAddress(PropertySource::Report, categoryId, offerId, hosts));
    }

    // What the walk and title cleaning read is GBK text: characters GBK lacks become "?".
    return gbkToUtf8(utf8ToGbk(content));
}

}  // namespace quobix
