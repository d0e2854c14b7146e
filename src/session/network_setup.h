#pragma once
// The libraries every request stands on (libcurl, OpenSSL), set up once for the process: a
// front end holds one in its main() before any thread that makes requests exists, and it is
// cleaned up after the last of them has ended.

#include <memory>

namespace quobix {
namespace web {
class CurlGlobal;
}

class NetworkSetup {
public:
    NetworkSetup();
    ~NetworkSetup();
    NetworkSetup(const NetworkSetup&) = delete;
    NetworkSetup& operator=(const NetworkSetup&) = delete;

private:
    std::unique_ptr<web::CurlGlobal> m_curl;
};

}  // namespace quobix
