#include "session/network_setup.h"

#include "web/curl_global.h"

namespace quobix {

NetworkSetup::NetworkSetup() : m_curl(std::make_unique<web::CurlGlobal>()) {}

NetworkSetup::~NetworkSetup() = default;

}  // namespace quobix
