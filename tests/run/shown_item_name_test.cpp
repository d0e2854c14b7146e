// The names the Item list shows: the page's title readable, without the site's name.

#include "session/shown_item_name.h"

#include <gtest/gtest.h>

namespace quobix::test {
namespace {

TEST(ShownItemName, DecodesReferencesAndDropsTheSitesNameAtTheEnd) {
    const struct {
        const char* found;
        const char* shown;
    } cases[]{
        {"新款 &quot;热卖&quot; 连衣裙 - 阿里巴巴", "新款 \"热卖\" 连衣裙"},
        {"儿童T恤-阿里巴巴", "儿童T恤"},
        {"保温杯 &amp; 杯套 _ 1688.com", "保温杯 & 杯套"},
        {"手机壳 - 阿里巴巴1688.com", "手机壳"},
        {"收纳盒｜阿里巴巴批发网", "收纳盒"},
        {"收纳盒 阿里巴巴", "收纳盒 阿里巴巴"},        // no separator: the item's own words
        {"阿里巴巴同款收纳盒", "阿里巴巴同款收纳盒"},  // the name is not at the end
        {"型号-1688", "型号-1688"},                    // a model number, not the site
        {" - 阿里巴巴", "- 阿里巴巴"},                 // nothing would be left
        {"&#20013;&#25991; - 阿里巴巴", "中文"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(shownItemName(c.found), c.shown) << c.found;
    }
}

}  // namespace
}  // namespace quobix::test
