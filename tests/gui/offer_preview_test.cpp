// "预览" in the Item list's context menu: the row's offer through the whole pipeline against
// the fake marketplace, shown in the preview dialog, with nothing written anywhere.

#include <QAction>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTreeView>
#include <filesystem>
#include <memory>

#include "collect/item_list.h"
#include "gui/collect_page.h"
#include "gui/harvest_controller.h"
#include "gui/item_list_panel.h"
#include "gui/main_window.h"
#include "gui/preview_dialog.h"
#include "gui_test_main.h"
#include "main_window_parts.h"
#include "png_bytes.h"
#include "scripted_dialogs.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"
#include "support/fake_marketplace.h"
#include "support/waiting.h"
#include "text/strings.h"

using namespace quobix;
using quobix::test::FakeMarketplace;
using quobix::test::FakeResponse;
using quobix::test::Gate;
using quobix::test::kHangGuardMs;
using quobix::test::RecordedRequest;
using quobix::test::ScriptedDialogs;

namespace {

// The row's link in init() spells this id out as a literal, and the tests build the served page's
// path from it, so the two have to change together.
constexpr const char* kOfferId = "600002";

// Hidden entries count, so a dot file left behind makes the folder non-empty. A folder that does
// not exist lists nothing either and passes as empty.
bool isEmptyFolder(const QString& path) {
    return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
}

}  // namespace

// Each test runs against a new main window whose hosts point at a fake marketplace. init() builds
// the marketplace, the one-row list, the settings and the window in that order. The test triggers
// the preview through the real context menu, and cleanup() takes things down again. One object
// serves all test functions, so whatever a test changes in the members or the environment has to
// be reset between them.
class OfferPreviewGuiTest : public QObject, protected quobix::test::MainWindowParts {
    Q_OBJECT

private:
    // TMPDIR as it was before init() redirected it; cleanup() puts it back.
    QByteArray m_oldTemp;
    std::unique_ptr<FakeMarketplace> m_market;
    std::unique_ptr<SettingsFile> m_settings;
    // Set only by a test that holds back a response, otherwise null. It is shared because the
    // marketplace's handler keeps its own reference while it waits.
    std::shared_ptr<Gate> m_gate;
    std::unique_ptr<MainWindow> m_window;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    // The data-layout offer page with its pictures and description on the fake marketplace.
    std::string offerPage() const {
        return replaceAll(quobix::test::readFixture("detail/current_offer.html"),
                          "http://market.test", m_market->origin());
    }

    FakeResponse pageResponse() const {
        FakeResponse response;
        response.body = offerPage();
        return response;
    }

    // Each picture is one solid colour, so a test can tell which file ended up in which place from
    // a single pixel: main1 is red, main3 is blue.
    void servePictures() {
        const std::pair<const char*, Qt::GlobalColor> pictures[] = {
            {"/pic/main1.jpg", Qt::red},           {"/pic/main2.jpg", Qt::green},
            {"/pic/main3.jpg", Qt::blue},          {"/img/ibank/red.jpg", Qt::darkRed},
            {"/img/ibank/blue.jpg", Qt::darkCyan},
        };
        for (const auto& [target, colour] : pictures) {
            FakeResponse response;
            response.body = quobix::test::pngBytes(colour, 40);
            response.contentType = "image/png";
            m_market->serve(target, response);
        }
    }

    // "预览" from the context menu of the list's first row.
    PreviewDialog* previewFirstRow() {
        ItemListPanel* panel = m_window->collectPage()->itemList();
        QTreeView* view = panel->view();
        // Makes the row current and selects it across all columns, as a click would, so that the
        // menu action has a row to work on.
        view->selectionModel()->setCurrentIndex(
            view->model()->index(0, 0),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QAction* preview = nullptr;
        for (QAction* action : panel->contextMenu()->actions()) {
            if (action->text() == QStringLiteral("预览")) {
                preview = action;
            }
        }
        // A missing menu entry is reported as null, which the tests check before they use the
        // dialog.
        if (preview == nullptr) {
            return nullptr;
        }
        preview->trigger();
        // There is no waiting here: the dialog must already exist as a descendant of the window
        // when trigger() returns, though its result may come later.
        return m_window->findChild<PreviewDialog*>();
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // The preview's temporary picture folder goes where the test can look.
        QVERIFY(QDir().mkpath(path(QStringLiteral("tmp"))));
        // The old value has to be read before the next line overwrites it. The new one is in place
        // before the window exists, so all the window's work sees it.
        m_oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", path(QStringLiteral("tmp")).toUtf8());
        m_market = std::make_unique<FakeMarketplace>();
        Hosts hosts;
        // With these keys on the fake's origin, the row's detail.1688.com link is fetched as
        // /offer/600002.html from the fake.
        for (const HostKey key :
             {HostKey::Detail, HostKey::Login, HostKey::CategorySearch, HostKey::Props,
              HostKey::Archive, HostKey::Secondary, HostKey::Offer, HostKey::Spu}) {
            hosts.set(key, m_market->origin());
        }
        hosts.set(HostKey::Security, "sec.1688.com");
        m_list.clear();
        m_list.append({{"卫衣", "9.90", "https://detail.1688.com/offer/600002.html", kOfferId}});
        // The file lies in m_dir, which cleanup() empties, so no test finds options stored by an
        // earlier one.
        m_settings = std::make_unique<SettingsFile>(
            std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        m_dialogs = ScriptedDialogs();
        MainWindowContext context = windowContext(*m_settings, hosts);
        context.webPanes = createPlainPane;
        context.trayAvailable = [] { return true; };
        // The folder is only named, not created; a test can take its absence as proof that nothing
        // was written.
        context.desktop = path(QStringLiteral("desk")).toStdString();
        m_window = std::make_unique<MainWindow>(context);
        m_window->tabs()->setCurrentIndex(static_cast<int>(MainWindow::Tab::Collect));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        // A test that fails early returns before it opens its gate. Opening it here releases a
        // handler still blocked in wait() before the marketplace is destroyed.
        if (m_gate) {
            m_gate->open();
        }
        m_gate.reset();
        // The window goes before the marketplace, so nothing it still has running outlives the
        // server it talks to.
        m_window.reset();
        m_market.reset();
        qputenv("TMPDIR", m_oldTemp);
        // This deletes the folder itself as well, and m_dir is used again by the next test, so the
        // folder has to be made anew.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void showsTheFinalItemAndWritesNothing() {
        m_market->serve(std::string("/offer/") + kOfferId + ".html", pageResponse());
        servePictures();
        // The wizard's last choices apply: 5 yuan more, pictures 1 and 3 swapped.
        m_window->harvest().session().setWizardOptions(
            {.swapPictures1And3 = true,
             .priceAdjustment = true,
             .priceRule = PriceRule{.operation = PriceOperation::Add, .operand = 5}});
        const std::vector<ItemRow> rowsBefore = m_list.rows();

        PreviewDialog* dialog = previewFirstRow();
        QVERIFY(dialog != nullptr);
        QVERIFY(dialog->isVisible());
        // The offer is fetched while the event loop runs; the labels below are compared only once
        // the result is in.
        QTRY_VERIFY_WITH_TIMEOUT(dialog->hasResult(), kHangGuardMs);

        QCOMPARE(dialog->titleLabel()->text(), QStringLiteral("星河纯棉圆领卫衣"));
        QCOMPARE(dialog->priceLabel()->text(), QStringLiteral("16"));
        QVERIFY2(dialog->categoryLabel()->text().contains(QStringLiteral("1688类目 1031918")),
                 qPrintable(dialog->categoryLabel()->text()));
        QVERIFY(dialog->propertiesLabel()->text().contains(QStringLiteral("品牌：星河")));
        QTableWidget* variants = dialog->variantTable();
        // A wrong count ends the test here, before item() could return null for a missing row.
        QCOMPARE(variants->rowCount(), 2);
        QCOMPARE(variants->item(0, 0)->text(), QStringLiteral("红色 / M"));
        // Prices include the 5 yuan: 9.9 becomes 14.9 and 11 becomes 16. The price label above
        // shows the higher of the two.
        QCOMPARE(variants->item(0, 1)->text(), QStringLiteral("14.9"));
        QCOMPARE(variants->item(1, 1)->text(), QStringLiteral("16"));
        QCOMPARE(variants->item(1, 2)->text(), QStringLiteral("20"));

        // Three main pictures, the first and third swapped, then the two colour pictures.
        const QList<QLabel*> labels = dialog->pictureStrip()->findChildren<QLabel*>();
        QStringList captions;
        int pictures = 0;
        // Pictures and captions are both QLabels in the strip; only a picture has a pixmap, which
        // tells them apart.
        for (const QLabel* label : labels) {
            if (!label->pixmap().isNull()) {
                ++pictures;
            } else {
                captions << label->text();
            }
        }
        QCOMPARE(pictures, 5);
        // Captions name the position, not the file, so they stay in order 1, 2, 3 although the
        // pictures were swapped.
        QCOMPARE(captions, (QStringList{QStringLiteral("主图1"), QStringLiteral("主图2"),
                                        QStringLiteral("主图3"), QStringLiteral("红色"),
                                        QStringLiteral("天蓝")}));
        // The first label must be a picture. Blue is main3.jpg, so the swap took place; without it
        // the centre would be red.
        const QImage first = labels.at(0)->pixmap().toImage();
        QCOMPARE(first.pixelColor(first.width() / 2, first.height() / 2), QColor(Qt::blue));

        // No package, no list change, no picture left behind.
        QVERIFY(m_list.rows() == rowsBefore);
        QVERIFY(!QDir(path(QStringLiteral("desk"))).exists() ||
                isEmptyFolder(path(QStringLiteral("desk"))));
        // Checked while the dialog is still open: the temporary pictures must be gone once the
        // result is shown, not only after closing.
        QVERIFY(isEmptyFolder(path(QStringLiteral("tmp"))));
        dialog->close();
    }

    void closingAbandonsThePreviewAtOnce() {
        m_gate = std::make_shared<Gate>();
        // The handler captures copies of the gate and the finished response, so it touches no
        // member of the test while it waits.
        m_market->serve(std::string("/offer/") + kOfferId + ".html",
                        [gate = m_gate, response = pageResponse()](const RecordedRequest&) {
                            gate->wait();
                            return response;
                        });
        // QPointer turns null when the dialog is deleted, so the wait below proves deletion and
        // not just hiding.
        QPointer<PreviewDialog> dialog = previewFirstRow();
        QVERIFY(dialog != nullptr);
        const std::string pagePath = std::string("/offer/") + kOfferId + ".html";
        // Closing earlier could come before the fetch had started; the recorded request shows that
        // it is under way and held at the gate.
        QTRY_COMPARE_WITH_TIMEOUT(m_market->requestsTo(pagePath).size(), std::size_t{1},
                                  kHangGuardMs);

        // The page has not come; closing returns at once and the window goes on.
        dialog->close();
        // The gate is still shut at this point, so the dialog's deletion cannot have depended on
        // the page arriving.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), kHangGuardMs);
        QVERIFY(m_window->isVisible());
        m_gate->open();
        // The abandoned preview leaves nothing behind and asks for no picture.
        QTRY_VERIFY_WITH_TIMEOUT(isEmptyFolder(path(QStringLiteral("tmp"))), kHangGuardMs);
        // Looked at only after the gate has opened, since a preview that was still running would
        // go on from the page to its pictures.
        QVERIFY(m_market->requestsTo("/pic/main1.jpg").empty());
    }
};

QUOBIX_GUI_TEST_MAIN(OfferPreviewGuiTest)

#include "offer_preview_test.moc"
