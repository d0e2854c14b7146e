#pragma once
// Every endpoint host of the product is a setting (section [hosts] of the settings file).
// A value is a host ("detail.1688.com"), optionally with a port, and then the endpoint's own
// scheme applies; or a full origin ("http://127.0.0.1:8123"), whose scheme and port win.
// An empty host means the endpoint is not used: nothing is sent to it.

#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quobix::web {
class RequestPacer;
}  // namespace quobix::web

namespace quobix {

class SettingsFile;
class SettingsValues;

enum class HostKey {
    Detail,
    Security,
    Login,
    Tmall,
    Offer,
    Spu,
    CategorySearch,
    Props,
    MakerWeb,
    MakerData,
    Archive,
    Secondary,
};
inline constexpr std::size_t kHostKeyCount = 12;

// The key's name in the settings file: "detail", "security", ..., "secondary".
std::string_view hostKeyName(HostKey key);

class Hosts {
public:
    Hosts();  // the defaults: public marketplace hosts, the maker's services empty

    const std::string& value(HostKey key) const;
    void set(HostKey key, std::string_view value);

    // "scheme://host[:port]" for the endpoint, using `defaultScheme` ("http" or "https")
    // unless the value is a full origin; "" when the host is empty or no usable host.
    std::string origin(HostKey key, std::string_view defaultScheme) const;

    // The bare host name (no scheme, no port), as page texts mention it; "" when empty or no
    // usable host.
    std::string hostName(HostKey key) const;

private:
    std::array<std::string, kHostKeyCount> m_values;
};

// The hosts of section [hosts] of the settings file, keys named by hostKeyName(). A key
// that is present sets its host, even to empty (that endpoint is then not used); a missing
// key keeps the default.
inline constexpr const char* kSectionHosts = "hosts";
Hosts loadHosts(const SettingsFile& settings);
Hosts loadHosts(const SettingsValues& settings);

// An offer's page on the offer-detail host, "https://<detail>/offer/<id>.html" (the host's
// own origin when the setting is one), as lists and links name it; "" when the host is empty.
std::string offerPageAddress(std::string_view offerId, const Hosts& hosts);

// The host names of the marketplace's pages, for pacing: the detail, offer, SPU, Tmall,
// login and security-check hosts, and the marketplace's domain (the detail host without its
// first label, "1688.com" for "detail.1688.com"), under which the shops live. The picture
// hosts and the services of Taobao and the maker are not among them.
std::vector<std::string> marketplacePageHosts(const Hosts& hosts);

// The pacer of the page requests to those hosts, `pace` apart; null when `pace` is 0.
std::shared_ptr<web::RequestPacer> marketplacePacer(std::chrono::milliseconds pace,
                                                    const Hosts& hosts);

}  // namespace quobix
