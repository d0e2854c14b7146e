/*
 * Pins down, byte by byte, the two package formats and how they reach the disk. A Taobao package
 * is GBK text with commas and CR LF, while an Alibaba one is UTF-16LE behind a byte-order mark,
 * with tabs, and closes with two zero bytes. The header tests compare against column lists written
 * out here, so a change in the header code cannot change the expectation with it. The rendering
 * tests then build on those headers, and the disk tests use renderPackage as the yardstick for
 * what the file writers leave behind in a temporary folder.
 */
#include "package/package_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "package/package_row.h"
#include "support/files.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix {
namespace {

namespace fs = std::filesystem;

// Compared character for character, so odd spellings such as "foodparame" must stay. 49 names give
// 48 commas, and the position of a name is the column its value takes in a row: num_id is the 37th
// here and the 37th field of a row.
const std::string kTaobaoKeys =
    "title,cid,seller_cids,stuff_status,location_state,location_city,item_type,price,"
    "auction_increment,num,valid_thru,freight_payer,post_fee,ems_fee,express_fee,has_invoice,"
    "has_warranty,approve_status,has_showcase,list_time,description,cateProps,postage_id,"
    "has_discount,modified,upload_fail_msg,picture_status,auction_point,picture,video,"
    "skuProps,inputPids,inputValues,outer_id,propAlias,auto_fill,num_id,local_cid,"
    "navigation_type,user_name,syncStatus,is_lighting_consigment,is_xinpin,foodparame,"
    "features,item_size,item_weight,wireless_desc,input_custom_cpv";
const std::string kTaobaoTitles =
    "宝贝名称,宝贝类目,店铺类目,新旧程度,省,城市,出售方式,宝贝价格,加价幅度,宝贝数量,有效期,"
    "运费承担,平邮,EMS,快递,发票,保修,放入仓库,橱窗推荐,开始时间,宝贝描述,宝贝属性,邮费模版ID,"
    "会员打折,修改时间,上传状态,图片状态,返点比例,新图片,视频,销售属性组合,用户输入ID串,"
    "用户输入名-值对,商家编码,销售属性别名,代充类型,数字ID,本地ID,宝贝分类,账户名称,宝贝状态,"
    "闪电发货,新品,食品专项,尺码库,物流体积,物流重量,无线详情,自定义属性值";
// Three lines, the last two with 25 tab-separated columns each. They end in LF alone, unlike the
// rows below them, which end in CR LF.
const std::string kAlibabaHeaderText =
    "appname:alizhuli;version:6.2.9.11627;loginid:kvr\n"
    "offerId\tsubject\tpostCategryId\timageList\tsendGoodsAddressId\tfreightTemplateId\t"
    "termOfferProcess\tdetails\tdetails(sub)\tproductFeatureList\tcustomizedFeatureList\t"
    "skuArray\tskuPics\tproductUnitWeight\tamount\tamountOnSale\tpriceRanges\tunitPrice\t"
    "isSupportOnlineTrade\tisSupportMix\tisSkuOffer\tisSkuTradeSupported\tisProcessingOffer\t"
    "isPicAuthOffer\tisPriceAuthOffer\n"
    "产品ID\t标题\t类目\t产品图片\t发货地址\t运费设置\t有效期\t产品详情\t产品详情（sub）\t产品属性"
    "\t"
    "自定义类目属性\tSKU属性\tSKU图片\t单位重量\t供货总量\t可售数量\t价格区间\t单价\t"
    "是否支持网上交易\t是否支持混批\t是否SKU信息\t是否规格报价\t是否加工定制\t是否图片授权\t"
    "是否价格授权\n";

// std::count gives a signed number; the cast lets the result be compared with unsigned literals
// such as 48u.
std::size_t countOf(std::string_view text, char c) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), c));
}

TEST(PackageFile, TaobaoHeader) {
    const std::string header = taobaoHeader();
    const std::vector<std::string> lines = split(header, "\r\n");
    // The header ends in CR LF, yet three pieces are expected: split gives no empty piece after a
    // closing separator.
    ASSERT_EQ(lines.size(), 3u);
    // 47 commas make 48 fields, one fewer than the 49 columns of the two lines below it. The CSV
    // reader test at the end counts the same 48.
    EXPECT_EQ(lines[0], "version 1.00" + std::string(47, ','));
    EXPECT_EQ(lines[1], kTaobaoKeys);
    EXPECT_EQ(lines[2], kTaobaoTitles);
    EXPECT_EQ(countOf(lines[1], ','), 48u);
    EXPECT_EQ(countOf(lines[2], ','), 48u);
    EXPECT_EQ(header, lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n");
}

TEST(PackageFile, AlibabaHeaderIsTheFixed1086Bytes) {
    const std::string header = alibabaHeaderBytes();
    // Two bytes of byte-order mark and 542 UTF-16 units of two bytes: 2 + 1084 = 1086.
    EXPECT_EQ(header.size(), 1086u);
    EXPECT_EQ(header, "\xFF\xFE" + utf8ToUtf16le(kAlibabaHeaderText));
    // A carriage return is the byte pair 0D 00 in UTF-16LE. The length 2 is passed because the
    // literal would otherwise end at its zero byte.
    EXPECT_EQ(header.find(std::string("\r\0", 2)), std::string::npos);
}

TEST(PackageFile, EmptyBodyGivesTheHeaderAlone) {
    EXPECT_EQ(renderPackage({}, PackageKind::Taobao), utf8ToGbk(taobaoHeader()));
    // The two closing zero bytes are there even without rows. They belong to the package and not
    // to alibabaHeaderBytes, whose size is checked above without them.
    EXPECT_EQ(renderPackage({}, PackageKind::Alibaba), alibabaHeaderBytes() + std::string(2, '\0'));
}

TEST(PackageFile, TaobaoRendering) {
    ItemRecord item;
    item.title = "纯棉\"T恤\"";
    item.description = "a |*| b";  // the stored rows' field quote is a value's text here
    const std::vector<ItemRecord> items{item, item};
    const std::string bytes = renderPackage(items, PackageKind::Taobao);
    const std::string text = gbkToUtf8(bytes);
    EXPECT_EQ(bytes, utf8ToGbk(text));  // GBK, no byte-order mark
    const std::vector<std::string> lines = split(text, "\r\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_TRUE(lines[3].starts_with("\"纯棉\"\"T恤\"\"\",,\"\",1,"));
    EXPECT_NE(lines[3].find(",\"a |*| b\","), std::string::npos);
    EXPECT_EQ(lines[4], lines[3]);
    EXPECT_EQ(countOf(text, '\n'), countOf(text, '\r'));  // CR LF throughout
}

TEST(PackageFile, AlibabaRendering) {
    ItemRecord item;
    item.title = "保温杯";
    item.num = "800";
    const std::vector<ItemRecord> items{item, item};
    const std::string bytes = renderPackage(items, PackageKind::Alibaba);
    // Turning each "|*|" into a quote gives the file's row only because no value in this item
    // holds "|*|" itself.
    const std::string unquoted = replaceAll(storedRow(item, PackageKind::Alibaba), "|*|", "\"");
    EXPECT_EQ(bytes,
              alibabaHeaderBytes() + utf8ToUtf16le(unquoted + unquoted) + std::string(2, '\0'));
    EXPECT_TRUE(unquoted.ends_with("\r\n"));
    // The search starts at offset 2, just past the mark that opens the file, so a second one
    // before any row would be found.
    EXPECT_EQ(bytes.find(std::string("\xFF\xFE", 2), 2), std::string::npos);  // one BOM
}

// Gives each test its own folder, named with a random number so that runs side by side are
// unlikely to meet in one.
class PackageFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device device;
        m_dir = fs::temp_directory_path() / ("quobix-package-" + std::to_string(device()));
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail a test that passed.
        fs::remove_all(m_dir, ignored);
    }
    fs::path m_dir;
};

TEST_F(PackageFileOnDisk, ReplacesAnExistingFileAndLeavesNothingElse) {
    const fs::path target = m_dir / "aliT1501234567.csv";
    // The old text is longer than the nine new bytes, so a write without truncation would leave a
    // tail. The zero byte inside the new content shows that the length is kept and the text is not
    // cut at it.
    std::ofstream(target) << "an older and much longer package file";
    ASSERT_TRUE(writePackageFile(target.string(), std::string("new\0bytes", 9)));
    EXPECT_EQ(test::fileBytes(target), std::string("new\0bytes", 9));
    // One entry in the folder means that no helper file stays behind next to the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(PackageFileOnDisk, FailsCleanlyWhereNoFileCanBe) {
    std::ofstream(m_dir / "plain") << "a file, not a folder";
    // "plain" is a regular file, so no path below it can be created, whatever rights the user has.
    const fs::path target = m_dir / "plain" / "a.csv";
    const Status written = writePackageFile(target.string(), "bytes");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.failure().kind, FailureKind::Unwritable);
    EXPECT_NE(written.failure().message.find("数据包文件没有写成："), std::string::npos);
    EXPECT_NE(written.failure().message.find("plain"), std::string::npos);

    // Here the target is itself a folder; the write must fail and leave the folder in place.
    EXPECT_FALSE(writePackageFile(m_dir.string(), "bytes"));
    EXPECT_TRUE(fs::is_directory(m_dir));
}

// Written row by row, a package holds the bytes of the whole rendering: of both kinds, alone
// or after an earlier package (one whose last row lost its line end, one whose kind 4
// closing zero is there); rows never follow a package of the other kind, nor anything else.
TEST_F(PackageFileOnDisk, RowsWrittenOneByOneAreTheWholeRendering) {
    ItemRecord item;
    item.title = "纯棉\"T恤\"";
    item.description = "<p>描述</p>";
    const std::vector<ItemRecord> items{item, item, item};
    const fs::path target = m_dir / "rows.csv";
    for (const PackageKind kind : {PackageKind::Taobao, PackageKind::Alibaba}) {
        const std::string rendered = renderPackage(items, kind);
        ASSERT_TRUE(writePackageRows(target.string(), std::nullopt, items, kind));
        EXPECT_EQ(test::fileBytes(target), rendered);
        ASSERT_TRUE(writePackageRows(target.string(), std::nullopt, {}, kind));
        EXPECT_EQ(test::fileBytes(target), renderPackage({}, kind));

        std::vector<std::string> earlier{renderPackage({&item, 1}, kind)};
        if (kind == PackageKind::Taobao) {
            // Cuts the final CR LF, two bytes in GBK. Appending must put the line end back, or the
            // first new row would run on from the old last one.
            earlier.push_back(earlier[0].substr(0, earlier[0].size() - 2));
        }
        for (const std::string& part : earlier) {
            ASSERT_TRUE(writePackageRows(target.string(), part, items, kind));
            // appendedPackage joins two whole packages in memory, and the row writer must reach
            // the same bytes from the earlier text and the records.
            EXPECT_EQ(test::fileBytes(target), *appendedPackage(part, rendered));
        }
    }
    // The file still holds the last Alibaba package from the loop. Both refusals must leave it as
    // it was, so the check of the earlier text has to come before the target is replaced.
    const std::string before = test::fileBytes(target);
    for (const std::string& part : {renderPackage({}, PackageKind::Alibaba), std::string("x,y")}) {
        const Status refused = writePackageRows(target.string(), part, items, PackageKind::Taobao);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.failure().kind, FailureKind::Invalid);
        EXPECT_EQ(test::fileBytes(target), before);
    }
}

// A real CSV reader, not ours, must read back the quotes of a title and a description.
TEST_F(PackageFileOnDisk, CsvReaderReadsOneQuoteForQuotEntity) {
    ItemRecord item;
    item.title = "纯棉\"T恤\" 男款";  // what "&quot;" decodes to
    item.description = "<a href=\"x\">描述</a>";
    item.num_id = "623451234567";
    const fs::path target = m_dir / "read back.csv";
    ASSERT_TRUE(writePackageFile(target.string(), renderPackage({&item, 1}, PackageKind::Taobao)));

    const std::string script =
        "import csv,sys\n"
        "rows=list(csv.reader(open(sys.argv[1],encoding='gbk',newline='')))\n"
        "out=[str(len(rows)),str(len(rows[3])),rows[3][0],rows[3][20],rows[3][36],"
        "str(len(rows[0])),rows[1][41]]\n"
        "sys.stdout.buffer.write('\\n'.join(out).encode('utf-8'))\n";
    const fs::path scriptPath = m_dir / "read.py";
    std::ofstream(scriptPath) << script;
    // The file name holds a space on purpose; the single quotes keep the path one argument. The
    // test needs python3 on the search path.
    const std::string command = "python3 '" + scriptPath.string() + "' '" + target.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[256];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) {
        output.append(buffer, n);
    }
    ASSERT_EQ(pclose(pipe), 0) << output;
    // Four rows are three header lines and one item. Indexes count from 0, so 0, 20 and 36 are
    // title, description and num_id.
    const std::vector<std::string> expected = {"4",
                                               "49",
                                               "纯棉\"T恤\" 男款",
                                               "<a href=\"x\">描述</a>",
                                               "623451234567",
                                               "48",
                                               "is_lighting_consigment"};
    EXPECT_EQ(split(output, "\n"), expected);
}

}  // namespace
}  // namespace quobix
