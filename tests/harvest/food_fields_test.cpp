/*
 * Checks how food details are moved out of a Taobao attribute list into a separate string of
 * fields. takeFoodFields changes the list it is given: entries it uses are removed and the others
 * stay. It works out the stock dates from the production dates, which rest on readFoodDate and
 * formatFoodDate.
 */
#include "harvest/taobao/food_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quobix {
namespace {

// Both separators must be the same, the year needs four digits, and the day must exist in that
// month.
TEST(FoodFields, DatesInTheirAcceptedForms) {
    struct Case {
        const char* text;
        const char* date;  // "" when not read
    };
    const std::vector<Case> cases{
        {"2016-03-01", "2016-03-01"},
        {"2016/3/1", "2016-03-01"},
        {"2016.03.01", "2016-03-01"},
        {"2016年3月1日", "2016-03-01"},
        {"20160301", "2016-03-01"},
        {" 2016-03-01 ", "2016-03-01"},
        {"2016-02-30", ""},
        {"2016-3", ""},
        {"2016-03/01", ""},
        {"16-03-01", ""},
        {"2016-003-01", ""},
        {"2016年3月1", ""},
        {"201603011", ""},
        {"见包装", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto date = readFoodDate(c.text);
        EXPECT_EQ(date ? formatFoodDate(*date) : "", c.date) << c.text;
    }
    // The second argument adds days: 28 December plus 8 runs into 5 January, and 2016 has a 29
    // February.
    EXPECT_EQ(formatFoodDate({2016, 12, 28}, 8), "2017-01-05");
    EXPECT_EQ(formatFoodDate({2016, 2, 28}, 1), "2016-02-29");
}

TEST(FoodFields, TakenOutOfTheAttributeList) {
    std::string list =
        "品牌:某某;厂名:某食品厂;厂址:杭州,西湖;配料表:面粉,白糖;保质期:180天;"
        "生产日期:2016年12月28日 至 2017/1/5;水果种类:苹果;储藏方法:阴凉;";
    // Stock dates count from the end of production, 2017-01-05: one day later to start, eight to
    // end. The supplier repeats the factory, and plain commas become full-width.
    EXPECT_EQ(takeFoodFields(list),
              "contact:;design_code:;factory:某食品厂;factory_site:杭州，西湖;food_additive:;"
              "mix:面粉，白糖;period:180天;plan_storage:阴凉;prd_license_no:;"
              "product_date_end:2017-01-05;product_date_start:2016-12-28;"
              "stock_date_end:2017-01-13;stock_date_start:2017-01-06;supplier:某食品厂;");
    EXPECT_EQ(list, "品牌:某某;水果种类:苹果;");
}

TEST(FoodFields, UnreadableEndDateLeavesTheDatesEmpty) {
    // One unreadable end also discards the readable start, yet the entry still leaves the list.
    std::string list = "食品添加剂:无;生产日期:2016-01-01 至 见包装;";
    EXPECT_EQ(takeFoodFields(list),
              "contact:;design_code:;factory:;factory_site:;food_additive:无;mix:;period:;"
              "plan_storage:;prd_license_no:;product_date_end:;product_date_start:;"
              "stock_date_end:;stock_date_start:;supplier:;");
    EXPECT_EQ(list, "");
}

TEST(FoodFields, NoneWithoutATriggerName) {
    std::string list = "厂名:某厂;保质期:1年;";
    EXPECT_EQ(takeFoodFields(list), "");
    EXPECT_EQ(list, "厂名:某厂;保质期:1年;");
}

}  // namespace
}  // namespace quobix
