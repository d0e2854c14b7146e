#pragma once
// Detail pages that tests serve from the fake marketplace.

#include <string>

namespace quobix::test {

// A good detail page (GBK) whose title is `title`: a description with colour and size, a
// category, a unit, a stock figure and a place of dispatch.
std::string offerPage(const std::string& title);

}  // namespace quobix::test
