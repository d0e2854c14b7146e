// The wizard's example price: the list's first row's when it has one.

#include "session/price_example.h"

#include <gtest/gtest.h>

namespace quobix::test {
namespace {

TEST(PriceExample, TakesTheFirstRowsPriceWhenItHasOne) {
    const struct {
        const char* firstPrice;  // nullptr: an empty list
        const char* shown;
    } cases[]{{nullptr, "100"}, {"", "100"}, {"0", "100"}, {"面议", "100"}, {" 35.50 ", "35.50"}};
    for (const auto& c : cases) {
        ItemList list;
        if (c.firstPrice != nullptr) {
            list.append({{"宝贝", c.firstPrice, "", "1001"}, {"宝贝", "9.90", "", "1002"}});
        }
        EXPECT_EQ(examplePrice(list), c.shown) << (c.firstPrice ? c.firstPrice : "empty");
    }
}

}  // namespace
}  // namespace quobix::test
