#pragma once
// The libraries every request stands on (libcurl, OpenSSL), set up once for the process: a
// front end holds one in its main() before any thread that makes requests exists, and it is
// cleaned up after the last of them has ended.

#include "web/curl_global.h"

namespace quobix {

class NetworkSetup {
private:
    web::CurlGlobal m_curl;
};

}  // namespace quobix
