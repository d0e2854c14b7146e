// The tab 货源检查 over a real catalogue file, checked against the fake marketplace.

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QLineSeries>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "catalogue_looks.h"
#include "gui/source_check_page.h"
#include "gui_test_main.h"
#include "shell/options.h"
#include "support/fake_marketplace.h"
#include "support/offer_pages.h"

using namespace quobix;

class SourceCheckPageTest : public QObject {
    Q_OBJECT

    static int rowOf(const QTableWidget& table, const QString& id) {
        for (int row = 0; row < table.rowCount(); ++row) {
            if (table.item(row, SourceCheckPage::Id)->text() == id) {
                return row;
            }
        }
        return -1;
    }

    static QColor colourOf(const QTableWidget& table, const QString& id) {
        return table.item(rowOf(table, id), SourceCheckPage::Title)->foreground().color();
    }

private slots:
    void listsTheOffersWithTheirChangesMarked() {
        QTemporaryDir dir;
        test::fillCatalogue(dir.path().toStdString());
        Options options;
        SourceCheckPage page(dir.path().toStdString(), Hosts{}, options);
        page.reload();

        QTableWidget& table = *page.table();
        QCOMPARE(table.rowCount(), 4);
        QCOMPARE(colourOf(table, "711"), QColor(0xC6, 0x28, 0x28));  // rose: red
        QCOMPARE(colourOf(table, "712"), QColor(0x80, 0x80, 0x80));  // sold out: grey
        QCOMPARE(colourOf(table, "713"), QColor(0x80, 0x80, 0x80));  // gone: grey
        QVERIFY(colourOf(table, "714") != QColor(0xC6, 0x28, 0x28));
        const QString rise = table.item(rowOf(table, "711"), SourceCheckPage::LastChange)->text();
        QVERIFY2(rise.contains(QStringLiteral("21.50→23.90 +11.2%")), qPrintable(rise));
        QCOMPARE(table.item(rowOf(table, "714"), SourceCheckPage::LastChange)->text(),
                 QStringLiteral("-"));

        // The chart of the selected offer: the lowest price and its three variants.
        table.setCurrentCell(rowOf(table, "711"), SourceCheckPage::Title);
        const QList<QAbstractSeries*> series = page.chartView()->chart()->series();
        QCOMPARE(series.size(), 4);
        QCOMPARE(series[0]->name(), QStringLiteral("最低价"));
        QCOMPARE(static_cast<QLineSeries*>(series[0])->count(), 4);
        QCOMPARE(static_cast<QLineSeries*>(series[0])->at(3).y(), 23.9);
        QCOMPARE(static_cast<QLineSeries*>(series[2])->at(3).y(), 26.4);  // 黑色 / L
        QVERIFY(page.detailLabel()->text().startsWith(QStringLiteral("711 上次变化：")));
    }

    void checkNowReadsEveryOfferAndShowsWhatChanged() {
        test::FakeMarketplace market;
        QTemporaryDir dir;
        {
            auto catalogue = Catalogue::open(catalogueFile(dir.path().toStdString()));
            QVERIFY(catalogue.ok());
            OfferSnapshot copied;
            copied.offerId = "801";
            copied.title = "帆布托特包";
            copied.takenAt = 1'700'000'000;
            QVERIFY((*catalogue)->record(copied).ok());
            copied.offerId = "802";
            QVERIFY((*catalogue)->record(copied).ok());
        }
        test::FakeResponse page801;
        page801.body = test::offerPage("帆布托特包 新款");
        market.serve("/offer/801.html", page801);
        Hosts hosts;
        hosts.set(HostKey::Detail, market.origin());
        Options options;
        SourceCheckPage page(dir.path().toStdString(), hosts, options);
        page.reload();
        QSignalSpy finished(&page, &SourceCheckPage::checkFinished);

        QTest::mouseClick(page.checkButton(), Qt::LeftButton);
        QVERIFY(!page.checkButton()->isEnabled());
        QVERIFY(finished.wait(20'000));

        QCOMPARE(page.progressBar()->value(), 2);
        QCOMPARE(page.statusLabel()->text(),
                 QStringLiteral("检查了 2 个宝贝，变化 2 处；未检查 0 个。"));
        QTableWidget& table = *page.table();
        const QString title = table.item(rowOf(table, "801"), SourceCheckPage::LastChange)->text();
        QVERIFY2(title.contains(QStringLiteral("标题 帆布托特包→帆布托特包 新款")),
                 qPrintable(title));
        QCOMPARE(colourOf(table, "802"), QColor(0x80, 0x80, 0x80));  // 404: gone
        QVERIFY(page.checkButton()->isEnabled());
    }
};

QUOBIX_GUI_TEST_MAIN(SourceCheckPageTest)

#include "source_check_page_test.moc"
