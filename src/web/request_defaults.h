#pragma once
// The default header lines that the page request and the plain second try add to what their
// caller gave.

#include <string>
#include <string_view>

namespace quobix::web::detail {

inline constexpr std::string_view kDefaultAgent =
    "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";

enum class AgentLine { Omitted, Added };

// `headers` (lines joined by "\r\n") with the default lines appended, each only when its name
// with the colon is missing (compared with case, so "content-type:" does not stop
// "Content-Type:"): Accept, Referer (the URL), Accept-Language, with AgentLine::Added a
// User-Agent line, Content-Type; then a Cookie line whenever `cookieText` is not empty.
std::string withDefaultHeaders(std::string headers, std::string_view url,
                               std::string_view cookieText, AgentLine agentLine);

}  // namespace quobix::web::detail
