/*
 * Checks how a wizard page becomes stored options: confirming yields either a complete set of
 * options or a refusal with the text to show. confirmWizard does this as a plain function of the
 * page and the previous options, while WizardState keeps the last confirmed options and a cancel
 * flag between calls. A refused page must leave the stored options as they were. The later tests
 * read the state from one thread while another confirms, and carry the options through their text
 * form and back to a page.
 */
#include "shell/wizard_options.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quobix {
namespace {

// The design state with price adjustment ticked and multiplication chosen. The number is the
// caller's, and tests that need another operator replace it afterwards.
WizardPage priceAdjustmentPage(const char* number) {
    WizardPage page = wizardDesignState();
    page.priceAdjustment = true;
    page.operatorText = "乘";
    page.numberText = number;
    page.roundingText = "元以下四舍五入";
    return page;
}

TEST(Wizard, DesignStateHasNothingTicked) {
    const WizardPage page = wizardDesignState();
    EXPECT_FALSE(page.removeBrandWords || page.brandToOther || page.hiddenSourceLink ||
                 page.swapPictures1And3 || page.priceAdjustment);
    EXPECT_EQ(page.numberText, "");
    EXPECT_EQ(page.operatorText, "加");
    EXPECT_EQ(page.roundingText, "");
}

TEST(Wizard, EmptyNumberBoxWithPriceAdjustmentIsRefused) {
    WizardState state;
    const auto refusal = state.confirm(priceAdjustmentPage(""));
    ASSERT_TRUE(refusal.has_value());
    EXPECT_EQ(refusal->text, "选择调整价格后，加减乘除后的空格不能为空！");
    EXPECT_EQ(refusal->title, "信息：");
    EXPECT_EQ(state.options(), WizardOptions{});  // nothing stored
}

TEST(Wizard, AdjustmentsWithoutAFinitePriceAreRefused) {
    struct Case {
        const char* op;
        const char* number;
        const char* refusal;  // nullptr: accepted
    };
    // Zero is refused as a divisor and accepted for the other operators listed. -0.0 compares
    // equal to 0 and is refused as well, and 1e999 lies beyond the largest double, about 1.8e308,
    // so it has no finite value.
    const Case cases[] = {
        {"除", "0", "选择调整价格后，除数不能为0！"},
        {"除", "abc", "选择调整价格后，除数不能为0！"},  // reads as 0
        {"除", "-0.0", "选择调整价格后，除数不能为0！"},
        {"", "0", "选择调整价格后，除数不能为0！"},  // an unknown operator divides
        {"乘", "1e999", "选择调整价格后，加减乘除后的数字太大！"},
        {"乘", "0", nullptr},
        {"减", "0", nullptr},
        {"除", "0.5", nullptr},
    };
    for (const Case& c : cases) {
        // A new state for each case, so that the check for nothing stored cannot be met or spoiled
        // by an earlier confirmation.
        WizardState state;
        WizardPage page = priceAdjustmentPage(c.number);
        page.operatorText = c.op;
        const auto refusal = state.confirm(page);
        if (c.refusal == nullptr) {
            EXPECT_FALSE(refusal.has_value()) << c.op << c.number;
            EXPECT_TRUE(state.options().priceAdjustment) << c.op << c.number;
            continue;
        }
        ASSERT_TRUE(refusal.has_value()) << c.op << c.number;
        EXPECT_EQ(refusal->text, c.refusal);
        EXPECT_EQ(refusal->title, "信息：");
        EXPECT_EQ(state.options(), WizardOptions{}) << "nothing stored";
    }
    // Without "调整价格" the operand is not taken, so nothing divides by it.
    WizardPage page = priceAdjustmentPage("0");
    page.operatorText = "除";
    page.priceAdjustment = false;
    // The outcome is a variant, and holding WizardOptions is what marks the page as accepted.
    EXPECT_TRUE(std::holds_alternative<WizardOptions>(confirmWizard(page, WizardOptions{})));
}

TEST(Wizard, OperandIsTheLeadingNumber) {
    // Text after the number is ignored, so "12元" gives 12, and a text that does not begin with a
    // number gives 0. A single space is not an empty box: it is accepted as 0, where "" is
    // refused.
    const std::pair<const char*, double> cases[] = {
        {"abc", 0}, {"1.5", 1.5}, {"12元", 12}, {" ", 0}};
    for (const auto& [text, operand] : cases) {
        const auto outcome = confirmWizard(priceAdjustmentPage(text), WizardOptions{});
        ASSERT_TRUE(std::holds_alternative<WizardOptions>(outcome)) << text;
        const auto& options = std::get<WizardOptions>(outcome);
        EXPECT_TRUE(options.priceAdjustment);
        EXPECT_EQ(options.priceOperator, "乘");
        EXPECT_DOUBLE_EQ(options.priceOperand, operand) << text;
        EXPECT_EQ(options.priceRounding, "元以下四舍五入");
    }
}

TEST(Wizard, WithoutPriceAdjustmentTheEmptyBoxIsAcceptedAndPriceFieldsKept) {
    // Values that differ from the page's, so the checks below show which of the two each field
    // came from.
    WizardOptions previous;
    previous.priceAdjustment = true;
    previous.priceOperator = "加";
    previous.priceOperand = 7;
    WizardPage page = wizardDesignState();
    page.removeBrandWords = true;
    page.swapPictures1And3 = true;
    page.operatorText = "除";  // not taken while the box is not ticked
    const auto outcome = confirmWizard(page, previous);
    ASSERT_TRUE(std::holds_alternative<WizardOptions>(outcome));
    const auto& options = std::get<WizardOptions>(outcome);
    // Just the flag follows the page; operator 加 and operand 7 come from the previous options,
    // although the page says 除.
    EXPECT_FALSE(options.priceAdjustment);
    EXPECT_EQ(options.priceOperator, "加");
    EXPECT_DOUBLE_EQ(options.priceOperand, 7);
    EXPECT_TRUE(options.removeBrandWords);
    EXPECT_TRUE(options.swapPictures1And3);
    EXPECT_FALSE(options.hiddenSourceLink);
    EXPECT_FALSE(options.brandToOther);
}

TEST(Wizard, CancelFlagIsReadOnceAndClearedByConfirm) {
    WizardState state;
    EXPECT_FALSE(state.cancelled());
    state.cancel();
    EXPECT_TRUE(state.cancelled());
    // takeCancelled() reports the flag and clears it in one call, so the second call gives false;
    // cancelled() above leaves it set.
    EXPECT_TRUE(state.takeCancelled());
    EXPECT_FALSE(state.takeCancelled());

    state.cancel();
    WizardPage page = wizardDesignState();
    page.hiddenSourceLink = true;
    // nullopt means that there was no refusal. A successful confirmation also drops the cancel
    // still pending from before.
    EXPECT_EQ(state.confirm(page), std::nullopt);
    EXPECT_FALSE(state.cancelled());
    EXPECT_TRUE(state.options().hiddenSourceLink);

    // Cancelling a later wizard keeps the options of the last "确认".
    state.cancel();
    EXPECT_TRUE(state.options().hiddenSourceLink);
}

TEST(Wizard, WorkersReadWholeOptionsWhileTheyChange) {
    WizardState state;
    WizardPage on = priceAdjustmentPage("3");
    // One page ticks every box and the other none, so a copy in which two flags differ would mix
    // two confirmations.
    on.removeBrandWords = on.brandToOther = on.hiddenSourceLink = on.swapPictures1And3 = true;
    const WizardPage off = wizardDesignState();
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            state.confirm(i % 2 ? on : off);
        }
    });
    for (int i = 0; i < 2000; ++i) {
        // Copies taken before the writer's first confirmation pass as well, since the initial
        // options have all these flags off.
        const WizardOptions o = state.options();
        // Each copy is one whole confirmation: the four boxes move together.
        EXPECT_EQ(o.removeBrandWords, o.brandToOther);
        EXPECT_EQ(o.hiddenSourceLink, o.swapPictures1And3);
        EXPECT_EQ(o.removeBrandWords, o.priceAdjustment);
    }
    // The writer uses state and both pages by reference, so it must end before they go out of
    // scope.
    writer.join();
}

// The one text form of the choices (settings file and journal): every confirmed state comes
// back exactly, and the page shows it as the seller left it.
TEST(Wizard, ChoicesComeBackFromTheirTextsAndShowOnThePage) {
    // 0.30000000000000004 needs all 17 digits: written with fewer it would come back as 0.3, a
    // different double, and the comparison for equality would fail.
    for (const char* number : {"1.2", "0.1", "-3", "2", "1e300", "0.30000000000000004"}) {
        SCOPED_TRACE(number);
        const auto confirmed = confirmWizard(priceAdjustmentPage(number), {});
        ASSERT_TRUE(std::holds_alternative<WizardOptions>(confirmed));
        const WizardOptions options = std::get<WizardOptions>(confirmed);
        const NamedTexts texts = wizardOptionTexts(options);
        // The reader asks for each text by name, so their order is of no account, and nullopt
        // stands for a text that is not there.
        const auto read = wizardOptionsOfTexts([&texts](std::string_view name) {
            for (const auto& [key, text] : texts) {
                if (key == name) {
                    return std::optional<std::string>(text);
                }
            }
            return std::optional<std::string>();
        });
        ASSERT_TRUE(read) << read.failure().message;
        EXPECT_EQ(*read, options);
        // Confirming the page it shows gives the same choices again.
        const auto again = confirmWizard(wizardPageOf(*read), {});
        ASSERT_TRUE(std::holds_alternative<WizardOptions>(again));
        EXPECT_EQ(std::get<WizardOptions>(again), options);
    }
    EXPECT_EQ(wizardPageOf(WizardOptions{}), wizardDesignState());

    // Each case spoils one entry of an otherwise valid set. This form is stricter than the number
    // box of the page: "abc" is an error here instead of 0, and "inf" is refused for not being
    // finite.
    const struct {
        const char* name;
        const char* text;  // nullptr: left out
    } broken[] = {{"swap", "yes"}, {"num", "abc"}, {"num", "inf"}, {"round", nullptr}};
    for (const auto& b : broken) {
        SCOPED_TRACE(b.name);
        const NamedTexts texts = wizardOptionTexts(WizardOptions{});
        const auto read = wizardOptionsOfTexts([&](std::string_view name) {
            // The spoiled entry is answered before the valid texts are searched, so its good value
            // cannot hide it.
            if (name == b.name) {
                return b.text ? std::optional<std::string>(b.text) : std::nullopt;
            }
            for (const auto& [key, text] : texts) {
                if (key == name) {
                    return std::optional<std::string>(text);
                }
            }
            return std::optional<std::string>();
        });
        ASSERT_FALSE(read);
        // The message must name the entry at fault, in Chinese quotation marks.
        EXPECT_NE(read.failure().message.find(std::string("“") + b.name + "”"), std::string::npos);
    }
}

}  // namespace
}  // namespace quobix
