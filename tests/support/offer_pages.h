#pragma once
// Detail pages that tests serve from the fake marketplace.

#include <string>

namespace quobix::test {

// A good detail page (GBK) whose title is `title`: a description with colour and size, a
// category, a unit, a stock figure and a place of dispatch; and, when given, the address of
// the seller's description.
std::string offerPage(const std::string& title, const std::string& descriptionAddress = {});

}  // namespace quobix::test
