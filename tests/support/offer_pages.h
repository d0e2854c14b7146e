#pragma once
// Detail pages that tests serve from the fake marketplace.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quobix::test {

// A good detail page (GBK) whose title is `title`: a description with colour and size, a
// category, a unit, a stock figure and a place of dispatch; and, when given, the address of
// the seller's description.
std::string offerPage(const std::string& title, const std::string& descriptionAddress = {});

// A good detail page (GBK) that shows pictures as well: the main pictures of the gallery in
// order, and the variant values' pictures (address, value name) in order.
struct PicturedOffer {
    std::string title;
    std::string descriptionAddress;
    std::vector<std::string> mainPictures;
    std::vector<std::pair<std::string, std::string>> colourPictures;
};
std::string picturedOfferPage(const PicturedOffer& offer);

// The description script that carries `html` (its quotes escaped), as the description
// address answers, GBK.
std::string offerDetailsScript(std::string_view html);

// Picture bytes of a size: a JPEG start, `label`, then filler (no zero byte, no "404").
std::string fakeJpeg(std::string_view label, std::size_t size);

// fixtures/detail/<name> as the program reads a fetched page: in UTF-8, decoded by the
// charset it declares, else as GBK. A missing fixture fails the test.
std::string detailFixture(std::string_view name);

}  // namespace quobix::test
