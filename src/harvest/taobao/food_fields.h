#pragma once
// The food-safety fields of a Taobao item (column foodparame): taken out of the attribute
// list into their own value when the item has any of them.

#include <optional>
#include <string>
#include <string_view>

namespace quobix {

// A production date as the attribute gives it: "YYYY-MM-DD", "YYYY/MM/DD", "YYYY.MM.DD",
// "YYYY年MM月DD日" (month and day with one or two digits in these four) or "YYYYMMDD",
// spaces around it ignored. std::nullopt for anything else, or a day the calendar lacks.
struct FoodDate {
    int year = 0;
    unsigned month = 0;
    unsigned day = 0;
};
std::optional<FoodDate> readFoodDate(std::string_view text);

// "YYYY-MM-DD" of the date `days` days later (month and year ends carried).
std::string formatFoodDate(const FoodDate& date, int days = 0);

// When `attributeList` ("name:value;" items) holds "食品添加剂:", "配料表:", "水果种类:" or
// "生产许可证编号:": the food fields value, with every "," full-width, and the food entries
// removed from `attributeList` (the 水果种类 entry stays). Otherwise "" and the list as it was.
// A production date that cannot be read leaves its date fields empty.
std::string takeFoodFields(std::string& attributeList);

}  // namespace quobix
