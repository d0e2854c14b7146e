/*
 * Moves food details out of an item's "name:value;" attribute text into a second text with its own
 * field names. takeFoodFields first looks for a trigger name, then reads all values, and only then
 * deletes the entries, because the values are read from the same string it shortens. Dates pass
 * through readFoodDate and formatFoodDate, so they leave in one form whatever form they came in,
 * and the stock dates are counted from the end of the production period.
 */
#include "harvest/taobao/food_fields.h"

#include <array>
#include <chrono>
#include <cstdio>

#include "text/strings.h"
#include "text/text_between.h"

namespace quobix {
namespace {

// The colon is part of each trigger, so the same words inside a value do not count unless a colon
// follows them.
constexpr std::array<std::string_view, 4> kTriggerNames{
    "食品添加剂:", "配料表:", "水果种类:", "生产许可证编号:"};
// Removed in this order; each entry as it stands at its turn.
constexpr std::array<std::string_view, 10> kRemovedNames{
    "厂家联系方式", "产品标准号", "厂名",     "厂址",           "食品添加剂",
    "配料表",       "保质期",     "储藏方法", "生产许可证编号", "生产日期"};
// The spaces belong to the separator; a period written without them is not split.
constexpr std::string_view kPeriodSeparator = " 至 ";

// Reads a run of 1 to `most` ASCII digits at `at`; false when there is none.
bool readDigits(std::string_view text, std::size_t& at, std::size_t least, std::size_t most,
                unsigned& value) {
    // The caller's position moves even when the run turns out too short, so a caller that tries
    // another form must set it back itself. The callers here ask for at most 8 digits, which fit
    // in an unsigned.
    const std::size_t start = at;
    value = 0;
    while (at < text.size() && at - start < most && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[at] - '0');
        ++at;
    }
    return at - start >= least;
}

bool readLiteral(std::string_view text, std::size_t& at, std::string_view literal) {
    // An empty literal matches without moving, which lets a date form have nothing after the day.
    // The position must not lie beyond the end of the text, or substr throws.
    if (text.substr(at, literal.size()) != literal) {
        return false;
    }
    at += literal.size();
    return true;
}

std::optional<FoodDate> validDate(unsigned year, unsigned month, unsigned day) {
    const std::chrono::year_month_day date{std::chrono::year(static_cast<int>(year)),
                                           std::chrono::month(month), std::chrono::day(day)};
    // Catches month 13 or day 0 as well as days a given month lacks: 2023-02-29 is refused,
    // 2024-02-29 passes.
    if (!date.ok()) {
        return std::nullopt;
    }
    return FoodDate{static_cast<int>(year), month, day};
}

std::string dateOrEmpty(std::string_view text, int days = 0) {
    const std::optional<FoodDate> date = readFoodDate(text);
    return date ? formatFoodDate(*date, days) : std::string();
}

}  // namespace

std::optional<FoodDate> readFoodDate(std::string_view text) {
    const std::string trimmed = trim(text);
    const std::string_view date(trimmed);
    unsigned year = 0;
    unsigned month = 0;
    unsigned day = 0;
    std::size_t at = 0;
    // All eight digits land in one number that is then taken apart: 20240305 gives 2024, 3 and 5.
    // A text such as "2024-1-5" is also eight characters long but fails in readDigits and goes on
    // to the forms with separators.
    if (date.size() == 8 && readDigits(date, at, 8, 8, year)) {
        return validDate(year / 10000, year / 100 % 100, year % 100);
    }
    at = 0;
    if (!readDigits(date, at, 4, 4, year)) {
        return std::nullopt;
    }
    struct Separators {
        std::string_view afterYear;
        std::string_view afterMonth;
        std::string_view afterDay;
    };
    static constexpr std::array<Separators, 4> kForms{{
        {"-", "-", ""},
        {"/", "/", ""},
        {".", ".", ""},
        {"年", "月", "日"},
    }};
    const std::size_t afterYear = at;
    // Each form starts again right after the year, since a failed attempt may have moved the
    // position. Both separators come from one form, so "2024-03/05" is refused, and the final size
    // check refuses trailing text.
    for (const Separators& form : kForms) {
        at = afterYear;
        if (readLiteral(date, at, form.afterYear) && readDigits(date, at, 1, 2, month) &&
            readLiteral(date, at, form.afterMonth) && readDigits(date, at, 1, 2, day) &&
            readLiteral(date, at, form.afterDay) && at == date.size()) {
            return validDate(year, month, day);
        }
    }
    return std::nullopt;
}

std::string formatFoodDate(const FoodDate& date, int days) {
    // Counting in sys_days carries month and year ends: 2024-02-28 plus 2 days is 2024-03-01. The
    // date must be a real one, as readFoodDate returns it.
    const std::chrono::sys_days start = std::chrono::year_month_day{
        std::chrono::year(date.year), std::chrono::month(date.month), std::chrono::day(date.day)};
    const std::chrono::year_month_day later{start + std::chrono::days(days)};
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(later.year()),
                  static_cast<unsigned>(later.month()), static_cast<unsigned>(later.day()));
    return text;
}

std::string takeFoodFields(std::string& attributeList) {
    bool triggered = false;
    for (const std::string_view name : kTriggerNames) {
        triggered = triggered || attributeList.find(name) != std::string::npos;
    }
    if (!triggered) {
        return {};
    }
    // Captures the list by reference, so it reads the list as it is at the moment of the call; the
    // removal loop below depends on that.
    const auto field = [&](std::string_view name) {
        return textBetween(attributeList, std::string(name) + ":", ";");
    };
    const std::string start =
        dateOrEmpty(textBetween(attributeList, "生产日期:", kPeriodSeparator));
    const std::string endText = textBetween(attributeList, kPeriodSeparator, ";");
    const std::string end = dateOrEmpty(endText);
    // The end date decides for the whole group: when it cannot be read, the start is left out too.
    // With an end of 2024-02-28 the stock start is one day later, 2024-02-29, and the stock end
    // eight days later, 2024-03-07.
    const std::string datePart = end.empty()
                                     ? ";product_date_start:;stock_date_end:;stock_date_start:"
                                     : end + ";product_date_start:" + start +
                                           ";stock_date_end:" + dateOrEmpty(endText, 8) +
                                           ";stock_date_start:" + dateOrEmpty(endText, 1);
    // Must be complete before the removal loop, which deletes the entries it reads from. 厂名 fills
    // both factory and supplier.
    const std::string fields = "contact:" + field("厂家联系方式") +
                               ";design_code:" + field("产品标准号") + ";factory:" + field("厂名") +
                               ";factory_site:" + field("厂址") +
                               ";food_additive:" + field("食品添加剂") + ";mix:" + field("配料表") +
                               ";period:" + field("保质期") + ";plan_storage:" + field("储藏方法") +
                               ";prd_license_no:" + field("生产许可证编号") +
                               ";product_date_end:" + datePart + ";supplier:" + field("厂名") + ";";
    for (const std::string_view name : kRemovedNames) {
        // The entry is rebuilt from name, value and semicolon, so replaceAll takes it out whole
        // and the neighbouring entries keep their own separators.
        const std::string entry = std::string(name) + ":" + field(name) + ";";
        attributeList = replaceAll(attributeList, entry, "");
    }
    return replaceAll(fields, ",", "，");
}

}  // namespace quobix
