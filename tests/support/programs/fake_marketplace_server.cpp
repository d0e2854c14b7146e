// fake_marketplace_server SETUP_DIR: the test marketplace as a program of its own, so that
// two builds of quobix-cli (on Linux and under Wine) can harvest the very same answers. It
// serves the detail-page fixtures as offers, with the pictures and descriptions they name,
// and the Taobao category services for one of them, on 127.0.0.1. Before it serves it writes
// into SETUP_DIR what a harvest of every offer needs: options/options.ini (every host is this
// server), options/categories.txt and list.txt (the offers, GBK, as the program writes it).
// Its first line of output is its origin, "http://127.0.0.1:PORT"; it serves until its
// standard input ends.

#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>

#include "support/fake_marketplace.h"
#include "support/offer_pages.h"
#include "support/taobao_services.h"
#include "text/strings.h"

namespace quobix::test {
namespace {

namespace fs = std::filesystem;

struct ServedOffer {
    const char* id;
    const char* fixture;  // under fixtures/detail
};

// Both page layouts, with and without variants, price ranges and pictures.
constexpr ServedOffer kOffers[] = {
    {"810001", "taobao.html"},
    {"810002", "taobao_sku.html"},
    {"810003", "alibaba_sku.html"},
    {"810004", "alibaba_price_range.html"},
    {"810005", "alibaba_single_price.html"},
    {"810006", "alibaba_data_range.html"},
    {"810007", "current_offer.html"},
    {"810008", "current_components.html"},
    {"810009", "marked_bare_keys.html"},
};

// alibaba_sku.html's category, mapped to a Taobao one whose property list is served.
constexpr const char* kShoeCategory = "1038378";
constexpr const char* kTaobaoShoeCategory = "50012042";

// The hosts the fixtures name for their pictures and descriptions, all of them this server.
constexpr const char* kFixtureHosts[] = {"http://market.test", "https://cbu01.alicdn.com"};

FakeResponse picture(const std::string& path) {
    FakeResponse answer;
    answer.contentType = "image/jpeg";
    answer.body = fakeJpeg(path, 3000);
    return answer;
}

// Every picture on this server that `text` names is served.
void servePicturesNamedIn(FakeMarketplace& market, const std::string& text) {
    static const std::regex address(R"(http://127\.0\.0\.1:\d+(/[A-Za-z0-9_./-]+\.jpg))");
    for (std::sregex_iterator at(text.begin(), text.end(), address), end; at != end; ++at) {
        market.serve((*at)[1].str(), picture((*at)[1].str()));
    }
}

void serveOffers(FakeMarketplace& market) {
    const std::string origin = market.origin();
    for (const ServedOffer& offer : kOffers) {
        std::string page = readFixture(std::string("detail/") + offer.fixture);
        for (const char* host : kFixtureHosts) {
            page = replaceAll(page, host, origin);
        }
        servePicturesNamedIn(market, page);
        FakeResponse answer;
        answer.body = page;
        market.serve("/offer/" + std::string(offer.id) + ".html", answer);
    }
    // The descriptions the current pages name: text, a link and pictures.
    for (const char* name : {"offer", "date"}) {
        const std::string folder = origin + "/d/" + name;
        const std::string html = "<p>" + std::string(name) +
                                 " 描述</p><a href=\"http://shop.test/more\">更多</a><img src=\"" +
                                 folder + "1.jpg\"><img src=\"" + folder + "2.jpg\">";
        servePicturesNamedIn(market, html);
        FakeResponse answer;
        answer.body = offerDetailsScript(html);
        market.serve("/desc/" + std::string(name) + ".js", answer);
    }
}

void serveShoeCategory(FakeMarketplace& market) {
    // The keyword the run asks for that offer: its title and its category's name.
    serveCategorySearch(market, {{"休闲帆布鞋帆布鞋", kTaobaoShoeCategory}});
    servePrimary(market, kTaobaoShoeCategory,
                 propertyListJson({
                     saleProperty("颜色", "1627207", {{"红色", "28326"}, {"蓝色", "28338"}}, true),
                     saleProperty("尺码", "20509", {{"XL", "28317"}}),
                     itemProperty("适用季节", "20603", {{"春季", "3232483"}}),
                 }));
}

void writeSetup(const fs::path& folder, const std::string& origin) {
    fs::create_directories(folder / "options");
    std::ofstream ini(folder / "options" / "options.ini", std::ios::binary);
    ini << "[hosts]\r\ndetail=" << origin << "\r\nsecurity=sec.1688.com\r\n";
    for (const char* key : {"category_search", "props", "archive", "secondary", "offer", "spu"}) {
        ini << key << "=" << origin << "\r\n";
    }
    std::ofstream(folder / "options" / "categories.txt", std::ios::binary)
        << toGbk(std::string(kShoeCategory) + ",帆布鞋\r\n");
    std::string list;
    for (const ServedOffer& offer : kOffers) {
        list += "宝贝" + std::string(offer.id) + "||" + offer.id +
                "||9.5||https://detail.1688.com/offer/" + offer.id + ".html\r\n";
    }
    std::ofstream(folder / "list.txt", std::ios::binary) << toGbk(list);
}

int serveUntilInputEnds(const fs::path& setup) {
    FakeMarketplace market;
    serveOffers(market);
    serveShoeCategory(market);
    writeSetup(setup, market.origin());
    std::cout << market.origin() << std::endl;
    for (std::string line; std::getline(std::cin, line);) {
    }
    return 0;
}

}  // namespace
}  // namespace quobix::test

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fake_marketplace_server SETUP_DIR\n";
        return 2;
    }
    return quobix::test::serveUntilInputEnds(argv[1]);
}
