#include "collect/address_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quobix {
namespace {

TEST(AddressEntry, StartsInSingleItemModeWithTheStartPrompt) {
    AddressEntry entry;
    EXPECT_EQ(entry.mode(), CollectionMode::Single);
    EXPECT_EQ(entry.boxText(), "请粘贴宝贝地址，双击可粘贴多个宝贝地址！");
}

TEST(AddressEntry, ModeSwitchWritesTheBoxOnlyWhenTheModeChanges) {
    AddressEntry entry;
    entry.setBoxText("http://typed/1");
    CollectionModeView view = entry.switchMode(CollectionMode::Single);
    EXPECT_EQ(view.caption, "宝贝地址：");
    EXPECT_EQ(view.bannerText,
              "【单个模式】 就是指定采集一个点宝贝 输入该宝贝地址即可进行采集 可以添加多个");
    EXPECT_EQ(entry.boxText(), "http://typed/1");  // same mode: the box keeps its text

    view = entry.switchMode(CollectionMode::Listing);
    EXPECT_EQ(view.caption, "列表地址：");
    EXPECT_EQ(view.bannerText,
              "【列表模式】 就是仅仅采集某个店铺的一个分类 输入分类的网页地址即可进行采集");
    EXPECT_EQ(entry.boxText(), "请输入列表地址");

    view = entry.switchMode(CollectionMode::Shop);
    EXPECT_EQ(view.caption, "店铺地址：");
    EXPECT_EQ(view.bannerText,
              "【店铺模式】 就是采集整个店铺的所有宝贝 只需输入店铺的首页地址即可进行采集");
    EXPECT_EQ(entry.boxText(), "请输入店铺地址");

    // Back to single items: the start prompt while the buffer is empty, the marker once not.
    entry.switchMode(CollectionMode::Single);
    EXPECT_EQ(entry.boxText(), "请粘贴宝贝地址，双击可粘贴多个宝贝地址！");
    entry.saveMultiLine("http://a/1\r\nhttp://a/2");
    entry.switchMode(CollectionMode::Shop);
    entry.switchMode(CollectionMode::Single);
    EXPECT_EQ(entry.boxText(), "已粘贴多行地址");
}

TEST(AddressEntry, PromptsOnClickAndFocusLoss) {
    AddressEntry entry;
    // Clicking the start prompt or the marker only selects it.
    EXPECT_FALSE(entry.pressed());
    EXPECT_EQ(entry.boxText(), "请粘贴宝贝地址，双击可粘贴多个宝贝地址！");
    entry.saveMultiLine("http://a/1");
    EXPECT_FALSE(entry.pressed());
    EXPECT_EQ(entry.boxText(), "已粘贴多行地址");

    struct Case {
        CollectionMode mode;
        std::string prompt;
    };
    for (const Case& c : {Case{CollectionMode::Single, "请输入宝贝地址"},
                          Case{CollectionMode::Listing, "请输入列表地址"},
                          Case{CollectionMode::Shop, "请输入店铺地址"}}) {
        SCOPED_TRACE(c.prompt);
        entry.switchMode(c.mode);
        entry.setBoxText("");
        EXPECT_TRUE(entry.focusLost());
        EXPECT_EQ(entry.boxText(), c.prompt);
        EXPECT_TRUE(entry.pressed());  // every mode's prompt empties on a click
        EXPECT_EQ(entry.boxText(), "");
        entry.setBoxText("http://typed/");
        EXPECT_FALSE(entry.focusLost());  // a box with text keeps it
        EXPECT_FALSE(entry.pressed());
        EXPECT_EQ(entry.boxText(), "http://typed/");
    }
}

TEST(AddressEntry, MultiLineWindowCountsLinesAndCleansBlankOnes) {
    EXPECT_EQ(multiLineStatusText(""), "当前共：[1]行");
    EXPECT_EQ(multiLineStatusText("a\r\nb\r\n"), "当前共：[3]行");

    struct Case {
        std::string edit;
        std::string buffer;
    };
    const std::vector<Case> cases{
        // Two addresses with an empty line and a line of spaces between, a final break.
        {"http://a/1\r\n\r\n   \r\nhttp://a/2\r\n", "http://a/1\r\nhttp://a/2"},
        // Bare LF as the desktop's edit box gives it; a line holding a tab is blank too.
        {"\nhttp://a/1\n\t\nhttp://a/2\n", "http://a/1\r\nhttp://a/2"},
        {"  　http://a/1  ", "http://a/1"},  // spaces and a full-width space trimmed
        {"  \r\n", ""},
        {"http://a/1\r\nhttp://a/1", "http://a/1\r\nhttp://a/1"},  // duplicates stay
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        EXPECT_EQ(cleanMultiLineText(c.edit), c.buffer);
    }

    AddressEntry entry;
    entry.saveMultiLine(" \r\n");
    EXPECT_EQ(entry.buffer(), "");
    EXPECT_EQ(entry.boxText(), "请粘贴宝贝地址，双击可粘贴多个宝贝地址！");  // nothing saved
    entry.saveMultiLine("http://a/1\r\n\r\nhttp://a/2\r\n");
    EXPECT_EQ(entry.boxText(), "已粘贴多行地址");
    EXPECT_EQ(addressLines(entry.buffer()), (std::vector<std::string>{"http://a/1", "http://a/2"}));
}

TEST(AddressEntry, MultiLineWindowTakesTenThousandLines) {
    std::string edit;
    for (int i = 0; i < 10'000; ++i) {
        edit += "http://a/" + std::to_string(i) + (i % 2 == 0 ? "\r\n \r\n" : "\r\n");
    }
    EXPECT_EQ(multiLineStatusText(edit), "当前共：[15001]行");
    EXPECT_EQ(addressLines(cleanMultiLineText(edit)).size(), 10'000u);
}

TEST(AddressEntry, AddCommandHandsOnTheBufferOrTheTypedAddress) {
    AddressEntry entry;
    entry.setBoxText("   ");
    EXPECT_FALSE(entry.addCommand());  // a blank box does nothing

    entry.saveMultiLine("http://a/1\r\nhttp://a/2");
    auto request = entry.addCommand();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->mode, CollectionMode::Single);
    EXPECT_EQ(request->addresses, "http://a/1\r\nhttp://a/2");
    // The buffer stays: pressing again lists the same addresses again.
    EXPECT_EQ(entry.addCommand()->addresses, "http://a/1\r\nhttp://a/2");

    // A typed address replaces the buffer, so the window then shows only it.
    entry.setBoxText(" http://typed/9 ");
    EXPECT_EQ(entry.addCommand()->addresses, " http://typed/9 ");
    EXPECT_EQ(entry.multiLineText(), "http://typed/9");

    // Listing and shop mode take the box as typed and leave the buffer alone.
    entry.switchMode(CollectionMode::Shop);
    entry.setBoxText("http://shop.example/ ");
    request = entry.addCommand();
    EXPECT_EQ(request->mode, CollectionMode::Shop);
    EXPECT_EQ(request->addresses, "http://shop.example/ ");
    EXPECT_EQ(entry.buffer(), " http://typed/9 ");

    entry.clearBuffer();  // the end of a Harvest run
    EXPECT_EQ(entry.buffer(), "");
}

}  // namespace
}  // namespace quobix
