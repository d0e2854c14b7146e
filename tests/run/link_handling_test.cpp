// Links in descriptions at the end of a run, over package bodies as the row writer writes
// them (fields in "|*|", quotes inside fields doubled, hidden links still as markers).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/description/description.h"
#include "package/package_row.h"
#include "session/link_handling.h"

namespace quobix {
namespace {

const std::string kOffer = "https://detail.1688.com/offer/9.html";

// The row of an item with this description.
std::string rowWith(const std::string& description) {
    ItemRecord item;
    item.title = "t";
    item.description = description;
    return buildRow(item, PackageKind::Taobao);
}

// The row of an item whose description ends with the hidden link, as the description stages
// leave it.
std::string rowWithHiddenLink(const std::string& description) {
    return rowWith(description + hiddenSourceLink(kOffer));
}

std::string resolvedHiddenLink() {
    return R"(</p><a href=")" + kOffer + R"("><span style="color:#ffffff;">)" + kOffer +
           "</span></a>";
}

struct Outcome {
    std::string body;
    std::vector<std::string> log;
};

Outcome handle(const std::string& body, LinkSettings settings) {
    Outcome outcome;
    outcome.body = applyLinkHandling(body, settings, [&outcome](std::string_view message) {
        outcome.log.emplace_back(message);
    });
    return outcome;
}

const std::vector<std::string> kBothLines{std::string(kLinkHandlingStartMessage),
                                          std::string(kLinkHandlingDoneMessage)};

TEST(LinkHandling, EveryModeWithTheHiddenLinkOnAndOff) {
    const std::string description =
        R"(<p><a href="http://shop/x" target="_blank">buy</a> <A HREF="http://y">more</A> )"
        R"(<a>plain</a> <abbr title=x>w</abbr> <area shape="rect" href="http://z"> )"
        R"(<img src="http://p/1.jpg"></p>)";
    struct Case {
        std::string name;
        LinkSettings settings;
        std::string description;  // expected, without the hidden link
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        {"keep", {HyperlinkMode::Keep, "", false}, description, {}},
        {"remove",
         {HyperlinkMode::Remove, "", false},
         R"(<p>buy more <a>plain w</abbr>  <img src="http://p/1.jpg"></p>)",
         kBothLines},
        {"replace, inserted as it stands",
         {HyperlinkMode::Replace, R"(http://mine/$1\0$&?a=1)", false},
         R"(<p><a href="http://mine/$1\0$&?a=1" target="_blank">buy</a> )"
         R"(<A href="http://mine/$1\0$&?a=1">more</A> <a>plain</a> <abbr title=x>w</abbr> )"
         R"(<area shape="rect" href="http://mine/$1\0$&?a=1"> )"
         R"(<img src="http://p/1.jpg"></p>)",
         kBothLines},
    };
    for (const Case& c : cases) {
        for (const bool hidden : {false, true}) {
            LinkSettings settings = c.settings;
            settings.hiddenSourceLink = hidden;
            const Outcome outcome = handle(rowWithHiddenLink(description), settings);
            const std::string link =
                hidden ? resolvedHiddenLink()
                       : hiddenSourceLink(kOffer);  // markers stay when the option is off
            EXPECT_EQ(outcome.body, rowWith(c.description + link))
                << c.name << (hidden ? ", hidden link on" : ", hidden link off");
            EXPECT_EQ(outcome.log, c.log) << c.name;
        }
    }
}

TEST(LinkHandling, ABodyWithoutHrefOnlyResolvesTheHiddenLinks) {
    const std::string body = rowWithHiddenLink("<p><a name=x>anchor</a> HREF</p>");
    for (const HyperlinkMode mode : {HyperlinkMode::Remove, HyperlinkMode::Replace}) {
        const Outcome outcome = handle(body, {mode, "http://mine", true});
        EXPECT_EQ(outcome.body, rowWith("<p><a name=x>anchor</a> HREF</p>" + resolvedHiddenLink()));
        EXPECT_TRUE(outcome.log.empty());
    }
}

// A tag that a description leaves open must not take the fields and rows after it along.
TEST(LinkHandling, NoMatchRunsOverAFieldBoundary) {
    const std::string body = R"(|*|<abc|*|,|*|x>y|*|,1,|*|<a href=""u"">z</a>|*|)"
                             "\r\n"
                             R"(|*|href=""open|*|,|*|b""|*|)"
                             "\r\n";
    EXPECT_EQ(handle(body, {HyperlinkMode::Remove, "", false}).body,
              R"(|*|<abc|*|,|*|x>y|*|,1,|*|z|*|)"
              "\r\n"
              R"(|*|href=""open|*|,|*|b""|*|)"
              "\r\n");
    EXPECT_EQ(handle(body, {HyperlinkMode::Replace, "R", false}).body,
              R"(|*|<abc|*|,|*|x>y|*|,1,|*|<a href=""R"">z</a>|*|)"
              "\r\n"
              R"(|*|href=""open|*|,|*|b""|*|)"
              "\r\n");
}

}  // namespace
}  // namespace quobix
