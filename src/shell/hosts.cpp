/*
 * Keeps one host setting per endpoint and derives origins, page addresses, host names and the
 * request pacer from it. Loading starts from the defaults table and overwrites the keys found in
 * the settings. The table's rows must stay in HostKey order, since names and values are both
 * looked up by the enumerator's number. Values are parsed only when an origin or host name is
 * asked for; one that cannot be used then gives an empty string.
 */
#include "shell/hosts.h"

#include "shell/settings_file.h"
#include "text/strings.h"
#include "web/address.h"
#include "web/request_pacer.h"

namespace quobix {
namespace {

struct HostDefault {
    std::string_view name;
    std::string_view value;
};

// Indexed by HostKey. The maker's own services have no public default.
constexpr std::array<HostDefault, kHostKeyCount> kHostDefaults{{
    {"detail", "detail.1688.com"},
    {"security", "sec.1688.com"},
    {"login", "login.1688.com"},
    {"tmall", "detail.tmall.com"},
    {"offer", "offer.1688.com"},
    {"spu", "spu.1688.com"},
    {"category_search", "upload.taobao.com"},
    {"props", "open.taobao.com"},
    {"maker_web", ""},
    {"maker_data", ""},
    {"archive", ""},
    {"secondary", ""},
}};

// Needs the enumerators to run from 0 to kHostKeyCount - 1 without gaps, because the callers index
// their arrays with the result unchecked.
std::size_t indexOf(HostKey key) {
    return static_cast<std::size_t>(key);
}

}  // namespace

std::string_view hostKeyName(HostKey key) {
    return kHostDefaults[indexOf(key)].name;
}

Hosts::Hosts() {
    for (std::size_t i = 0; i < kHostKeyCount; ++i) {
        m_values[i] = std::string(kHostDefaults[i].value);
    }
}

const std::string& Hosts::value(HostKey key) const {
    return m_values[indexOf(key)];
}

void Hosts::set(HostKey key, std::string_view value) {
    std::string cleaned = trim(value);
    while (!cleaned.empty() && cleaned.back() == '/') {
        cleaned.pop_back();
    }
    m_values[indexOf(key)] = std::move(cleaned);
}

std::string Hosts::origin(HostKey key, std::string_view defaultScheme) const {
    const auto address = web::Address::ofHostSetting(m_values[indexOf(key)], defaultScheme);
    return address ? address->origin() : std::string();
}

std::string Hosts::hostName(HostKey key) const {
    const auto address = web::Address::ofHostSetting(m_values[indexOf(key)], "http");
    return address ? address->host() : std::string();
}

Hosts loadHosts(const SettingsFile& settings) {
    // An unreadable file stops either front end at its start; one that became so since has
    // no hosts of its own.
    return loadHosts(settings.values().valueOr({}));
}

Hosts loadHosts(const SettingsValues& settings) {
    Hosts hosts;
    for (std::size_t i = 0; i < kHostKeyCount; ++i) {
        const auto key = static_cast<HostKey>(i);
        // find() tells a missing key from an empty one; reading both as "" would wipe the defaults
        // of keys the file does not mention.
        if (auto value = settings.find(kSectionHosts, hostKeyName(key))) {
            hosts.set(key, std::move(*value));
        }
    }
    return hosts;
}

std::string offerPageAddress(std::string_view offerId, const Hosts& hosts) {
    const std::string origin = hosts.origin(HostKey::Detail, "https");
    return origin.empty() ? std::string() : origin + "/offer/" + std::string(offerId) + ".html";
}

std::vector<std::string> marketplacePageHosts(const Hosts& hosts) {
    std::vector<std::string> names;
    for (const HostKey key : {HostKey::Detail, HostKey::Offer, HostKey::Spu, HostKey::Tmall,
                              HostKey::Login, HostKey::Security}) {
        if (std::string name = hosts.hostName(key); !name.empty()) {
            names.push_back(std::move(name));
        }
    }
    // A named domain of three labels or more; an IP address has no domain to widen to.
    const std::string detail = hosts.hostName(HostKey::Detail);
    // An empty name also counts as numeric here, because the search finds no other character in
    // it.
    const bool numeric = detail.find_first_not_of("0123456789.") == std::string::npos;
    const std::size_t firstDot = detail.find('.');
    // The second dot keeps a bare top-level domain out: "detail.1688.com" adds "1688.com", while
    // "example.com" adds nothing.
    if (!numeric && firstDot != std::string::npos &&
        detail.find('.', firstDot + 1) != std::string::npos) {
        names.push_back(detail.substr(firstDot + 1));
    }
    return names;
}

std::shared_ptr<web::RequestPacer> marketplacePacer(std::chrono::milliseconds pace,
                                                    const Hosts& hosts) {
    // A negative pace counts as off too, so callers must be ready for a null pacer.
    if (pace.count() <= 0) {
        return nullptr;
    }
    return std::make_shared<web::RequestPacer>(pace, marketplacePageHosts(hosts));
}

}  // namespace quobix
