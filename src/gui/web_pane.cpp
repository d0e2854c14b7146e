/*
 * Chooses the widget for a news or help pane and builds the HTML shown when the maker's page is
 * not used. The address from makerPageUrl() goes to createWebEnginePane(), which turns to a text
 * view if the address is empty or the browser module does not load. Otherwise the browser view
 * gets the address together with the local page for a failed load.
 */
#include "gui/web_pane.h"

#include <QTextBrowser>

#include "gui/browser_engine.h"
#include "gui/browser_loader.h"
#include "shell/hosts.h"
#include "shell/maker_endpoints.h"

namespace quobix {
namespace {

const char* kPageStart = R"(<html><body style="font-family:sans-serif;margin:12px">)";
const char* kPageEnd = "</body></html>";

const char* kNewsNoServerHtml = R"(<h3>Quobix V2.20</h3>
<p>暂无在线消息。</p>
<p style="color:#666">在线消息的地址没有设置。</p>)";

const char* kNewsLoadFailedHtml = R"(<h3>Quobix V2.20</h3>
<p>在线消息页面无法打开。</p>
<p style="color:#666">请检查网络连接，稍后再打开这一页。</p>)";

const char* kHelpLoadFailedHtml =
    R"(<p style="color:#666">在线帮助页面无法打开，下面是本地帮助。</p>)";

const char* kHelpHtml = R"(<h3>Quobix 使用帮助</h3>
<ol>
<li>选择采集方式：点上方的“单个采集”、“列表采集”或“店铺采集”。</li>
<li>在地址栏粘贴宝贝、分类或店铺的地址，点“添加到列表”。双击地址栏可以一次粘贴多个宝贝地址，每行一个。</li>
<li>在“配置”页设置描述图片、描述中超链接的处理、属性匹配和数据包类型，点“保存配置”保存。</li>
<li>点“生成数据包”。生成淘宝助理数据包前会打开“生成向导”，可以调整价格、去除标题中的品牌词等。</li>
<li>数据包默认保存在桌面的“Tavrel生成数据包”文件夹里，点“更改”可以另选位置。</li>
</ol>
<p>每次采集数量不超过1000个。宝贝列表可以用“导出列表”保存到文件，用“导入列表”取回。</p>
<p>运行过程记录在“采集”页的“操作记录”里。</p>)";

// Browser view and text view get the same name, so code that looks a pane up by name need not know
// which kind was built.
const char* paneName(MakerPage page) {
    return page == MakerPage::News ? "NewsView" : "HelpView";
}

QWidget* localPane(MakerPage page, LocalPageReason reason, QWidget* parent) {
    auto* view = new QTextBrowser(parent);
    view->setObjectName(paneName(page));
    // Otherwise a click on a link would make the view replace its page with the link's target.
    view->setOpenLinks(false);
    view->setHtml(localPageHtml(page, reason));
    return view;
}

}  // namespace

QUrl makerPageUrl(const Hosts& hosts, MakerPage page) {
    const std::string address = makerEndpointAddress(
        hosts, page == MakerPage::News ? MakerEndpoint::NewsPage : MakerEndpoint::HelpPage);
    // An empty address stays an empty QUrl, the case createWebEnginePane() tests before it asks
    // for a browser.
    return address.empty() ? QUrl() : QUrl(QString::fromStdString(address));
}

QString localPageHtml(MakerPage page, LocalPageReason reason) {
    const bool failed = reason == LocalPageReason::LoadFailed;
    QString body;
    if (page == MakerPage::News) {
        body = QString::fromUtf8(failed ? kNewsLoadFailedHtml : kNewsNoServerHtml);
    } else {
        // The help text is shown for either reason; a failed load only puts one line above it. The
        // news page has a separate text for each reason.
        body = QString::fromUtf8(failed ? kHelpLoadFailedHtml : "") + QString::fromUtf8(kHelpHtml);
    }
    return QString::fromUtf8(kPageStart) + body + QString::fromUtf8(kPageEnd);
}

QWidget* createWebEnginePane(MakerPage page, const QUrl& url, QWidget* parent) {
    // The browser engine costs its helper processes and a good hundred megabytes: without a
    // page to load it is not worth starting.
    if (url.isEmpty()) {
        return createPlainPane(page, url, parent);
    }
    BrowserEngine* browser = browserEngine();
    if (browser == nullptr) {
        qWarning("The browser module could not be loaded: %s", qPrintable(browserLoadError()));
        // An address is set at this point, so the page must speak of a failed load and not of a
        // missing address.
        return localPane(page, LocalPageReason::LoadFailed, parent);
    }
    QWidget* view =
        browser->createPageView(url, localPageHtml(page, LocalPageReason::LoadFailed), parent);
    view->setObjectName(paneName(page));
    return view;
}

// The address is ignored: even with one set, the pane shows the page for a missing server.
QWidget* createPlainPane(MakerPage page, const QUrl&, QWidget* parent) {
    return localPane(page, LocalPageReason::NoServer, parent);
}

}  // namespace quobix
