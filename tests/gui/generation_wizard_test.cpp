// The generation wizard driven through its widgets, opened the way a run opens it.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "collect/item_list.h"
#include "gui/generation_wizard.h"
#include "gui/harvest_controller.h"
#include "gui/main_window.h"
#include "gui/web_pane.h"
#include "gui_test_main.h"
#include "scripted_dialogs.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "support/price_rule_cases.h"
#include "typing.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;
using quobix::test::ShownMessage;

namespace {

// Sets the rule through the widgets, whatever state they are in. The rounding is not touched, so
// callers choose it themselves.
void choosePriceRule(GenerationWizard& wizard, PriceOperation operation, const QString& number) {
    // A click toggles the box, so one that is already ticked must be left alone.
    if (!wizard.priceAdjustment()->isChecked()) {
        wizard.priceAdjustment()->click();
    }
    const std::string_view text = priceOperationText(operation);
    // Chosen by its text rather than by position. The length is passed along because a string_view
    // need not end in a null character.
    wizard.priceOperator()->setCurrentIndex(wizard.priceOperator()->findText(
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
    // setText emits textChanged but not textEdited, so the rule is judged here only if the wizard
    // listens to the former.
    wizard.priceNumber()->setText(number);
}

}  // namespace

// Qt Test runs the private slots as separate tests. They build their own wizard and scripted
// dialogs, so nothing carries over from one to the next.
class GenerationWizardTest : public QObject {
    Q_OBJECT

private slots:
    void firstPageHasTheChoices() {
        ScriptedDialogs dialogs;
        GenerationWizard wizard(WizardOptions{}, dialogs);
        QCOMPARE(wizard.windowTitle(), QStringLiteral("生成向导"));
        QCOMPARE(wizard.pages()->count(), 1);
        QCOMPARE(wizard.pages()->tabText(0), QStringLiteral("第一步，宝贝重组选项设置"));
        QCOMPARE(wizard.priceOperator()->count(), 4);
        QStringList operators;
        for (int i = 0; i < wizard.priceOperator()->count(); ++i) {
            operators << wizard.priceOperator()->itemText(i);
        }
        // The order matters to the tests that pick an operator by index: 2 is "乘".
        QCOMPARE(operators, QStringList({"加", "减", "乘", "除"}));
        QCOMPARE(wizard.priceRounding()->count(), 2);
        // The first entry has no text; its meaning is given by a tooltip, checked in the example's
        // test.
        QCOMPARE(wizard.priceRounding()->itemText(0), QString());
        QCOMPARE(wizard.priceRounding()->itemText(1), QStringLiteral("元以下四舍五入"));
        QCOMPARE(wizard.confirmButton()->text(), QStringLiteral("确认"));
        QCOMPARE(wizard.cancelButton()->text(), QStringLiteral("取消"));
        QVERIFY(wizard.confirmButton()->isEnabled());
    }

    // "乘 abc" keeps "确认" off and says why, until the number is one; with "调整价格" not
    // ticked the box is not read at all.
    void confirmStaysOffUntilThePriceRuleIsRight() {
        ScriptedDialogs dialogs;
        WizardOptions last;
        // One choice away from the defaults, so that an answer equal to these options cannot be
        // mistaken for an untouched WizardOptions.
        last.hiddenSourceLink = true;
        GenerationWizard wizard(last, dialogs);
        // isVisible() is false for the children of a hidden window, so the checks on the labels
        // need the wizard shown.
        wizard.show();
        wizard.priceAdjustment()->click();
        // Ticking the box with no number is already a refusal, with a reason of its own.
        QVERIFY(!wizard.confirmButton()->isEnabled());
        QCOMPARE(wizard.priceRuleReason()->text(),
                 QStringLiteral("选择调整价格后，加减乘除后的空格不能为空！"));

        wizard.priceOperator()->setCurrentIndex(2);
        quobix::test::typeText(wizard.priceNumber(), QStringLiteral("abc"));
        QVERIFY(!wizard.confirmButton()->isEnabled());
        QVERIFY(wizard.priceRuleReason()->isVisible());
        QCOMPARE(wizard.priceRuleReason()->text(),
                 QStringLiteral("调整价格的数“abc”带有字母：只能填数字和最多一个小数点，如 1.2"));
        // Qt ignores a click on a disabled button, so the wizard stays open and its answer is
        // still the choices it was opened with.
        QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);
        QVERIFY(wizard.isVisible());
        QCOMPARE(wizard.answer(), std::optional(last));
        QVERIFY(dialogs.messages.isEmpty());

        wizard.priceAdjustment()->click();  // off: the box is not read
        QVERIFY(wizard.confirmButton()->isEnabled());
        QVERIFY(!wizard.priceRuleReason()->isVisible());
        wizard.priceAdjustment()->click();
        // The refused text stayed in the box while it was off, and is judged again once the tick
        // is back.
        QVERIFY(!wizard.confirmButton()->isEnabled());

        // Emptied first so that "1.2" is not typed behind "abc".
        wizard.priceNumber()->clear();
        quobix::test::typeText(wizard.priceNumber(), QStringLiteral("1.2"));
        QVERIFY(wizard.confirmButton()->isEnabled());
        QVERIFY(!wizard.priceRuleReason()->isVisible());
        QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        QVERIFY(wizard.answer().has_value());
        // The choice the test did not touch has to come through the confirmation together with the
        // new rule.
        QVERIFY(wizard.answer()->hiddenSourceLink);
        // The rounding is left out because the first entry was never changed, which stands for the
        // rule's default.
        QCOMPARE(wizard.answer()->priceRuleInForce(),
                 std::optional(PriceRule{PriceOperation::Multiply, 1.2}));
    }

    // The example follows the rule as it is typed, with the rounding in words; a rule that is
    // refused shows its reason instead.
    void theExampleShowsWhatTheRuleDoesToAPrice() {
        ScriptedDialogs dialogs;
        GenerationWizard wizard(WizardOptions{}, dialogs);
        wizard.setExamplePrice("19.90");
        wizard.show();
        QVERIFY(!wizard.priceRuleExample()->isVisible());
        // Read from the item's data, since the tooltip belongs to the list entry and not to the
        // box.
        QCOMPARE(wizard.priceRounding()->itemData(0, Qt::ToolTipRole).toString(),
                 QStringLiteral("空白：保留两位小数"));

        choosePriceRule(wizard, PriceOperation::Multiply, QStringLiteral("1.2"));
        QVERIFY(wizard.priceRuleExample()->isVisible());
        // 19.90 × 1.2 = 23.88, which needs no further rounding at two decimals.
        QCOMPARE(wizard.priceRuleExample()->text(),
                 QStringLiteral("例：19.90 元 → 23.88 元（保留两位小数）"));
        // Changing the rounding alone must refresh the example: 23.88 becomes 24, and the decimals
        // disappear from the text.
        wizard.priceRounding()->setCurrentIndex(1);
        QCOMPARE(wizard.priceRuleExample()->text(),
                 QStringLiteral("例：19.90 元 → 24 元（元以下四舍五入）"));
        // Pictures are saved only when the variable names a folder; otherwise the test writes
        // nothing.
        if (const QString shots = qEnvironmentVariable("QUOBIX_SHOTS"); !shots.isEmpty()) {
            QVERIFY(QDir().mkpath(shots));
            QVERIFY(wizard.grab().save(shots + QStringLiteral("/wizard-example.png")));
        }

        wizard.priceNumber()->setText(QStringLiteral("abc"));
        QVERIFY(!wizard.priceRuleExample()->isVisible());
        QVERIFY(wizard.priceRuleReason()->isVisible());
        // A valid number goes in first, so that the example is hidden below because of the tick
        // and not because of "abc".
        wizard.priceNumber()->setText(QStringLiteral("5"));
        wizard.priceAdjustment()->click();  // off: no rule, no example
        QVERIFY(!wizard.priceRuleExample()->isVisible());
    }

    // Runs the shared table of price rules through the widgets, so the wizard has to give the same
    // refusal texts and operands as the table holds.
    void everyPriceRuleIsTakenOrRefusedWithItsReason() {
        ScriptedDialogs dialogs;
        for (const quobix::test::PriceRuleCase& c : quobix::test::priceRuleCases()) {
            // Put into the failure messages, since the loop would otherwise not tell which case
            // broke.
            const QString line = QString::fromStdString(quobix::test::priceRuleLine(c));
            // A new wizard for each case: a confirmed one is closed, and leftovers of the last
            // rule could hide a fault.
            GenerationWizard wizard(WizardOptions{}, dialogs);
            wizard.show();
            choosePriceRule(wizard, c.operation, QString::fromStdString(c.number));
            wizard.priceRounding()->setCurrentIndex(1);
            if (!c.refusal.empty()) {
                QVERIFY2(!wizard.confirmButton()->isEnabled(), qPrintable(line));
                QCOMPARE(wizard.priceRuleReason()->text(), QString::fromStdString(c.refusal));
                continue;
            }
            QVERIFY2(wizard.confirmButton()->isEnabled(), qPrintable(line));
            QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);
            QVERIFY2(wizard.answer().has_value(), qPrintable(line));
            // Compares with the operand as a number, while the text typed was c.number, so the
            // parsing is covered as well.
            QCOMPARE(wizard.answer()->priceRuleInForce(),
                     std::optional(PriceRule{c.operation, c.operand, PriceRounding::Yuan}));
        }
        // Refusals are shown on the page itself and never open a message box.
        QVERIFY(dialogs.messages.isEmpty());
    }

    // An empty answer means the seller cancelled, while closing the window hands back the choices
    // it was opened with. QDialog by itself treats the close box and Escape alike, as a rejection,
    // so the wizard has to tell them apart.
    void cancelAndTheCloseBoxAnswerDifferently() {
        ScriptedDialogs dialogs;
        WizardOptions last;
        last.brandToOther = true;
        {
            GenerationWizard wizard(last, dialogs);
            wizard.show();
            // A change made before closing, so that the comparison also proves it was dropped.
            wizard.swapPictures()->click();
            wizard.close();  // the run goes on with the last choices
            QCOMPARE(wizard.answer(), std::optional(last));
        }
        {
            GenerationWizard wizard(last, dialogs);
            wizard.show();
            QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
            QCOMPARE(wizard.answer(), std::nullopt);
        }
        {
            GenerationWizard wizard(last, dialogs);
            wizard.show();
            QTest::keyClick(&wizard, Qt::Key_Escape);  // as "取消"
            QCOMPARE(wizard.answer(), std::nullopt);
        }
    }

    // The seller's last choices come back at every opening, and after a restart from the
    // settings file.
    void everyOpeningShowsTheLastChoices() {
        QTemporaryDir dir;
        SettingsFile settings(std::filesystem::path(dir.path().toStdString()) / "options.ini");
        ScriptedDialogs dialogs;
        // The window keeps using the options and list passed in, so they must outlive it. Settings
        // and dialogs are shared by both windows of the test.
        const auto openWindow = [&](Options& options, ItemList& list) {
            auto window = std::make_unique<MainWindow>(
                MainWindowContext{.options = options,
                                  .itemList = list,
                                  .settings = settings,
                                  .dialogs = dialogs,
                                  .hosts = Hosts(),
                                  .optionsDir = dir.path().toStdString(),
                                  .webPanes = createPlainPane});
            // Without this the window would not take up what the settings file holds, and the
            // second start would show the defaults.
            window->loadSettings();
            return window;
        };
        const auto lastChoices = [](MainWindow& window) {
            return window.harvest().session().wizardOptions();
        };
        Options options;
        ItemList list;
        auto window = openWindow(options, list);

        WizardPage seen;
        // Queued before the wizard is opened, because opening it runs the dialog and the handler
        // plays the seller. The cast relies on the wizard being the next dialog to come up.
        dialogs.dialogHandlers.enqueue([&seen](QDialog& dialog) {
            auto& wizard = static_cast<GenerationWizard&>(dialog);
            // Copied before the clicks, so it holds the page as it was opened.
            seen = wizard.page();
            wizard.removeBrandWords()->click();
            wizard.swapPictures()->click();
            choosePriceRule(wizard, PriceOperation::Multiply, QStringLiteral("1.2"));
            wizard.priceRounding()->setCurrentIndex(1);
            QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);
        });
        const std::optional<WizardOptions> first =
            window->openGenerationWizard(lastChoices(*window));
        QCOMPARE(seen, wizardDesignState());  // nothing confirmed yet
        QVERIFY(first.has_value());
        QVERIFY(first->removeBrandWords && first->swapPictures1And3);
        QCOMPARE(first->priceRuleInForce(),
                 std::optional(PriceRule{PriceOperation::Multiply, 1.2, PriceRounding::Yuan}));

        // The design state plus exactly what the first handler changed. The number is kept as
        // typed text, "1.2", not as a value.
        WizardPage expected = wizardDesignState();
        expected.removeBrandWords = true;
        expected.swapPictures1And3 = true;
        expected.priceAdjustment = true;
        expected.operation = PriceOperation::Multiply;
        expected.numberText = "1.2";
        expected.rounding = PriceRounding::Yuan;
        dialogs.dialogHandlers.enqueue([&seen](QDialog& dialog) {
            auto& wizard = static_cast<GenerationWizard&>(dialog);
            seen = wizard.page();
            QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        });
        // Cancelled, so this opening only looks; the check after the restart shows that it did not
        // overwrite the confirmed choices.
        QCOMPARE(window->openGenerationWizard(*first), std::nullopt);
        QCOMPARE(seen, expected);

        // The next program start.
        window.reset();
        // New options and a new list, so that the choices can only have come back through the
        // settings.
        Options optionsAgain;
        ItemList listAgain;
        window = openWindow(optionsAgain, listAgain);
        QCOMPARE(lastChoices(*window), *first);
        // Wiped so that the copy from the second opening cannot satisfy the comparison if the
        // handler does not run.
        seen = WizardPage{};
        dialogs.dialogHandlers.enqueue([&seen](QDialog& dialog) {
            auto& wizard = static_cast<GenerationWizard&>(dialog);
            seen = wizard.page();
            QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        });
        window->openGenerationWizard(lastChoices(*window));
        QCOMPARE(seen, expected);
        // Three openings, three dialogs: each queued handler has met its wizard.
        QCOMPARE(dialogs.dialogsRun, 3);
        // These options and this list were declared after the window, so leaving the scope would
        // destroy them while it still refers to them.
        window.reset();  // before the list and options it shows
    }
};

QUOBIX_GUI_TEST_MAIN(GenerationWizardTest)
#include "generation_wizard_test.moc"
