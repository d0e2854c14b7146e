/*
 * Follows the wizard's choices through three forms: the page as the user sees it, the confirmed
 * WizardOptions, and the named texts kept in storage. confirmWizard turns a page and the previous
 * options into new options or an error message, and wizardPageOf leads back to a page.
 * wizardOptionTexts and wizardOptionsOfTexts convert to and from the stored texts, with a policy
 * that decides what becomes of a stored rule that is refused. Most checks compare whole values
 * after a round trip, so a conversion that loses a choice or a digit of the number shows up as a
 * difference.
 */
#include "shell/wizard_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/settings_file.h"
#include "support/temp_folder.h"

namespace quobix {
namespace {

// Multiply and Yuan both differ from the design state's Add and Cents, so a conversion that falls
// back to the defaults cannot pass unnoticed.
WizardPage priceAdjustmentPage(const char* number) {
    WizardPage page = wizardDesignState();
    page.priceAdjustment = true;
    page.operation = PriceOperation::Multiply;
    page.numberText = number;
    page.rounding = PriceRounding::Yuan;
    return page;
}

// A lookup over stored texts, with `changed` put over them.
auto storedTexts(NamedTexts texts, const NamedTexts& changed = {}) {
    // Only names already among the texts are replaced. A misspelt name in `changed` is skipped
    // without a word, and the test would then run on the unchanged texts.
    for (const auto& [name, text] : changed) {
        for (auto& [key, value] : texts) {
            if (key == name) {
                value = text;
            }
        }
    }
    // The lookup owns its texts, so it stays valid after this function returns.
    return [texts = std::move(texts)](std::string_view name) {
        for (const auto& [key, text] : texts) {
            if (key == name) {
                return std::optional<std::string>(text);
            }
        }
        // No such name gives nullopt, which differs from a name stored with an empty text. Both
        // returns spell out the same optional type because the lambda's return type is deduced
        // from them.
        return std::optional<std::string>();
    };
}

TEST(Wizard, DesignStateHasNothingTicked) {
    const WizardPage page = wizardDesignState();
    EXPECT_FALSE(page.removeBrandWords || page.brandToOther || page.hiddenSourceLink ||
                 page.swapPictures1And3 || page.priceAdjustment);
    EXPECT_EQ(page.numberText, "");
    EXPECT_EQ(page.operation, PriceOperation::Add);
    EXPECT_EQ(page.rounding, PriceRounding::Cents);
    // Default options carry no operator and the number 0, yet the page must show Add and an empty
    // box, not a 0 nobody typed.
    EXPECT_EQ(wizardPageOf(WizardOptions{}), page);
}

TEST(Wizard, ARefusedRuleIsAnErrorUnderTheDefaultTitle) {
    // The outcome is a variant holding either new options or a message, so its kind is checked
    // before std::get, which would throw on the wrong one.
    const auto outcome = confirmWizard(priceAdjustmentPage(""), WizardOptions{});
    ASSERT_TRUE(std::holds_alternative<UserMessage>(outcome));
    EXPECT_EQ(std::get<UserMessage>(outcome),
              (UserMessage{"选择调整价格后，加减乘除后的空格不能为空！", "信息：", true}));
}

TEST(Wizard, WithoutPriceAdjustmentTheBoxIsNotReadAndTheLastRuleKept) {
    WizardOptions previous;
    previous.priceAdjustment = true;
    previous.priceRule = PriceRule{PriceOperation::Add, 7};
    // Texts such as "" and "abc" are refused while the adjustment is ticked; here they must not
    // stop the wizard.
    for (const char* number : {"", "abc", "0"}) {
        WizardPage page = wizardDesignState();
        page.removeBrandWords = true;
        page.swapPictures1And3 = true;
        page.operation = PriceOperation::Divide;  // not taken while the box is not ticked
        page.numberText = number;
        const auto outcome = confirmWizard(page, previous);
        ASSERT_TRUE(std::holds_alternative<WizardOptions>(outcome)) << number;
        const auto& options = std::get<WizardOptions>(outcome);
        EXPECT_FALSE(options.priceAdjustment);
        EXPECT_EQ(options.priceRule, previous.priceRule);
        // The old rule, add 7, is still stored but does not apply: priceRuleInForce gives a rule
        // only while the adjustment is on.
        EXPECT_EQ(options.priceRuleInForce(), std::nullopt);
        EXPECT_TRUE(options.removeBrandWords && options.swapPictures1And3);
        EXPECT_FALSE(options.hiddenSourceLink || options.brandToOther);
    }
}

// The one text form of the choices (settings file and journal): the texts an earlier version
// wrote, byte for byte, and every confirmed state comes back exactly and shows on the page.
TEST(Wizard, ChoicesKeepTheirStoredTextsAndComeBack) {
    EXPECT_EQ(wizardOptionTexts(WizardOptions{}), (NamedTexts{{"brand", "假"},
                                                              {"other", "假"},
                                                              {"link", "假"},
                                                              {"swap", "假"},
                                                              {"price", "假"},
                                                              {"op", ""},
                                                              {"num", "0"},
                                                              {"round", ""}}));
    // The rule is set while priceAdjustment stays off, so its operator, number and rounding must
    // be stored even when it is not in force.
    WizardOptions million;
    million.hiddenSourceLink = true;
    million.priceRule = PriceRule{PriceOperation::Add, 1000000, PriceRounding::Yuan};
    // The stored number may have an exponent, "1e+06", although the page shows the same operand as
    // 1000000. The two texts are made differently and must not be merged.
    EXPECT_EQ(wizardOptionTexts(million), (NamedTexts{{"brand", "假"},
                                                      {"other", "假"},
                                                      {"link", "真"},
                                                      {"swap", "假"},
                                                      {"price", "假"},
                                                      {"op", "加"},
                                                      {"num", "1e+06"},
                                                      {"round", "元以下四舍五入"}}));

    // The last number needs 17 significant digits. Stored with fewer, it would come back as 0.3
    // and no longer equal the confirmed rule.
    for (const char* number : {"1.2", "0.1", "2", "0.00001", "1000000", "0.30000000000000004"}) {
        SCOPED_TRACE(number);
        const auto confirmed = confirmWizard(priceAdjustmentPage(number), {});
        ASSERT_TRUE(std::holds_alternative<WizardOptions>(confirmed));
        const WizardOptions options = std::get<WizardOptions>(confirmed);
        // The policy matters only for a refused rule, so a good one must read the same under both.
        for (const RefusedStoredRule policy :
             {RefusedStoredRule::Drop, RefusedStoredRule::FailInForce}) {
            const auto read = wizardOptionsOfTexts(storedTexts(wizardOptionTexts(options)), policy);
            ASSERT_TRUE(read) << read.failure().message;
            EXPECT_EQ(*read, options);
        }
        // The page shows the number as it was typed, and confirming it gives the same rule.
        EXPECT_EQ(wizardPageOf(options).numberText, number);
        const auto again = confirmWizard(wizardPageOf(options), {});
        ASSERT_TRUE(std::holds_alternative<WizardOptions>(again));
        EXPECT_EQ(std::get<WizardOptions>(again), options);
    }

    // Even Drop does not forgive a missing text. It covers a rule that is refused, not an entry
    // that is absent.
    for (const char* name : {"swap", "round"}) {
        SCOPED_TRACE(name);
        const auto missing = [&, texts = storedTexts(wizardOptionTexts({}))](std::string_view key) {
            return key == name ? std::nullopt : texts(key);
        };
        const auto read = wizardOptionsOfTexts(missing, RefusedStoredRule::Drop);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.failure().message, std::string("向导选项“") + name + "”缺失或无法读取");
    }
    // A flag is stored as 真 or 假. Another word is reported like a missing entry and not taken as
    // false.
    const auto notAFlag = wizardOptionsOfTexts(
        storedTexts(wizardOptionTexts({}), {{"swap", "yes"}}), RefusedStoredRule::Drop);
    ASSERT_FALSE(notAFlag);
    EXPECT_EQ(notAFlag.failure().message, "向导选项“swap”缺失或无法读取");
}

// Older versions stored what the wizard now refuses ("乘 abc" as 乘 0, "乘 -1" as it stood).
// Read for the wizard, such a rule goes and the adjustment is off; read for a resumed run, a
// rule in force refuses the resume, since its rows cannot be made again the same way.
TEST(Wizard, StoredRulesRefusedNowAreDroppedOrRefuseTheResume) {
    // In the last row the rule "乘 0" is just as unusable as in the first, but the adjustment is
    // off. It is not in force, so even FailInForce drops it and goes on.
    const struct {
        const char* price;
        const char* op;
        const char* num;
        const char* round;
        const char* failure;  // of FailInForce; nullptr: none
    } cases[] = {
        {"真", "乘", "0", "",
         "向导选项的调整价格“乘 0”不能使用：选择调整价格后，乘数不能为0：乘以0后所有价格都是0！"},
        {"真", "乘", "-1", "元以下四舍五入",
         "向导选项的调整价格“乘 -1 "
         "元以下四舍五入”不能使用：选择调整价格后，加减乘除后的数不能为负数！"},
        {"真", "乘", "abc", "", "向导选项的调整价格“乘 abc”不能使用：“abc”不是数字"},
        {"真", "加", "1e+20", "",
         "向导选项的调整价格“加 "
         "1e+20”不能使用：选择调整价格后，加上的数不能达到1亿：调整后的价格都会超过1亿元！"},
        {"真", "x", "2", "", "向导选项的调整价格“x 2”不能使用：运算符不是加、减、乘、除"},
        {"真", "乘", "2", "整数",
         "向导选项的调整价格“乘 2 整数”不能使用：取整方式不是空或“元以下四舍五入”"},
        {"真", "", "0", "", "向导选项的调整价格没有运算符"},
        {"假", "乘", "0", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.price) + c.op + c.num + c.round);
        WizardOptions kept;
        kept.removeBrandWords = true;
        // One lookup serves both policies below, so any difference between the two results comes
        // from the policy alone.
        const auto find =
            storedTexts(wizardOptionTexts(kept),
                        {{"price", c.price}, {"op", c.op}, {"num", c.num}, {"round", c.round}});

        const auto dropped = wizardOptionsOfTexts(find, RefusedStoredRule::Drop);
        ASSERT_TRUE(dropped) << dropped.failure().message;
        // `kept` has the adjustment off and the default rule, so equality proves that both the
        // flag and the refused rule were cleared, with removeBrandWords untouched.
        EXPECT_EQ(*dropped, kept);  // the other choices stay

        const auto resumed = wizardOptionsOfTexts(find, RefusedStoredRule::FailInForce);
        if (c.failure == nullptr) {
            ASSERT_TRUE(resumed) << resumed.failure().message;
            EXPECT_EQ(*resumed, kept);
        } else {
            ASSERT_FALSE(resumed);
            // The message quotes the stored texts as they stand: "1e+20" is read as a number and
            // refused for its size, while "abc" is refused as no number at all.
            EXPECT_EQ(resumed.failure().message, c.failure);
        }
    }
}

// A settings file an earlier version wrote (GBK, as the program writes it here) reads into
// the typed choices and is written back byte for byte.
TEST(Wizard, TheSettingsSectionIsWrittenBackAsItWasRead) {
    const test::TempFolder folder;
    const std::filesystem::path path = folder.path() / "options.ini";
    const std::string bytes =
        "[WIZARD]\nbrand=\xD5\xE6\nother=\xBC\xD9\nlink=\xBC\xD9\nswap=\xD5\xE6\n"
        "price=\xD5\xE6\nop=\xB3\xCB\nnum=1.2\nround=\xD4\xAA\xD2\xD4\xCF\xC2\xCB\xC4"
        "\xC9\xE1\xCE\xE5\xC8\xEB\n";
    // Binary mode keeps the line ends as written on any platform, and the unnamed stream closes at
    // once, so the bytes are on disk before the file is read.
    std::ofstream(path, std::ios::binary) << bytes;
    SettingsFile file(path);
    const std::optional<WizardOptions> loaded = loadWizardOptions(file.values().valueOr({}));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->priceRuleInForce(),
              (PriceRule{PriceOperation::Multiply, 1.2, PriceRounding::Yuan}));
    EXPECT_TRUE(loaded->removeBrandWords && loaded->swapPictures1And3);

    // The file is saved with nothing changed. For the bytes to match, the order of the keys, the
    // plain "\n" line ends and the text "1.2" must all survive, with no line added.
    ASSERT_TRUE(saveWizardOptions(file, *loaded));
    std::ostringstream written;
    written << std::ifstream(path, std::ios::binary).rdbuf();
    EXPECT_EQ(written.str(), bytes);
}

}  // namespace
}  // namespace quobix
