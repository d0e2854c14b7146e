// Links in descriptions at the end of a run, over the finished items' records (plain text,
// hidden links still as markers).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harvest/description/description.h"
#include "package/package_row.h"
#include "session/link_handling.h"
#include "text/pattern.h"
#include "text/strings.h"

namespace quobix {
namespace {

const std::string kOffer = "https://detail.1688.com/offer/9.html";

ItemRecord itemWith(const std::string& description) {
    ItemRecord item;
    item.title = "t";
    item.description = description;
    return item;
}

std::string resolvedHiddenLink() {
    return R"(</p><a href=")" + kOffer + R"("><span style="color:#ffffff;">)" + kOffer +
           "</span></a>";
}

struct Outcome {
    std::vector<std::string> descriptions;
    std::vector<std::string> log;
};

Outcome handle(std::vector<ItemRecord> items, const LinkSettings& settings) {
    Outcome outcome;
    applyLinkHandling(items, settings,
                      [&outcome](std::string_view message) { outcome.log.emplace_back(message); });
    for (const ItemRecord& item : items) {
        outcome.descriptions.push_back(item.description);
    }
    return outcome;
}

const std::vector<std::string> kBothLines{std::string(kLinkHandlingStartMessage),
                                          std::string(kLinkHandlingDoneMessage)};

const std::string kLinkedDescription =
    R"(<p><a href="http://shop/x" target="_blank">buy</a> <A HREF="http://y">more</A> )"
    R"(<a>plain</a> <abbr title=x>w</abbr> <area shape="rect" href="http://z"> )"
    R"(<img src="http://p/1.jpg"></p>)";

TEST(LinkHandling, EveryModeWithTheHiddenLinkOnAndOff) {
    struct Case {
        std::string name;
        LinkSettings settings;
        std::string description;  // expected, without the hidden link
        std::vector<std::string> log;
    };
    const std::vector<Case> cases{
        {"keep", {HyperlinkMode::Keep, "", false}, kLinkedDescription, {}},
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
            const Outcome outcome =
                handle({itemWith(kLinkedDescription + hiddenSourceLink(kOffer))}, settings);
            const std::string link =
                hidden ? resolvedHiddenLink()
                       : hiddenSourceLink(kOffer);  // markers stay when the option is off
            EXPECT_EQ(outcome.descriptions, std::vector<std::string>{c.description + link})
                << c.name << (hidden ? ", hidden link on" : ", hidden link off");
            EXPECT_EQ(outcome.log, c.log) << c.name;
        }
    }
}

TEST(LinkHandling, ItemsWithoutHrefOnlyResolveTheHiddenLinks) {
    const std::string description = "<p><a name=x>anchor</a> HREF</p>";
    for (const HyperlinkMode mode : {HyperlinkMode::Remove, HyperlinkMode::Replace}) {
        const Outcome outcome =
            handle({itemWith(description + hiddenSourceLink(kOffer)), itemWith(description)},
                   {mode, "http://mine", true});
        EXPECT_EQ(outcome.descriptions,
                  (std::vector<std::string>{description + resolvedHiddenLink(), description}));
        EXPECT_TRUE(outcome.log.empty());
    }
}

// One "href" anywhere starts the work for every item, logged once; a tag one description
// leaves open takes nothing of the items after it.
TEST(LinkHandling, TheWorkIsOneForAllTheItemsAndStaysInsideEachField) {
    const std::vector<ItemRecord> items{itemWith("<abc"), itemWith(R"(x><a href="u">z</a>)"),
                                        itemWith(R"(<abbr>w href="open)"), itemWith(R"(b")")};
    const Outcome removed = handle(items, {HyperlinkMode::Remove, "", false});
    EXPECT_EQ(removed.descriptions,
              (std::vector<std::string>{"<abc", "x>z", R"(w href="open)", R"(b")"}));
    EXPECT_EQ(removed.log, kBothLines);
    const Outcome replaced = handle(items, {HyperlinkMode::Replace, "R", false});
    EXPECT_EQ(replaced.descriptions, (std::vector<std::string>{"<abc", R"(x><a href="R">z</a>)",
                                                               R"(<abbr>w href="open)", R"(b")"}));
}

// The replacement goes into the description as text: the writer doubles a quote in it like
// any other, so a link with a quote cannot end its field early.
TEST(LinkHandling, AReplacementLinkWithAQuoteStaysInsideItsField) {
    std::vector<ItemRecord> items{itemWith(R"(<a href="u">z</a>)")};
    applyLinkHandling(items, {HyperlinkMode::Replace, R"(http://x/"y)", false}, {});
    EXPECT_EQ(items[0].description, R"(<a href="http://x/"y">z</a>)");
    EXPECT_NE(
        packageRow(items[0], PackageKind::Taobao).find(R"(,"<a href=""http://x/""y"">z</a>",)"),
        std::string::npos);
}

// The link handling as it ran over the whole package body of stored rows, before their field
// quotes became quotes: what it made of the body is what the writer now makes of the items.
std::string handledAsOneBody(const std::vector<ItemRecord>& items, const LinkSettings& settings) {
    std::string body;
    for (const ItemRecord& item : items) {
        body += storedRow(item, PackageKind::Taobao);
    }
    if (settings.mode != HyperlinkMode::Keep && body.find("href") != std::string::npos) {
        if (settings.mode == HyperlinkMode::Remove) {
            body = perlReplace(body, R"re(<a(?:(?!\|\*\|)[^<>])+>|</a>)re", "");
        } else {
            body = perlReplace(body, R"re(href=""(?:(?!\|\*\|)[\s\S])*?"")re",
                               "href=\"\"" + settings.replacementLink + "\"\"",
                               PerlOptions{.literalReplacement = true});
        }
    }
    if (settings.hiddenSourceLink) {
        body = replaceAll(body, kHiddenLinkOpenMarker, "a href");
        body = replaceAll(body, kHiddenLinkCloseMarker, "</a>");
    }
    return replaceAll(body, kFieldQuote, "\"");
}

TEST(LinkHandling, TheItemsComeOutAsTheWholeBodyDidInEveryMode) {
    std::vector<ItemRecord> items{
        itemWith(kLinkedDescription + hiddenSourceLink(kOffer)),
        itemWith(R"(<p>"quoted" <a href="">empty</a> <a href="a"b">odd</a> href="x" "y"</p>)"),
        itemWith(R"(<div><a HREF="http://one">1</a><a	href="http://two"
>2</a></div>)" + hiddenSourceLink(kOffer)),
        itemWith(R"(<abc <a href="u">z</a> href="open)"),
        itemWith(""),
        itemWith("<p>no links, #1#1 #2 markers</p>"),
    };
    items[1].title = R"(纯棉"T恤")";
    items[2].wireless_desc = "<wapDesc><img>C:\\p\\a.jpg</img></wapDesc>";
    for (const HyperlinkMode mode :
         {HyperlinkMode::Keep, HyperlinkMode::Remove, HyperlinkMode::Replace}) {
        for (const bool hidden : {false, true}) {
            const LinkSettings settings{mode, "http://mine/$1?a=b", hidden};
            std::vector<ItemRecord> handled = items;
            applyLinkHandling(handled, settings, {});
            std::string rows;
            for (const ItemRecord& item : handled) {
                rows += packageRow(item, PackageKind::Taobao);
            }
            EXPECT_EQ(rows, handledAsOneBody(items, settings))
                << "mode " << static_cast<int>(mode) << (hidden ? ", hidden link on" : "");
        }
    }
}

}  // namespace
}  // namespace quobix
