/*
 * Fixes the layout of one package row, in the stored form, where "|*|" stands for a field's quote,
 * and in the file form, where it is a real quote. The two filled records feed most tests:
 * storedRow is compared with rows written out by hand, packageRow with storedRow after a
 * replacement, and recordOfStoredRow has to bring back a record that renders to the same row.
 * Field numbers count from 1, and a Taobao row has 49 fields split by commas, an Alibaba row 25
 * split by tabs.
 */
#include "package/package_row.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "text/strings.h"

namespace quobix {
namespace {

// The title is the one value here with double quotes, and no value holds a comma. Tests that need
// harder text change their own copy.
ItemRecord filledTaobaoItem() {
    ItemRecord item;
    item.title = "纯棉\"T恤\"";
    item.cid = "50000671";
    item.location_state = "浙江";
    item.location_city = "金华";
    item.price = "25.80";
    item.num = "5000";
    item.description = "<p>描述</p>";
    item.cateProps = "20000:3275069;";
    item.picture = "a1b2:1:0:|;";
    item.skuList = "25.80:100::1627207:28320;";
    item.inputPids = "13021751";
    item.inputValues = "货号123";
    item.propAlias = "1627207:28320:红色;";
    item.num_id = "623451234567";
    item.foodparame = "生产许可证编号：SC1";
    item.item_weight = "";
    item.wireless_desc = "<wapDESC></wapDESC>";
    item.input_custom_cpv = "1627207:-1001:米白;";
    return item;
}

TEST(PackageRow, TaobaoRowIsTheWrittenOutLayout) {
    const ItemRecord item = filledTaobaoItem();
    // The title is spelled out with its quotes doubled, since taking it from the item would give
    // them single. Each "" between the pluses marks a column that stays empty, which keeps the
    // pieces in step with the columns.
    const std::string expected =
        "|*|纯棉\"\"T恤\"\"|*|," + item.cid + ",|*|" + "" + "|*|,1,|*|" + item.location_state +
        "|*|,|*|" + item.location_city + "|*|,1," + item.price + ",0," + item.num + "," + "" + "," +
        "" + "," + "" + "," + "" + "," + "" + ",0," + "" + ",1,0,|*|" + "" + "|*|,|*|" +
        item.description + "|*|,|*|" + item.cateProps + "|*|,0,0,|*|" + "" + "|*|," + "" +
        ",,0,|*|" + item.picture + "|*|,|*||*|,|*|" + item.skuList + "|*|,|*|" + item.inputPids +
        "|*|,|*|" + item.inputValues + "|*|,|*|" + "" + "|*|,|*|" + item.propAlias + "|*|,0," +
        item.num_id + ",0,2,,1,0,0," + item.foodparame + ",|*|" + "" + "|*|," + "" + "," +
        item.item_weight + ",|*|" + item.wireless_desc + "|*|,|*|" + item.input_custom_cpv +
        "|*|\r\n";
    EXPECT_EQ(storedRow(item, PackageKind::Taobao), expected);
}

TEST(PackageRow, TaobaoFixedAndEmptyColumns) {
    // With an empty record, what is left in the row comes from the layout itself. It also makes
    // the plain split at commas sound, as no value can hold one.
    const std::string row = storedRow(ItemRecord{}, PackageKind::Taobao);
    // This has to hold before the next line cuts the last two bytes, or field 49 would be damaged
    // instead of the line end removed.
    ASSERT_TRUE(row.ends_with("\r\n"));
    const std::vector<std::string> fields = split(row.substr(0, row.size() - 2), ",");
    ASSERT_EQ(fields.size(), 49u);
    auto field = [&](std::size_t number) { return fields[number - 1]; };
    for (const std::size_t n :
         std::initializer_list<std::size_t>{11, 12, 13, 14, 15, 17, 26, 27, 40, 46, 47}) {
        EXPECT_EQ(field(n), "") << "field " << n;
    }
    // These columns are quoted even when empty, so they read "|*||*|" and not nothing.
    for (const std::size_t n : std::initializer_list<std::size_t>{3, 20, 25, 30, 34, 45}) {
        EXPECT_EQ(field(n), "|*||*|") << "field " << n;
    }
    const std::vector<std::pair<std::size_t, std::string>> fixed = {
        {4, "1"},  {7, "1"},  {9, "0"},  {16, "0"}, {18, "1"}, {19, "0"}, {23, "0"}, {24, "0"},
        {28, "0"}, {36, "0"}, {38, "0"}, {39, "2"}, {41, "1"}, {42, "0"}, {43, "0"}};
    for (const auto& [n, value] : fixed) {
        EXPECT_EQ(field(n), value) << "field " << n;
    }
}

TEST(PackageRow, AlibabaRowHas25TabFields) {
    ItemRecord item;
    item.title = "保温杯\"500ml\"";
    item.sourceCatId = "122704004";
    item.picture = "ali/1.ali|ali/2.ali";
    item.termOfferProcess = "180";
    item.description = "<p>详情</p>";
    item.productFeatureList = R"({"4341":"1,,12.5"})";
    item.skuArray = "[]";
    item.skuPics = "{}";
    // One value fills two columns: 800 appears as field 15 and again as field 16.
    item.num = "800";
    item.priceRanges = "1:12.5`10:11";
    item.isSkuTradeSupported = "0";
    // The category of this kind comes from sourceCatId, field 3. The text here must not turn up
    // anywhere in the row.
    item.cid = "ignored in this kind";
    const std::string expected =
        "0\t|*|保温杯\"\"500ml\"\"|*|\t122704004\t|*|ali/1.ali|ali/2.ali|*|\t\t\t180\t"
        "|*|<p>详情</p>|*|\t|*||*|\t|*|{\"\"4341\"\":\"\"1,,12.5\"\"}|*|\t0\t|*|[]|*|\t"
        "|*|{}|*|\t\t800\t800\t1:12.5`10:11\t0\t1\t0\t1\t0\t0\t0\t0\r\n";
    EXPECT_EQ(storedRow(item, PackageKind::Alibaba), expected);
    // No value holds a tab, so 24 tabs mean 25 fields. The last piece still carries the CR LF,
    // which does not alter the count.
    EXPECT_EQ(split(expected, "\t").size(), 25u);
}

// The description holds a tab, a comma, quotes and a line end, and finishes with "|*|" directly
// before the field's own closing quote. A reader that stops at the first "|*|" would cut it short.
ItemRecord filledAlibabaItem() {
    ItemRecord item;
    item.title = "保温杯\"500ml\"";
    item.sourceCatId = "122704004";
    item.picture = "ali/1.ali|ali/2.ali";
    item.description = "<p>详情,\t\"x\"</p>\r\n|*|";
    item.num = "800";
    item.priceRanges = "1:12.5`10:11";
    return item;
}

TEST(PackageRow, TheFileRowIsTheStoredRowWithItsFieldQuotesAsQuotes) {
    ItemRecord taobao = filledTaobaoItem();
    taobao.description = "<p>a,\"b\"\r\nc</p>";
    ItemRecord alibaba = filledAlibabaItem();
    // Drops the "|*|" of the filled record, because the replacement below cannot tell a value's
    // text from a field quote and would turn both into quotes.
    alibaba.description = "<p>详情,\t\"x\"</p>";
    for (const auto& [kind, item] :
         {std::pair{PackageKind::Taobao, taobao}, std::pair{PackageKind::Alibaba, alibaba}}) {
        EXPECT_EQ(packageRow(item, kind), replaceAll(storedRow(item, kind), "|*|", "\""));
    }
    // A value's own "|*|" is text: only the stored form's field quotes are quotes.
    taobao.description = "a|*|b";
    // The case that a replacement over the stored row gets wrong: it would give a"b, while
    // packageRow must keep a|*|b.
    EXPECT_NE(packageRow(taobao, PackageKind::Taobao).find(",\"a|*|b\","), std::string::npos);
}

// Written and read back, a record keeps every value its kind's row holds, separators, line
// ends and quotes inside quoted fields included.
TEST(PackageRow, AStoredRowReadsBackAsTheRecordItWasMadeFrom) {
    ItemRecord taobao = filledTaobaoItem();
    taobao.description = "<p>a,\"b\"\r\nc</p>|*|";
    // An empty title makes the row start with "|*||*|", so the opening and closing quotes of the
    // first field touch.
    taobao.title = "";
    for (const auto& [kind, item] : {std::pair{PackageKind::Taobao, taobao},
                                     std::pair{PackageKind::Alibaba, filledAlibabaItem()}}) {
        const std::string row = storedRow(item, kind);
        const std::optional<ItemRecord> read = recordOfStoredRow(row, kind);
        ASSERT_TRUE(read) << row;
        EXPECT_EQ(read->description, item.description);
        EXPECT_EQ(read->title, item.title);
        EXPECT_EQ(read->num, item.num);
        // Rendering the read record again covers the values not compared one by one above: a value
        // lost or moved to another column would change the row.
        EXPECT_EQ(storedRow(*read, kind), row);
    }
}

TEST(PackageRow, TextsNoStoredRowIsAreNotReadAsOne) {
    const std::string taobao = storedRow(filledTaobaoItem(), PackageKind::Taobao);
    const std::string alibaba = storedRow(filledAlibabaItem(), PackageKind::Alibaba);
    const std::string lastTaobaoField = ",|*|1627207:-1001:米白;|*|\r\n";
    ASSERT_TRUE(taobao.ends_with(lastTaobaoField));
    // Removes the last field with the comma before it and puts the line end back, leaving 48
    // well-formed fields. The check above guards the cut: with another ending, the wrong bytes
    // would go.
    const std::string fewer = taobao.substr(0, taobao.size() - lastTaobaoField.size()) + "\r\n";
    struct Case {
        const char* what;
        std::string row;
        PackageKind kind;
    };
    // Apart from the first two, the cases differ from a valid row in one respect, or are valid for
    // the other kind. A replacement that finds nothing leaves a valid row, which is then read and
    // fails the test, so a layout change cannot empty a case unnoticed. In the last one, 800 and
    // 801 both come from num, and no single record gives both.
    const std::vector<Case> cases{
        {"nothing", "", PackageKind::Taobao},
        {"a test's stand-in", "row\r\n", PackageKind::Taobao},
        {"no line end", taobao.substr(0, taobao.size() - 2), PackageKind::Taobao},
        {"the other kind's row", taobao, PackageKind::Alibaba},
        {"one field fewer", fewer, PackageKind::Taobao},
        {"one field more", taobao.substr(0, taobao.size() - 2) + ",\r\n", PackageKind::Taobao},
        {"a lone quote", replaceAll(taobao, "T恤\"\"", "T恤\""), PackageKind::Taobao},
        {"a quoted field without its quotes", taobao.substr(3), PackageKind::Taobao},
        {"another fixed value", replaceAll(taobao, "|*|,1,|*|浙江", "|*|,2,|*|浙江"),
         PackageKind::Taobao},
        {"two columns of one value that disagree",
         replaceAll(alibaba, "\t800\t800\t", "\t800\t801\t"), PackageKind::Alibaba},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(recordOfStoredRow(c.row, c.kind)) << c.what;
    }
}

// Every value of a quoted field has its double quotes doubled, once; every value of an
// unquoted field goes in as it stands. Field numbers as the importers count them.
TEST(PackageRow, QuotesDoubledInQuotedFieldsOnly) {
    ItemRecord item;
    // Pointers to members let one loop put the same text into the fields of both kinds. The text
    // has neither comma nor tab, so splitting a row at its separator gives exactly its columns.
    for (std::string ItemRecord::*field :
         {&ItemRecord::title,           &ItemRecord::cid,
          &ItemRecord::location_state,  &ItemRecord::location_city,
          &ItemRecord::price,           &ItemRecord::num,
          &ItemRecord::description,     &ItemRecord::cateProps,
          &ItemRecord::picture,         &ItemRecord::skuList,
          &ItemRecord::inputPids,       &ItemRecord::inputValues,
          &ItemRecord::propAlias,       &ItemRecord::num_id,
          &ItemRecord::foodparame,      &ItemRecord::item_weight,
          &ItemRecord::wireless_desc,   &ItemRecord::input_custom_cpv,
          &ItemRecord::sourceCatId,     &ItemRecord::productFeatureList,
          &ItemRecord::skuArray,        &ItemRecord::skuPics,
          &ItemRecord::priceRanges,     &ItemRecord::isSkuTradeSupported,
          &ItemRecord::termOfferProcess}) {
        item.*field = R"(a"b""c)";
    }
    // The single quote becomes two and the pair becomes four. A pair already in the value is not
    // taken for one that was doubled before.
    const std::string quoted = R"(|*|a""b""""c|*|)";
    const std::string asItStands = R"(a"b""c)";
    struct Kind {
        PackageKind kind;
        std::string separator;
        std::vector<std::size_t> quotedFields;
        std::vector<std::size_t> unquotedFields;
    };
    // Columns with a fixed or empty content are left out, as they do not show the value. Alibaba
    // fields 15 and 16 are both listed because each shows num.
    const std::vector<Kind> kinds{
        {PackageKind::Taobao,
         ",",
         {1, 5, 6, 21, 22, 29, 31, 32, 33, 35, 48, 49},
         {2, 8, 10, 37, 44, 47}},
        {PackageKind::Alibaba, "\t", {2, 4, 8, 10, 12, 13}, {3, 7, 14, 15, 16, 17, 22}},
    };
    for (const Kind& k : kinds) {
        const std::string row = storedRow(item, k.kind);
        // Without cutting the CR LF, the last Taobao field, number 49, would not equal the
        // expected text.
        const std::vector<std::string> fields = split(row.substr(0, row.size() - 2), k.separator);
        for (const std::size_t n : k.quotedFields) {
            EXPECT_EQ(fields[n - 1], quoted) << "field " << n;
        }
        for (const std::size_t n : k.unquotedFields) {
            EXPECT_EQ(fields[n - 1], asItStands) << "field " << n;
        }
    }
}

}  // namespace
}  // namespace quobix
