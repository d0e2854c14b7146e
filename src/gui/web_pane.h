#pragma once
// The panes that show the maker's news and help pages. Without a maker web server in the
// settings, or when its page cannot be loaded, a pane shows a page of our own instead, never
// a browser error page. Without a server no browser is started at all: a plain text view
// shows the local page.

#include <QUrl>
#include <QWidget>
#include <functional>

namespace quobix {

class Hosts;

enum class MakerPage { News, Help };

// Why a pane shows the local page.
enum class LocalPageReason { NoServer, LoadFailed };

// The page's address on the maker's web server; empty when no server is set.
QUrl makerPageUrl(const Hosts& hosts, MakerPage page);

// The page of our own that stands in for a maker page.
QString localPageHtml(MakerPage page, LocalPageReason reason);

// Makes the pane for one page. The program passes createWebEnginePane; tests that need no
// browser engine pass createPlainPane.
using WebPaneFactory = std::function<QWidget*(MakerPage page, const QUrl& url, QWidget* parent)>;

// A browser pane for `url`; a plain text view when `url` is empty.
QWidget* createWebEnginePane(MakerPage page, const QUrl& url, QWidget* parent);

// A text view with the local page; it never touches the network.
QWidget* createPlainPane(MakerPage page, const QUrl& url, QWidget* parent);

}  // namespace quobix
