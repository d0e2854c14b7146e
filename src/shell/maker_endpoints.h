#pragma once
// What the program asks of its maker's services, and where: the news and help pages on the
// maker's web server (host maker_web) and the Brand-word list on its data server (host
// maker_data). The hosts are settings and empty by default; nothing is sent to an empty host.

#include <string>
#include <string_view>

#include "shell/hosts.h"

namespace quobix {

enum class MakerEndpoint {
    NewsPage,       // the main window's "最新消息" pane
    HelpPage,       // the main window's "使用帮助" pane
    BrandWordList,  // brand and banned words for title cleaning
};

// The endpoint's path on its host, query included.
std::string_view makerEndpointPath(MakerEndpoint endpoint);

// The endpoint's full address over plain HTTP (unless its host setting is a full origin);
// "" when its host is empty.
std::string makerEndpointAddress(const Hosts& hosts, MakerEndpoint endpoint);

}  // namespace quobix
