#include "session/inspection.h"

#include "base/atomic_file.h"
#include "base/path_text.h"
#include "collect/listing_offers.h"
#include "harvest/page/detail_page.h"
#include "harvest/page/inspect_page.h"
#include "harvest/taobao/category_table.h"
#include "text/encoding.h"
#include "text/strings.h"

namespace quobix {
namespace {

Result<PageInspection> inspectionOf(const std::string& page, const Hosts& hosts,
                                    const std::filesystem::path& optionsDir) {
    if (isSecurityCheck(page, hosts)) {
        return Failure{FailureKind::Invalid,
                       "市场回答的是安全验证，不是宝贝页。请在桌面程序的登录窗口登录并完成验证，"
                       "然后再试。"};
    }
    const CategoryTable table = loadCategoryTable(optionsDir);
    PageInspection inspection = inspectPage(
        page, [&table](std::string_view sourceCatId) { return table.nameOf(sourceCatId); });
    if (!isOfferPage(inspection)) {
        return Failure{
            FailureKind::Invalid,
            "这不是宝贝页：程序从中读不到标题（宝贝可能已下架，或这是市场的其他页面）。"};
    }
    return inspection;
}

}  // namespace

Result<PageInspection> inspectOffer(const std::string& offerOrAddress, const Hosts& hosts,
                                    const std::filesystem::path& optionsDir) {
    const std::string offerId =
        isAsciiDigits(offerOrAddress) ? offerOrAddress : offerIdOfAddress(offerOrAddress, hosts);
    if (offerId.empty()) {
        return Failure{FailureKind::Invalid,
                       "“" + offerOrAddress + "”既不是宝贝 ID，也不是宝贝页的地址。"};
    }
    const web::FetchedPage fetched = requestDetailPage(offerId, hosts);
    if (fetched.failure || fetched.text.empty()) {
        return Failure{FailureKind::Network,
                       "宝贝 " + offerId + " 没有详情页（" +
                           (fetched.failure ? fetched.failure->message : "市场没有发来任何内容") +
                           "）。"};
    }
    return inspectionOf(fetched.text, hosts, optionsDir);
}

Result<PageInspection> inspectSavedPage(const std::filesystem::path& file, const Hosts& hosts,
                                        const std::filesystem::path& optionsDir) {
    const Result<std::string> bytes = readFileContents(file);
    if (!bytes) {
        return Failure{bytes.failure().kind,
                       "无法读取页面 " + utf8Of(file) + "：" + bytes.failure().message};
    }
    return inspectionOf(savedPageText(*bytes), hosts, optionsDir);
}

}  // namespace quobix
