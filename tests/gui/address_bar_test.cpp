// The address bar: mode buttons, the Address box's prompts, the Multi-line address window, the
// Page-range dialog, and collections that run while the window goes on answering.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "collect/item_list.h"
#include "collect/item_list_store.h"
#include "gui/address_bar.h"
#include "gui/collect_page.h"
#include "gui/main_window.h"
#include "gui/multi_line_address_window.h"
#include "gui/page_range_dialog.h"
#include "gui/run_log_view.h"
#include "gui_test_main.h"
#include "main_window_parts.h"
#include "modal_windows.h"
#include "scripted_dialogs.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "shell/wizard_options.h"
#include "support/listing_pages.h"
#include "support/waiting.h"
#include "typing.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;

// Qt Test calls init before and cleanup after each test function, and for each data row, so every
// run gets a new shop and a new window. m_dir, m_list and m_dialogs come from the base class and
// live as long as the test object, which is why init has to reset what an earlier test left in
// them.
class AddressBarTest : public QObject, protected test::MainWindowParts {
    Q_OBJECT

private:
    // Handed to the window's context. It is replaced in init, after cleanup has already destroyed
    // the previous window.
    std::unique_ptr<SettingsFile> m_settings;
    std::unique_ptr<test::FakeMarketplace> m_shop;
    std::unique_ptr<MainWindow> m_window;

    CollectPage& page() const { return *m_window->collectPage(); }
    QLineEdit* box() const { return page().addressBox(); }

    // Shop mode with the fake shop's address typed into the box.
    void typeShopAddress() {
        // The mode has to be chosen before the click: in the window's start mode a click only
        // selects the prompt, and the typed address would not begin with an empty box.
        m_window->toolbarAction(Glyph::Shop)->trigger();
        QTest::mouseClick(box(), Qt::LeftButton);  // empties the prompt
        test::typeText(box(), QString::fromStdString(m_shop->origin() + "/"));
    }

    // Serves a shop of two offers a page, with ids counted from 100 times the page number: page 3
    // has 300 and 301. heldPage counts from 1 and matters only with a gate; that page's answer
    // then waits until the gate opens.
    void serveShop(int pages, int heldPage, test::Gate* gate) {
        std::vector<std::vector<test::ListedOffer>> listing;
        for (int n = 1; n <= pages; ++n) {
            listing.push_back(test::listedOffers(100 * n, 2));
        }
        test::serveShopPages(*m_shop, listing);
        if (gate != nullptr) {
            const std::string target = "/page/offerlist.htm?&pageNum=" + std::to_string(heldPage);
            test::FakeResponse held;
            // Built from the same offers and totals as the other pages, so that the held page
            // differs from them in its timing alone.
            held.body = test::listingPage(listing[static_cast<std::size_t>(heldPage - 1)], pages,
                                          pages * 2);
            // The handler runs long after this function has returned, so it takes its own copy of
            // the response. The gate remains the caller's and is reached by pointer.
            m_shop->serve(target, [gate, held](const test::RecordedRequest&) {
                gate->wait();
                return held;
            });
        }
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        m_settings = std::make_unique<SettingsFile>(
            std::filesystem::path(m_dir.path().toStdString()) / "options.ini");
        // Drops handlers that an earlier test left in the queue and sets the count of dialogs run
        // back to zero.
        m_dialogs = ScriptedDialogs();
        m_list.clear();
        // The options folder serves every test: the list an earlier test kept there must not
        // come back at this window's start.
        std::filesystem::remove(keptItemListPath(m_dir.path().toStdString()));
        m_shop = std::make_unique<test::FakeMarketplace>();
        MainWindowContext context = windowContext(*m_settings);
        context.webPanes = createPlainPane;
        m_window = std::make_unique<MainWindow>(context);
        m_window->show();
        // The tests click and type into the window, so it has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup() {
        // The window goes before the shop, because a collection it started sends its requests
        // there.
        m_window.reset();
        m_shop.reset();
    }

    void modeButtonsAndPrompts() {
        QCOMPARE(box()->text(), QStringLiteral("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"));
        QVERIFY(page().addButton()->isEnabled());
        QTest::mouseClick(box(), Qt::LeftButton);  // the start prompt is only selected
        QCOMPARE(box()->text(), QStringLiteral("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"));

        m_window->toolbarAction(Glyph::Listing)->trigger();
        QCOMPARE(page().addressCaption()->text(), QStringLiteral("列表地址："));
        QCOMPARE(box()->text(), QStringLiteral("请输入列表地址"));
        QTest::mouseClick(box(), Qt::LeftButton);
        QCOMPARE(box()->text(), QString());
        m_window->tabs()->setFocus();  // focus lost with the box empty
        // Compared with a wait, since the prompt need not be back the moment setFocus returns.
        QTRY_COMPARE(box()->text(), QStringLiteral("请输入列表地址"));

        m_window->toolbarAction(Glyph::Single)->trigger();
        QCOMPARE(page().addressCaption()->text(), QStringLiteral("宝贝地址："));
        QCOMPARE(box()->text(), QStringLiteral("请粘贴宝贝地址，双击可粘贴多个宝贝地址！"));
    }

    void multiLineWindowStoresTheCleanedAddresses() {
        // The handler has to be queued before the double click that opens the dialog. A failing
        // check in here leaves just this lambda, not the test function.
        m_dialogs.dialogHandlers.enqueue([](QDialog& dialog) {
            auto& window = dynamic_cast<MultiLineAddressWindow&>(dialog);
            QCOMPARE(window.windowTitle(), QStringLiteral("请按照提示输入"));
            QCOMPARE(window.statusLabel()->text(), QStringLiteral("当前共：[1]行"));
            // The status counts every line of the editor, blank ones and the one after the final
            // break included, which makes five. Saving drops the three blank lines and joins the
            // other two with \r\n.
            window.editBox()->setPlainText(QStringLiteral("http://a/1\n\n   \nhttp://a/2\n"));
            QCOMPARE(window.statusLabel()->text(), QStringLiteral("当前共：[5]行"));
            window.saveButton()->click();
        });
        QTest::mouseDClick(box(), Qt::LeftButton);
        QTRY_COMPARE(m_dialogs.dialogsRun, 1);
        QCOMPARE(box()->text(), QStringLiteral("已粘贴多行地址"));
        QCOMPARE(m_window->addressBar().entry().buffer(), std::string("http://a/1\r\nhttp://a/2"));

        // Opened again it shows the buffer; "取消退出" changes nothing.
        m_dialogs.dialogHandlers.enqueue([](QDialog& dialog) {
            auto& window = dynamic_cast<MultiLineAddressWindow&>(dialog);
            // The editor shows plain \n between the lines although the buffer keeps \r\n.
            QCOMPARE(window.editBox()->toPlainText(), QStringLiteral("http://a/1\nhttp://a/2"));
            window.editBox()->setPlainText(QStringLiteral("http://other/"));
            window.cancelButton()->click();
        });
        QTest::mouseDClick(box(), Qt::LeftButton);
        QTRY_COMPARE(m_dialogs.dialogsRun, 2);
        QCOMPARE(m_window->addressBar().entry().buffer(), std::string("http://a/1\r\nhttp://a/2"));
    }

    void crawlRunsWhileTheWindowAnswers() {
        test::Gate gate;
        // Holding page 2 of 3 stops the crawl at a known point, so the checks in between do not
        // depend on timing.
        serveShop(3, 2, &gate);
        typeShopAddress();
        page().addButton()->click();

        // Page 1's rows are there while page 2 is held; the window takes input meanwhile.
        QTRY_COMPARE(m_list.rowCount(), std::size_t(2));
        QVERIFY(m_window->addressBar().collecting());
        QVERIFY(!page().addButton()->isEnabled());
        QVERIFY(!page().startButton()->isEnabled());
        QVERIFY(page().progressBar()->isVisible());
        QTest::mouseClick(box(), Qt::LeftButton);
        // The box can be changed during a crawl without touching it: the run still ends with all
        // six rows of the shop typed in at the start.
        box()->clear();
        test::typeText(box(), QStringLiteral("typed"));
        QCOMPARE(box()->text(), QStringLiteral("typed"));
        m_window->toolbarAction(Glyph::Options)->trigger();
        QCOMPARE(m_window->tabs()->currentIndex(), 2);
        page().addButton()->click();  // disabled: nothing happens
        QCOMPARE(m_list.rowCount(), std::size_t(2));

        gate.open();
        // The longer limit is a guard against a run that never ends, not a time the crawl is
        // expected to take.
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->addressBar().collecting(), test::kHangGuardMs);
        QCOMPARE(m_list.rowCount(), std::size_t(6));
        // Three pages of two offers make six rows; the last, at index 5, is the second offer of
        // page 3, hence 301. Pages are thus appended in order, the held one too.
        QCOMPARE(QString::fromStdString(m_list.cell(5, ItemColumn::Id)), QStringLiteral("301"));
        QVERIFY(page().addButton()->isEnabled());
        QVERIFY(page().startButton()->isEnabled());
        QVERIFY(!page().progressBar()->isVisible());
        // The Run log shows its lines in batches: the last one within a batch's interval.
        QTRY_VERIFY(page().runLog()->toPlainText().contains(
            QStringLiteral("  宝贝下载完成 【共提取了：  6  个宝贝】")));
    }

    void pageRangeDialogHoldsUntilAValidRange() {
        // 36 pages are enough to bring up the dialog, whereas the crawl of three pages runs
        // without one.
        serveShop(36, 0, nullptr);
        m_dialogs.dialogHandlers.enqueue([](QDialog& dialog) {
            auto& range = dynamic_cast<PageRangeDialog&>(dialog);
            QCOMPARE(range.windowTitle(), QStringLiteral("待列出宝贝数量太多！"));
            QVERIFY(range.firstBox()->text().isEmpty());
            QVERIFY(range.messageLabel()->isHidden());
            QCOMPARE(test::buttonTexts(&range).size(), 2);
            QTRY_VERIFY(test::textsFit(&range));

            struct Entry {
                QString first;
                QString last;
                QString message;
            };
            // Three refusals, each of which leaves the dialog open: empty boxes, a last page of 37
            // where the shop has 36, and a first page after the last. The first two share a
            // message.
            for (const Entry& entry :
                 {Entry{{}, {}, QStringLiteral("起始页或结束页输入有误！请修改！")},
                  Entry{QStringLiteral("1"), QStringLiteral("37"),
                        QStringLiteral("起始页或结束页输入有误！请修改！")},
                  Entry{QStringLiteral("9"), QStringLiteral("3"),
                        QStringLiteral("超始页大于结束页或间隔大于35页！请修改！")}}) {
                range.firstBox()->setText(entry.first);
                range.lastBox()->setText(entry.last);
                range.confirmButton()->click();
                QVERIFY(range.isVisible());
                QVERIFY(!range.messageLabel()->isHidden());
                QCOMPARE(range.messageLabel()->text(), entry.message);
                // The red message takes room of its own: the prompt keeps all its lines.
                QTRY_VERIFY(test::textsFit(&range));
            }
            // A valid range after the refusals hides the message again and closes the dialog.
            // Pages 35 and 36 bring two offers each, so the list ends with four rows, starting at
            // id 3500.
            range.firstBox()->setText(QStringLiteral("35"));
            range.lastBox()->setText(QStringLiteral("36"));
            range.confirmButton()->click();
            QVERIFY(range.messageLabel()->isHidden());
            QCOMPARE(range.result(), int(QDialog::Accepted));
        });
        typeShopAddress();
        page().addButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->addressBar().collecting(), test::kHangGuardMs);
        QCOMPARE(m_dialogs.dialogsRun, 1);
        QCOMPARE(m_list.rowCount(), std::size_t(4));
        QCOMPARE(QString::fromStdString(m_list.cell(0, ItemColumn::Id)), QStringLiteral("3500"));
    }

    void pageRangeDialogCancelLeavesTheList_data() {
        QTest::addColumn<QString>("way");
        // The value picks the branch in the test below. The third row's "close" matches neither
        // comparison there and reaches the last branch.
        QTest::newRow("取消") << QStringLiteral("取消");
        QTest::newRow("Esc") << QStringLiteral("Esc");
        QTest::newRow("close box") << QStringLiteral("close");
    }

    void pageRangeDialogCancelLeavesTheList() {
        QFETCH(QString, way);
        serveShop(36, 0, nullptr);
        // A row already in the list, so that a cancel which emptied or extended the list would
        // show in the count.
        m_list.append(ItemRow{"宝贝", "", "http://a.example/1", "1"});
        m_dialogs.dialogHandlers.enqueue([way](QDialog& dialog) {
            auto& range = dynamic_cast<PageRangeDialog&>(dialog);
            QCOMPARE(range.cancelButton()->text(), QStringLiteral("取消"));
            if (way == QStringLiteral("取消")) {
                range.cancelButton()->click();
            } else if (way == QStringLiteral("Esc")) {
                QTest::keyClick(&range, Qt::Key_Escape);
            } else {
                QVERIFY(range.close());
            }
            // All three ways out have to end in the same result.
            QCOMPARE(range.result(), int(QDialog::Rejected));
        });
        typeShopAddress();
        page().addButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->addressBar().collecting(), test::kHangGuardMs);
        QCOMPARE(m_dialogs.dialogsRun, 1);
        QCOMPARE(m_list.rowCount(), std::size_t(1));
        // The Run log shows its lines in batches.
        QTRY_VERIFY(page().runLog()->toPlainText().contains(
            QStringLiteral("  没有选定页码范围，不列出宝贝，宝贝列表没有改变。")));
        // Checked after the wait for the closing line: the log is filled in batches, and an
        // earlier look could miss a reading line still to come.
        QVERIFY(!page().runLog()->toPlainText().contains(QStringLiteral("正在读取宝贝列表")));
        QVERIFY(page().addButton()->isEnabled());
    }

    // Enter in the box is "添加到列表"; like the button it does nothing while disabled.
    void enterInTheBoxAdds() {
        serveShop(2, 0, nullptr);
        typeShopAddress();
        QTest::keyClick(box(), Qt::Key_Return);
        // Checked without a wait: the collection has to be under way as soon as the key press has
        // been handled.
        QVERIFY(m_window->addressBar().collecting());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->addressBar().collecting(), test::kHangGuardMs);
        QCOMPARE(m_list.rowCount(), std::size_t(4));

        // Disabled by hand with no collection running, so the button's state alone must hold the
        // key back. Key_Enter is the keypad's key, where Key_Return above is the main one.
        page().addButton()->setEnabled(false);
        QTest::keyClick(box(), Qt::Key_Enter);
        QVERIFY(!m_window->addressBar().collecting());
        QCOMPARE(m_list.rowCount(), std::size_t(4));
    }
};

// A class with Q_OBJECT that is defined in a .cpp file needs the .moc file named after that source
// included below it; otherwise its meta-object code is not built in and the test does not link.
QUOBIX_GUI_TEST_MAIN(AddressBarTest)
#include "address_bar_test.moc"
