// The Item list on the collection tab, driven through its buttons, its context menu and the
// dialog provider.

#include <QBrush>
#include <QCheckBox>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <thread>

#include "collect/item_list.h"
#include "gui/item_list_model.h"
#include "gui/item_list_panel.h"
#include "gui_test_main.h"
#include "modal_windows.h"
#include "scripted_dialogs.h"
#include "text/encoding.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;
using quobix::test::ShownMessage;

namespace {

// The argument order is name, id, price, address, while ItemRow is filled as name, price, address,
// id. row("T恤", "1002", "", url) thus leaves the price empty and puts "1002" in the last field.
ItemRow row(const char* name, const char* id, const char* price, const char* address) {
    return ItemRow{name, price, address, id};
}

// Returns the first entry whose text matches exactly. The tests use the result without a null
// check, so a renamed menu entry crashes the test instead of failing a comparison.
QAction* menuEntry(const ItemListPanel& panel, const QString& text) {
    for (QAction* action : panel.contextMenu()->actions()) {
        if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

}  // namespace

class ItemListPanelTest : public QObject {
    Q_OBJECT

private:
    // One directory serves every test and is not emptied between them, so each test that writes a
    // file uses a name of its own. It is also the path handed to the panel, which is where
    // temp.xlsx is expected.
    QTemporaryDir m_dir;
    ItemList m_list;
    ScriptedDialogs m_dialogs;
    // Built on m_list and m_dialogs and declared after them, so it is also destroyed before them.
    std::unique_ptr<ItemListPanel> m_panel;
    QList<QUrl> m_opened;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // The numbers are rows of the view, not of the list. They are the same while "只显示失败" is off;
    // with it on, a view row may stand for a later list row.
    void selectRows(const QList<int>& rows, int current) {
        // The view's own model: the list's model seen through the failed-rows filter.
        const QAbstractItemModel* shown = m_panel->view()->model();
        QItemSelectionModel* selection = m_panel->view()->selectionModel();
        // Drops the selection but not the current index, which is set explicitly further down.
        selection->clearSelection();
        for (const int r : rows) {
            // Select adds to what is already selected, so {1, 2} ends with both rows marked. Rows
            // extends the mark from column 0 over the whole row.
            selection->select(shown->index(r, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        // NoUpdate moves only the current index; the selection made in the loop stays as it is.
        selection->setCurrentIndex(shown->index(current, 0), QItemSelectionModel::NoUpdate);
    }

    // A key press in the list, as the seller makes it with the list focused.
    void pressKeys(QKeySequence::StandardKey key) {
        QTreeView* view = m_panel->view();
        m_panel->activateWindow();
        view->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(m_panel.get()));
        // Takes the platform's first binding for the standard key, and its first key combination,
        // so the tests need not spell out key codes.
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(view, combination.key(), combination.keyboardModifiers());
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // A test that fails stops at the failing check and may leave the list locked, so the lock
        // is taken off before the rows are cleared.
        m_list.setLocked(false);
        m_list.clear();
        // Drops the answers left in the queues as well as the recorded questions and messages.
        // Tests can then compare whole lists and counts from zero.
        m_dialogs = ScriptedDialogs();
        m_opened.clear();
        m_panel = std::make_unique<ItemListPanel>(
            m_list, m_dialogs, std::filesystem::path(m_dir.path().toStdString()));
        // Records the address instead of starting a program. Returning true reports a successful
        // opening; a later test installs an opener that returns false to see the other path.
        m_panel->setUrlOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
        // The column widths and the key presses are tested on a visible window, so the panel is
        // shown here for every test.
        m_panel->show();
    }

    void cleanup() { m_panel.reset(); }

    void listShowsColumnsAndCount() {
        QTreeView* view = m_panel->view();
        QCOMPARE(view->selectionMode(), QAbstractItemView::ExtendedSelection);
        // The order matters beyond this test: other tests read the address as column 2 and the id
        // as column 3 by number.
        const QStringList headers{"名称", "价格", "宝贝地址", "ID", "状态"};
        for (int c = 0; c < 5; ++c) {
            QCOMPARE(m_panel->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                     headers[c]);
        }
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("0"));
        m_list.append({row("连衣裙", "1001", "35.00", "http://detail.1688.com/offer/1001.html"),
                       row("T恤", "1002", "", "http://detail.1688.com/offer/1002.html")});
        // Compared at once, without waiting: rows appended on the GUI thread must reach the label
        // and the model before append() returns.
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(m_panel->model()->index(0, 2).data().toString(),
                 QStringLiteral("http://detail.1688.com/offer/1001.html"));
        QCOMPARE(m_panel->model()->index(1, 3).data().toString(), QStringLiteral("1002"));
    }

    // The name takes the spare width, the address shows whole when it fits in two fifths of
    // the list (else its middle is elided and the tool tip has it), price and id fit their
    // contents, and all follow the window's width.
    void columnsFollowTheWidthAndTheirContents() {
        QTreeView* view = m_panel->view();
        QHeaderView* header = view->header();
        const QString offer = QStringLiteral("https://detail.1688.com/offer/612345678901.html");
        const QString listing = QStringLiteral(
            "https://shop1234567890.1688.com/page/offerlist_98765432.htm?"
            "sortType=wangpu_score&showType=windows&pageNum=12&tradenumFilter=false");
        // The byte array behind constData() is a temporary that lives until the end of this
        // statement, long enough for row() and append() to use the pointer.
        m_list.append({row("连衣裙", "612345678901", "135.00", offer.toUtf8().constData())});

        // True when the five columns together are exactly as wide as the visible area, so there is
        // neither a gap at the right nor anything to scroll to sideways.
        const auto sectionsFillTheList = [&] {
            int total = 0;
            for (int c = 0; c < 5; ++c) {
                total += header->sectionSize(c);
            }
            return total == view->viewport()->width();
        };
        const int addressColumn = static_cast<int>(ItemColumn::Address);
        m_panel->resize(1000, 300);
        // The new size takes effect through events, so the check is repeated until the columns
        // have followed.
        QTRY_VERIFY(sectionsFillTheList());
        QVERIFY(header->sectionSize(addressColumn) >= view->fontMetrics().horizontalAdvance(offer));
        QVERIFY(header->sectionSize(0) > header->sectionSize(addressColumn));
        // Price and id are as wide as the view's own size hint. The cast is needed because
        // QTreeView makes sizeHintForColumn() protected while the base class has it public; the
        // call is virtual, so the tree's version still runs.
        for (const int c : {1, 3}) {
            QCOMPARE(header->sectionSize(c),
                     static_cast<QAbstractItemView*>(view)->sizeHintForColumn(c));
        }

        const int nameAt1000 = header->sectionSize(0);
        m_panel->resize(1400, 300);
        QTRY_VERIFY(sectionsFillTheList());
        // The contents have not changed since 1000 pixels, so the extra width has to show up in
        // the name column.
        QVERIFY(header->sectionSize(0) > nameAt1000);

        const int priceWidth = header->sectionSize(1);
        m_list.append({row("长地址", "2", "1234567.00", listing.toUtf8().constData())});
        // The long address is capped at two fifths of the visible width. The product is taken
        // first and then divided in whole numbers: a width of 1398 gives 2796 / 5 = 559.
        QTRY_COMPARE(header->sectionSize(addressColumn), view->viewport()->width() * 2 / 5);
        QVERIFY(sectionsFillTheList());
        // "1234567.00" is longer than "135.00", so a row added later must widen the price column
        // too, not just the first one.
        QVERIFY(header->sectionSize(1) > priceWidth);
        QCOMPARE(header->sectionSize(1),
                 static_cast<QAbstractItemView*>(view)->sizeHintForColumn(1));
        QCOMPARE(m_panel->model()->index(1, addressColumn).data(Qt::ToolTipRole).toString(),
                 listing);
    }

    // A long state is read whole in the grid, without hovering: the state column widens to
    // the longest state up to its share, and a longer one wraps in a taller row, at the
    // window's default width and at its smallest, as the states come during a run and after
    // the seller narrows the window. The names show whole or keep a third of the width.
    void longStatesShowWholeInTheGrid() {
        m_list.append({row("2024夏季新款纯棉短袖T恤男宽松圆领", "612345678901", "39.00",
                           "https://detail.1688.com/offer/612345678901.html"),
                       row("韩版百搭高腰牛仔裤女直筒", "623456789012", "58.50",
                           "https://detail.1688.com/offer/623456789012.html"),
                       row("家用不锈钢保温杯大容量", "634567890123", "",
                           "https://detail.1688.com/offer/634567890123.html")});
        QTreeView* view = m_panel->view();
        const QAbstractItemModel* shown = view->model();
        const auto stateShownWhole = [&](int r) {
            return quobix::test::cellShownWhole(view, shown->index(r, ItemListModel::kStateColumn));
        };
        // Every name whole, or a third of the width for them.
        const auto nameReadable = [&] {
            for (int r = 0; r < shown->rowCount(); ++r) {
                if (!quobix::test::cellShownWhole(view, shown->index(r, 0))) {
                    return view->header()->sectionSize(0) >= view->viewport()->width() / 3;
                }
            }
            return true;
        };
        const int oneLine = view->visualRect(shown->index(0, 0)).height();

        m_panel->resize(1000, 400);
        m_list.setLocked(true);
        m_list.setState(0, ItemState::Failed,
                        "详情页没有下载成功（Failed to connect to detail.1688.com port 443 after "
                        "21004 ms: Connection refused）");
        m_list.setState(1, ItemState::Incomplete, "价格、主图、类目、库存");
        m_list.setState(2, ItemState::Succeeded);
        for (const int r : {0, 1}) {
            QTRY_VERIFY(stateShownWhole(r));
        }
        QVERIFY(nameReadable());
        // The reason is longer than the column may be: it wraps; the incomplete state fits.
        QVERIFY(view->visualRect(shown->index(0, 0)).height() > oneLine);
        QCOMPARE(view->visualRect(shown->index(1, 0)).height(), oneLine);
        m_list.setLocked(false);

        m_panel->resize(m_panel->minimumSizeHint().width(), 400);
        QCOMPARE(view->width(), view->minimumWidth());
        for (const int r : {0, 1}) {
            QTRY_VERIFY(stateShownWhole(r));
        }
        QVERIFY(nameReadable());

        // The next run sets the states back: a line a row again.
        m_list.setLocked(true);
        QTRY_COMPARE(view->visualRect(shown->index(0, 0)).height(), oneLine);
        m_list.setLocked(false);
    }

    // Qt's own file dialogs, as "导入列表" and "导出列表" really open them: Chinese like the
    // rest of the program.
    void listFileDialogsAreChinese() {
        QtDialogProvider qtDialogs;
        ItemListPanel panel(m_list, qtDialogs, std::filesystem::path(m_dir.path().toStdString()));
        panel.show();
        const struct {
            QPushButton* button;
            QString title;
            QString accept;
        } cases[] = {{panel.importButton(), QStringLiteral("打开"), QStringLiteral("打开(&O)")},
                     {panel.exportButton(), QStringLiteral("另存为"), QStringLiteral("保存(&S)")}};
        for (const auto& c : cases) {
            if (c.button == panel.exportButton()) {
                // Only a list with rows exports; an import into it would ask first.
                m_list.append({row("留下的宝贝", "1", "", "http://a.example/1")});
            }
            QString title;
            QStringList buttons;
            QStringList captions;
            quobix::test::lookAtNextModal([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog != nullptr);
                title = dialog->windowTitle();
                for (const QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons()) {
                    buttons << b->text();
                }
                for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
                    captions << dialog->findChild<QLabel*>(QString::fromLatin1(name))->text();
                }
                dialog->reject();
            });
            c.button->click();
            QCOMPARE(title, c.title);
            QCOMPARE(buttons, QStringList({c.accept, QStringLiteral("取消")}));
            QCOMPARE(captions, QStringList({"查找范围：", "文件名称(&N)：", "文件类型："}));
        }
        QCOMPARE(m_list.rowCount(), std::size_t(1));  // both cancelled: the list stays
    }

    void contextMenuEntriesInOrder() {
        QCOMPARE(m_panel->contextMenu()->title(), QStringLiteral("列表菜单"));
        QStringList entries;
        for (const QAction* action : m_panel->contextMenu()->actions()) {
            // Separators are written as "-" so that the grouping is compared along with the order
            // of the entries.
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        QCOMPARE(entries, QStringList({"导出宝贝列表", "用IE打开宝贝链接", "用EXCEL打开宝贝列表",
                                       "-", "复制宝贝地址", "复制宝贝名称", "删除选中宝贝", "撤销",
                                       "-", "预览"}));
    }

    // Deleting goes by name. The row selected is the one with id 3, but the first row called
    // "同名宝贝" is the one removed, so ids 2 and 3 remain.
    void deleteWithTwoRowsOfTheSameName() {
        m_list.append({row("同名宝贝", "1", "", "http://a.example/1"),
                       row("别的宝贝", "2", "", "http://a.example/2"),
                       row("同名宝贝", "3", "", "http://a.example/3")});
        selectRows({2}, 2);
        QTest::mouseClick(m_panel->deleteButton(), Qt::LeftButton);

        QCOMPARE(m_list.rowCount(), std::size_t(2));
        QCOMPARE(m_list.cell(0, ItemColumn::Id), std::string("2"));
        QCOMPARE(m_list.cell(1, ItemColumn::Id), std::string("3"));
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("2"));
        QCOMPARE(m_panel->model()->rowCount(), 2);
    }

    // "清空" names the row count and empties the list only on "是"; "撤销" (the menu entry,
    // or Ctrl+Z in the list) brings the rows back in their order, several steps back.
    void clearAsksFirstAndCanBeUndone() {
        QTest::mouseClick(m_panel->clearButton(), Qt::LeftButton);  // empty: nothing to ask
        QVERIFY(m_dialogs.questions.isEmpty());
        const std::vector<ItemRow> rows{row("甲", "1", "1.00", "http://a.example/1"),
                                        row("乙", "2", "", "http://a.example/2"),
                                        row("丙", "3", "", "http://a.example/3")};
        m_list.append(rows);
        // Adding rows is not a step that can be undone; only removals are.
        QVERIFY(!m_panel->undoAction()->isEnabled());

        // The answer must be queued before the click, since the question is asked and answered
        // inside it.
        m_dialogs.questionAnswers.enqueue(QMessageBox::No);
        QTest::mouseClick(m_panel->clearButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs.questions,
                 QList<ShownMessage>({{QStringLiteral("提示"),
                                       QStringLiteral("确定要清空列表中的 3 个宝贝吗？\n"
                                                      "清空后可以用“撤销”（Ctrl+Z）恢复。")}}));
        QCOMPARE(m_list.rows(), rows);

        m_dialogs.questionAnswers.enqueue(QMessageBox::Yes);
        QTest::mouseClick(m_panel->clearButton(), Qt::LeftButton);
        QCOMPARE(m_list.rowCount(), std::size_t(0));
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("0"));

        // Rows collected after the clear stay below the ones that come back.
        m_list.append(row("丁", "4", "", "http://a.example/4"));
        // Removing the new row puts a second step on top of the clear, so the undo history now
        // holds two.
        selectRows({0}, 0);
        m_panel->deleteButton()->click();
        QVERIFY(m_panel->undoAction()->isEnabled());
        // The latest step is taken back first: this returns only "丁", and the three cleared rows
        // are still gone.
        menuEntry(*m_panel, QStringLiteral("撤销"))->trigger();
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({row("丁", "4", "", "http://a.example/4")}));
        // The second step returns the cleared rows above "丁", giving ids 1, 2, 3, 4. The key is
        // used here and the menu entry before it, so both ways are seen to work on the same
        // history.
        pressKeys(QKeySequence::Undo);
        std::vector<ItemRow> all = rows;
        all.push_back(row("丁", "4", "", "http://a.example/4"));
        QCOMPARE(m_list.rows(), all);
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("4"));
        QVERIFY(!m_panel->undoAction()->isEnabled());
        pressKeys(QKeySequence::Undo);  // nothing left to take back
        QCOMPARE(m_list.rows(), all);
    }

    // The Delete key deletes the selected rows as "删除" does (by name, top to bottom); undone,
    // every row is back where it was, also between rows of the same name.
    void deleteKeyRemovesTheSelectedRowsAndUndoPutsThemBack() {
        const std::vector<ItemRow> rows{
            row("同名", "1", "", "http://a.example/1"), row("乙", "2", "", "http://a.example/2"),
            row("同名", "3", "", "http://a.example/3"), row("丁", "4", "", "http://a.example/4")};
        m_list.append(rows);
        selectRows({1, 2}, 2);
        pressKeys(QKeySequence::Delete);
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({rows[2], rows[3]}));
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("2"));
        pressKeys(QKeySequence::Undo);
        QCOMPARE(m_list.rows(), rows);
        QCOMPARE(m_list.selectedRows(), std::vector<std::size_t>({1, 2}));  // as before
    }

    // An import into a list that has rows asks first, 追加 the first answer; 撤销 takes it
    // back like a clear or a delete, also behind a delete made before it.
    void importAsksToAppendOrReplaceAndCanBeUndone() {
        const std::vector<ItemRow> rows{row("甲", "1", "", "http://a.example/1"),
                                        row("乙", "2", "", "http://a.example/2")};
        m_list.append(rows);
        QFile file(filePath("one.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a||9||1.00||http://a.example/9\r\n");
        file.close();
        const ItemRow imported = row("a", "9", "1.00", "http://a.example/9");

        m_dialogs.choiceAnswers.enqueue(2);  // "取消": no file dialog, nothing changes
        m_panel->importButton()->click();
        QCOMPARE(m_dialogs.questions,
                 QList<ShownMessage>({{QStringLiteral("提示"),
                                       QStringLiteral("宝贝列表中已有 2 个宝贝。\n点<追加>把导入的"
                                                      "宝贝加在它们后面，点<替换>用导入的宝贝替换"
                                                      "它们，点<取消>不导入。\n导入后可以用“撤销”"
                                                      "（Ctrl+Z）恢复原来的列表。")}}));
        QCOMPARE(
            m_dialogs.choiceButtons.last(),
            (QStringList{QStringLiteral("追加"), QStringLiteral("替换"), QStringLiteral("取消")}));
        QCOMPARE(m_dialogs.unscriptedFileDialogs, 0);
        QCOMPARE(m_list.rows(), rows);

        m_dialogs.choiceAnswers.enqueue(0);  // "追加"
        m_dialogs.openAnswers.enqueue(file.fileName());
        m_panel->importButton()->click();
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({rows[0], rows[1], imported}));

        selectRows({0}, 0);
        pressKeys(QKeySequence::Delete);
        m_dialogs.choiceAnswers.enqueue(1);  // "替换"
        m_dialogs.openAnswers.enqueue(file.fileName());
        m_panel->importButton()->click();
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({imported}));
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("1"));

        pressKeys(QKeySequence::Undo);  // the replace
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({rows[1], imported}));
        pressKeys(QKeySequence::Undo);  // the delete
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({rows[0], rows[1], imported}));
        pressKeys(QKeySequence::Undo);  // the append
        QCOMPARE(m_list.rows(), rows);
        QVERIFY(!m_panel->undoAction()->isEnabled());

        // Into an empty list nothing is asked.
        const qsizetype asked = m_dialogs.questions.size();
        m_list.clear();
        m_dialogs.openAnswers.enqueue(file.fileName());
        m_panel->importButton()->click();
        QCOMPARE(m_dialogs.questions.size(), asked);
        QCOMPARE(m_list.rows(), std::vector<ItemRow>({imported}));
    }

    void exportThenImportReproducesTheRows() {
        // One row lacks an address and one a price, so empty fields at the end and in the middle
        // of a line both make the round trip.
        m_list.append({row("连衣裙", "1001", "35.00", "http://detail.1688.com/offer/1001.html"),
                       row("无地址", "1002", "12.50", ""),
                       row("T恤", "1003", "", "http://detail.1688.com/offer/1003.html")});
        const QString file = filePath("list.txt");
        m_dialogs.saveAnswers.enqueue(file);
        QTest::mouseClick(m_panel->exportButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs.lastFilter, QStringLiteral("宝贝列表文件(*.txt)"));
        QCOMPARE(m_dialogs.lastSuffix, QStringLiteral("txt"));
        // Compares the whole record: the export shows exactly one message.
        QCOMPARE(m_dialogs.messages,
                 QList<ShownMessage>(
                     {{QStringLiteral("信息："), QStringLiteral("宝贝列表已经成功导出！")}}));

        // The list is emptied first, so the rows compared at the end can only have come from the
        // file. Clearing asks, hence the queued "是".
        m_dialogs.questionAnswers.enqueue(QMessageBox::Yes);
        QTest::mouseClick(m_panel->clearButton(), Qt::LeftButton);
        m_dialogs.openAnswers.enqueue(file);
        QTest::mouseClick(m_panel->importButton(), Qt::LeftButton);

        QCOMPARE(
            m_dialogs.messages.last(),
            ShownMessage({QStringLiteral("温馨提示："), QStringLiteral("已经成功导入宝贝列表！")}));
        // The row without an address comes back too: what the export writes, the import reads.
        QCOMPARE(m_list.rows(),
                 std::vector<ItemRow>(
                     {row("连衣裙", "1001", "35.00", "http://detail.1688.com/offer/1001.html"),
                      row("无地址", "1002", "12.50", ""),
                      row("T恤", "1003", "", "http://detail.1688.com/offer/1003.html")}));
        QCOMPARE(m_panel->countLabel()->text(), QStringLiteral("3"));
    }

    // The list shows a title readable; the list file keeps it as the page wrote it.
    void namesShowDecodedAndWithoutTheSitesNameWhileTheFileKeepsThem() {
        const std::string found = "新款 &quot;热卖&quot; 连衣裙 - 阿里巴巴";
        m_list.append(
            {row(found.c_str(), "1001", "35.00", "http://detail.1688.com/offer/1001.html")});
        const QModelIndex name = m_panel->model()->index(0, 0);
        QCOMPARE(name.data().toString(), QStringLiteral("新款 \"热卖\" 连衣裙"));
        QCOMPARE(name.data(Qt::ToolTipRole).toString(), QStringLiteral("新款 \"热卖\" 连衣裙"));
        QCOMPARE(m_list.cell(0, ItemColumn::Name), found);

        const QString file = filePath("names.txt");
        m_dialogs.saveAnswers.enqueue(file);
        QTest::mouseClick(m_panel->exportButton(), Qt::LeftButton);
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(
            written.readAll().startsWith(QByteArray::fromStdString(utf8ToGbk(found + "||1001"))));
    }

    void importSkipsALineWithFiveFields() {
        QFile file(filePath("five.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The list file is GBK; the middle name contains "||" and so gives five fields.
        file.write(
            QByteArray::fromStdString(utf8ToGbk("第一||11||1.00||http://a.example/11\r\n"
                                                "甲||乙||12||2.00||http://a.example/12\r\n"
                                                "第三||13||3.00||http://a.example/13\r\n")));
        file.close();
        m_list.append(row("old", "9", "", "http://a.example/9"));
        m_dialogs.choiceAnswers.enqueue(1);  // "替换"
        m_dialogs.openAnswers.enqueue(file.fileName());
        QTest::mouseClick(m_panel->importButton(), Qt::LeftButton);

        QCOMPARE(m_list.rowCount(), std::size_t(2));
        QCOMPARE(m_list.cell(0, ItemColumn::Name), std::string("第一"));
        QCOMPARE(m_list.cell(1, ItemColumn::Name), std::string("第三"));
        QCOMPARE(m_list.cell(1, ItemColumn::Address), std::string("http://a.example/13"));
    }

    void cancelledDialogsChangeNothing() {
        m_list.append(row("宝贝", "1", "", "http://a.example/1"));
        m_dialogs.choiceAnswers.enqueue(0);  // "追加", then the file dialog is cancelled
        QTest::mouseClick(m_panel->importButton(), Qt::LeftButton);
        QTest::mouseClick(m_panel->exportButton(), Qt::LeftButton);
        QCOMPARE(m_dialogs.unscriptedFileDialogs, 2);
        QVERIFY(m_dialogs.messages.isEmpty());
        QCOMPARE(m_list.rowCount(), std::size_t(1));

        // An empty list exports nothing and asks for no file.
        m_list.clear();
        menuEntry(*m_panel, QStringLiteral("导出宝贝列表"))->trigger();
        QCOMPARE(m_dialogs.unscriptedFileDialogs, 2);
    }

    void copyEntriesUseTheCurrentRow() {
        m_list.append({row("连衣裙", "1001", "", "http://detail.1688.com/offer/1001.html"),
                       row("T恤", "1002", "", "http://detail.1688.com/offer/1002.html")});
        selectRows({1}, 1);
        menuEntry(*m_panel, QStringLiteral("复制宝贝地址"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("http://detail.1688.com/offer/1002.html"));
        menuEntry(*m_panel, QStringLiteral("复制宝贝名称"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("T恤"));

        // Without a current selected row the text used is empty.
        m_panel->view()->selectionModel()->clear();
        menuEntry(*m_panel, QStringLiteral("复制宝贝名称"))->trigger();
        // The copy still takes place: the empty text replaces "T恤", which was on the clipboard
        // before.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // Every row is a run of its own with a fresh panel and empty records, so the counts below
    // always concern a single address.
    void browserGetsOnlyWebAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("opened");
        QTest::newRow("http") << "http://detail.1688.com/offer/1001.html" << true;
        QTest::newRow("https") << "https://detail.1688.com/offer/1001.html" << true;
        // QUrl turns the scheme into lower case when it parses, so this row equals its expected
        // URL and counts as https.
        QTest::newRow("upper-case scheme") << "HTTPS://detail.1688.com/offer/1.html" << true;
        QTest::newRow("search with Chinese")
            << "https://s.1688.com/selloffer/offer_search.htm?keywords=连衣裙" << true;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("other handler") << "ms-settings:privacy" << false;
        QTest::newRow("no scheme") << "detail.1688.com/offer/1.html" << false;
    }

    void browserGetsOnlyWebAddresses() {
        QFETCH(QString, address);
        QFETCH(bool, opened);
        m_list.append(row("宝贝", "1", "", address.toUtf8().constData()));
        selectRows({0}, 0);
        menuEntry(*m_panel, QStringLiteral("用IE打开宝贝链接"))->trigger();
        if (opened) {
            QCOMPARE(m_opened, QList<QUrl>({QUrl(address)}));
            QVERIFY(m_dialogs.messages.isEmpty());
            // No browser takes it: the seller is told, with the address to copy.
            QUrl refused;
            m_panel->setUrlOpener([&refused](const QUrl& url) {
                refused = url;
                return false;
            });
            menuEntry(*m_panel, QStringLiteral("用IE打开宝贝链接"))->trigger();
            QCOMPARE(m_dialogs.messages.size(), 1);
            QVERIFY(m_dialogs.messages.first().text.endsWith(refused.toString()));
        } else {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(m_dialogs.messages.size(), 1);
        }
    }

    void spreadsheetViewWritesTheWorkbookAndOpensIt() {
        m_list.append(row("连衣裙", "1001", "35.00", "http://detail.1688.com/offer/1001.html"));
        menuEntry(*m_panel, QStringLiteral("用EXCEL打开宝贝列表"))->trigger();
        const QString workbook = filePath("temp.xlsx");
        QVERIFY(QFile::exists(workbook));
        // The workbook goes to the opener as a file URL, although the link entry refuses that
        // scheme: the limit to web addresses applies to addresses from the list, not to a file the
        // panel wrote itself.
        QCOMPARE(m_opened, QList<QUrl>({QUrl::fromLocalFile(workbook)}));

        // No program for the file: the user learns where it is.
        m_panel->setUrlOpener([](const QUrl&) { return false; });
        menuEntry(*m_panel, QStringLiteral("用EXCEL打开宝贝列表"))->trigger();
        // One message in all, so the first, successful opening was silent.
        QCOMPARE(m_dialogs.messages.size(), 1);
        QVERIFY(m_dialogs.messages.first().text.contains(workbook));
    }

    // Locked for a run, the list stays readable and selectable, while every command that
    // changes rows is off: buttons, menu entries and keys.
    void lockedListIsReadOnly() {
        m_list.append({row("a", "1", "", "http://a.example/1"), row("b", "2", "", "")});
        selectRows({0}, 0);
        // Puts a step in the undo history first, so that the disabled undo seen after locking is
        // the work of the lock.
        m_panel->deleteButton()->click();
        QVERIFY(m_panel->undoAction()->isEnabled());

        m_list.setLocked(true);
        QVERIFY(m_panel->view()->isEnabled());
        QVERIFY(!m_panel->deleteButton()->isEnabled());
        QVERIFY(!m_panel->clearButton()->isEnabled());
        QVERIFY(!m_panel->importButton()->isEnabled());
        QVERIFY(!menuEntry(*m_panel, QStringLiteral("删除选中宝贝"))->isEnabled());
        // A run start forgets what could be taken back.
        QVERIFY(!m_panel->undoAction()->isEnabled());
        QVERIFY(m_panel->exportButton()->isEnabled());
        QCOMPARE(m_panel->view()->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!m_panel->view()->dragEnabled());

        // A selection made in the view must still reach the list while it is locked.
        selectRows({0}, 0);
        QCOMPARE(m_list.selectedRows(), std::vector<std::size_t>({0}));
        pressKeys(QKeySequence::Delete);
        pressKeys(QKeySequence::Undo);
        // One row is left from the deletion before the lock. Delete did not take it away, and undo
        // did not bring the other one back.
        QCOMPARE(m_list.rowCount(), std::size_t(1));

        m_list.setLocked(false);
        QVERIFY(m_panel->deleteButton()->isEnabled());
        // Unlocking turns the commands on again but does not restore the forgotten history.
        QVERIFY(!m_panel->undoAction()->isEnabled());
    }

    // The run's state of each row: "状态" reads 待下载, 下载中, 成功 or 失败：reason, failed rows
    // are red, a change repaints its one row, and "只显示失败" shows the failed rows only, with the
    // selection and the current row still naming the list's own rows.
    void stateColumnAndFailedOnlyFilter() {
        m_list.append(
            {row("a", "1", "", "http://a.example/1"), row("b", "2", "", "http://a.example/2"),
             row("c", "3", "", "http://a.example/3"), row("d", "4", "", "http://a.example/4")});
        QAbstractItemModel* shown = m_panel->view()->model();
        // Reads through the view's model, so the row number means a shown row. With the filter on,
        // stateOf(0) is the first failed row, not the first row of the list.
        const auto stateOf = [&](int r) {
            return shown->index(r, ItemListModel::kStateColumn).data().toString();
        };
        QCOMPARE(stateOf(0), QStringLiteral("待下载"));

        m_list.setLocked(true);
        // The spies start after the lock, so only signals from the state changes below are
        // counted.
        QSignalSpy changed(m_panel->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy reset(m_panel->model(), &QAbstractItemModel::modelReset);
        // The states are set from another thread, as a run does it. The thread is joined before
        // the model is checked, so the wait below covers only the delivery to the GUI thread.
        std::thread worker([this] {
            m_list.setState(0, ItemState::Succeeded);
            m_list.setState(1, ItemState::Failed, "详情页上没有宝贝标题");
            m_list.setState(2, ItemState::Working);
            m_list.setState(3, ItemState::Failed, "详情页打不开");
        });
        worker.join();
        QTRY_COMPARE(changed.size(), 4);
        for (const QList<QVariant>& signal : changed) {
            // The first and last index of each signal name the same row, so no signal covers a
            // range.
            QCOMPARE(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());
        }
        // A reset would make the view drop its selection and current row on every state change.
        QCOMPARE(reset.size(), 0);
        QCOMPARE(stateOf(0), QStringLiteral("成功"));
        QCOMPARE(stateOf(1), QStringLiteral("失败：详情页上没有宝贝标题"));
        QCOMPARE(stateOf(2), QStringLiteral("下载中"));
        QCOMPARE(shown->index(1, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(0xc0, 0x10, 0x10));
        // A row that has not failed supplies no colour at all, which leaves the view's default
        // text colour in place.
        QVERIFY(!shown->index(0, 0).data(Qt::ForegroundRole).isValid());

        m_panel->failedOnlyBox()->setChecked(true);
        QCOMPARE(shown->rowCount(), 2);
        // List rows 1 and 3 have failed, so shown row 1 is list row 3, with id 4.
        QCOMPARE(shown->index(1, 3).data().toString(), QStringLiteral("4"));
        // A row that fails while the filter is on joins it.
        m_list.setState(2, ItemState::Failed, "遇到安全验证");
        QTRY_COMPARE(shown->rowCount(), 3);
        // List rows 1, 2 and 3 are shown now. The new one takes its place by list order, so shown
        // row 1 has become id 3.
        QCOMPARE(shown->index(1, 3).data().toString(), QStringLiteral("3"));

        // The states stay after the run; the filtered view's selection is the list's rows.
        m_list.setLocked(false);
        QCOMPARE(stateOf(0), QStringLiteral("失败：详情页上没有宝贝标题"));
        m_panel->view()->selectionModel()->select(
            shown->index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_panel->view()->selectionModel()->setCurrentIndex(shown->index(2, 0),
                                                           QItemSelectionModel::NoUpdate);
        // Shown row 2 is list row 3; without mapping back through the filter this would be 2, and
        // the deletion below would hit the wrong row.
        QCOMPARE(m_panel->currentRow(), std::optional<std::size_t>(3));
        m_panel->deleteButton()->click();
        QCOMPARE(m_list.rowCount(), std::size_t(3));
        QCOMPARE(m_list.cell(2, ItemColumn::Id), std::string("3"));
        pressKeys(QKeySequence::Undo);
        // Undo restores the row's state and reason along with its fields, so the row also passes
        // the filter again.
        QCOMPARE(m_list.state(3), (ItemRowState{ItemState::Failed, "详情页打不开"}));
        QCOMPARE(shown->rowCount(), 3);

        // The next run starts afresh.
        m_list.setLocked(true);
        // Locking sets every state back to waiting, so no row counts as failed and the filtered
        // view is empty.
        QCOMPARE(shown->rowCount(), 0);
        // The filter has to go off first, since stateOf(3) needs a fourth shown row.
        m_panel->failedOnlyBox()->setChecked(false);
        QCOMPARE(stateOf(3), QStringLiteral("待下载"));
        m_list.setLocked(false);
    }

    void rowsMarkedByAWorkerShowAsSelected() {
        m_list.append({row("a", "1", "", "http://a.example/1"),
                       row("b", "2", "", "http://a.example/2"),
                       row("c", "3", "", "http://a.example/3")});
        selectRows({0}, 0);
        // The mark is set on the list from another thread, and the view has to pick it up through
        // the event loop, hence the wait below.
        std::thread worker([this] { m_list.setSelected(2, true); });
        worker.join();
        QTRY_VERIFY(m_panel->view()->selectionModel()->isRowSelected(2, {}));
        // The mark is added to the user's selection: row 0 stays selected and the list reports
        // rows 0 and 2.
        QVERIFY(m_panel->view()->selectionModel()->isRowSelected(0, {}));
        QCOMPARE(m_list.selectedRows(), std::vector<std::size_t>({0, 2}));
    }
};

QUOBIX_GUI_TEST_MAIN(ItemListPanelTest)
#include "item_list_panel_test.moc"
