// The generation wizard driven through its widgets, opened the way a run opens it.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "collect/item_list.h"
#include "gui/generation_wizard.h"
#include "gui/main_window.h"
#include "gui/web_pane.h"
#include "gui_test_main.h"
#include "scripted_dialogs.h"
#include "shell/options.h"
#include "shell/settings_file.h"
#include "typing.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;
using quobix::test::ShownMessage;

// Clicks and types into the wizard's real widgets, then reads the WizardState behind it to see
// what was accepted, refused or remembered. All tests but the last build a wizard directly over a
// fresh state, with ScriptedDialogs recording the messages it shows. The last one opens it through
// MainWindow, where a queued handler acts as the seller while the dialog runs, and carries the
// choices over a simulated restart. No test depends on another.
class GenerationWizardTest : public QObject {
    Q_OBJECT

private slots:
    void firstPageHasTheChoices() {
        WizardState state;
        ScriptedDialogs dialogs;
        GenerationWizard wizard(state, dialogs);
        QCOMPARE(wizard.windowTitle(), QStringLiteral("生成向导"));
        QCOMPARE(wizard.pages()->count(), 1);
        QCOMPARE(wizard.pages()->tabText(0), QStringLiteral("第一步，宝贝重组选项设置"));
        QCOMPARE(wizard.priceOperator()->count(), 4);
        QStringList operators;
        for (int i = 0; i < wizard.priceOperator()->count(); ++i) {
            operators << wizard.priceOperator()->itemText(i);
        }
        // The order counts as well as the texts: the tests below pick operators by index, 2 for
        // "乘" and 3 for "除".
        QCOMPARE(operators, QStringList({"加", "减", "乘", "除"}));
        QCOMPARE(wizard.priceRounding()->count(), 2);
        // The first entry has no text, so index 1 is the one that asks for rounding.
        QCOMPARE(wizard.priceRounding()->itemText(0), QString());
        QCOMPARE(wizard.priceRounding()->itemText(1), QStringLiteral("元以下四舍五入"));
        QCOMPARE(wizard.confirmButton()->text(), QStringLiteral("确认"));
        QCOMPARE(wizard.cancelButton()->text(), QStringLiteral("取消"));
    }

    void priceAdjustmentWithEmptyNumberIsRefused() {
        WizardState state;
        ScriptedDialogs dialogs;
        GenerationWizard wizard(state, dialogs);
        wizard.show();
        // A valid choice beside the bad one: the options must still equal the defaults afterwards,
        // which shows that a refused confirm stores nothing, not even the valid part.
        wizard.removeBrandWords()->click();
        wizard.priceAdjustment()->click();
        QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);

        QCOMPARE(
            dialogs.messages,
            QList<ShownMessage>({{QStringLiteral("信息："),
                                  QStringLiteral("选择调整价格后，加减乘除后的空格不能为空！")}}));
        QVERIFY(wizard.isVisible());
        QCOMPARE(state.options(), WizardOptions{});
        // A refusal is not a cancel; the wizard stays open for another try.
        QVERIFY(!state.cancelled());
    }

    void divisionByZeroIsRefused() {
        WizardState state;
        ScriptedDialogs dialogs;
        GenerationWizard wizard(state, dialogs);
        wizard.show();
        wizard.priceAdjustment()->click();
        wizard.priceOperator()->setCurrentIndex(3);
        quobix::test::typeText(wizard.priceNumber(), "0");
        QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);

        QCOMPARE(dialogs.messages,
                 QList<ShownMessage>({{QStringLiteral("信息："),
                                       QStringLiteral("选择调整价格后，除数不能为0！")}}));
        QVERIFY(wizard.isVisible());
        QCOMPARE(state.options(), WizardOptions{});
    }

    // "abc" raises no message and is stored as operand 0.0. The operator here is "乘", for which a
    // zero operand is no reason to refuse, as it is for "除" in the test above.
    void numberThatIsNoNumberIsAcceptedAsZero() {
        WizardState state;
        ScriptedDialogs dialogs;
        GenerationWizard wizard(state, dialogs);
        wizard.show();
        wizard.priceAdjustment()->click();
        wizard.priceOperator()->setCurrentIndex(2);
        quobix::test::typeText(wizard.priceNumber(), "abc");
        wizard.priceRounding()->setCurrentIndex(1);
        QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);

        QVERIFY(dialogs.messages.isEmpty());
        QCOMPARE(wizard.result(), int(QDialog::Accepted));
        const WizardOptions options = state.options();
        QVERIFY(options.priceAdjustment);
        // The options hold the texts of the chosen entries, not their indexes: index 2 comes back
        // as "乘".
        QCOMPARE(options.priceOperator, std::string("乘"));
        QCOMPARE(options.priceOperand, 0.0);
        QCOMPARE(options.priceRounding, std::string("元以下四舍五入"));
    }

    void closeBoxNeitherCancelsNorConfirms() {
        WizardState state;
        ScriptedDialogs dialogs;
        GenerationWizard wizard(state, dialogs);
        wizard.show();
        // Ticked so that a choice stored by closing would differ from the default options.
        wizard.swapPictures()->click();
        wizard.close();
        QVERIFY(!state.cancelled());
        QCOMPARE(state.options(), WizardOptions{});
    }

    // The seller's last choices come back at every opening, and after a restart from the
    // settings file.
    void everyOpeningShowsTheLastChoices() {
        QTemporaryDir dir;
        SettingsFile settings(std::filesystem::path(dir.path().toStdString()) / "options.ini");
        ScriptedDialogs dialogs;
        // One program start. Both starts share the folder, settings and dialogs, while the state,
        // options and list come from the caller and must outlive the window.
        const auto openWindow = [&](WizardState& state, Options& options, ItemList& list) {
            auto window = std::make_unique<MainWindow>(
                MainWindowContext{.options = options,
                                  .itemList = list,
                                  .wizard = state,
                                  .settings = settings,
                                  .dialogs = dialogs,
                                  .hosts = Hosts(),
                                  .optionsDir = dir.path().toStdString(),
                                  .webPanes = createPlainPane});
            window->loadSettings();
            return window;
        };
        Options options;
        ItemList list;
        WizardState state;
        auto window = openWindow(state, options, list);

        WizardPage seen;
        // Queued before the wizard is opened, because the opening call returns only after the
        // handler has run and `seen` is read right after it.
        dialogs.dialogHandlers.enqueue([&seen](QDialog& dialog) {
            auto& wizard = static_cast<GenerationWizard&>(dialog);
            // Read before the first click, so it holds what the opening showed and not this
            // handler's own input.
            seen = wizard.page();
            wizard.removeBrandWords()->click();
            wizard.swapPictures()->click();
            wizard.priceAdjustment()->click();
            wizard.priceOperator()->setCurrentIndex(2);
            quobix::test::typeText(wizard.priceNumber(), "1.2");
            wizard.priceRounding()->setCurrentIndex(1);
            QTest::mouseClick(wizard.confirmButton(), Qt::LeftButton);
        });
        window->openGenerationWizard();
        QCOMPARE(seen, wizardDesignState());  // nothing confirmed yet
        const WizardOptions first = state.options();
        QVERIFY(first.removeBrandWords && first.swapPictures1And3 && first.priceAdjustment);
        QCOMPARE(first.priceOperator, std::string("乘"));
        QCOMPARE(first.priceOperand, 1.2);
        QCOMPARE(first.priceRounding, std::string("元以下四舍五入"));

        // The page keeps the number as typed, "1.2", where the options hold the double 1.2.
        // Starting from the design state also checks that untouched fields stay as they were.
        WizardPage expected = wizardDesignState();
        expected.removeBrandWords = true;
        expected.swapPictures1And3 = true;
        expected.priceAdjustment = true;
        expected.operatorText = "乘";
        expected.numberText = "1.2";
        expected.roundingText = "元以下四舍五入";
        dialogs.dialogHandlers.enqueue([&seen](QDialog& dialog) {
            auto& wizard = static_cast<GenerationWizard&>(dialog);
            seen = wizard.page();
            QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        });
        window->openGenerationWizard();
        QCOMPARE(seen, expected);
        // The cancel button sets this flag; the close box does not.
        QVERIFY(state.takeCancelled());
        QCOMPARE(state.options(), first);  // cancelling keeps the last "确认"

        // The next program start.
        window.reset();
        // New, empty objects, so the choices found in them can come only from loading the
        // settings.
        Options optionsAgain;
        ItemList listAgain;
        WizardState stateAgain;
        window = openWindow(stateAgain, optionsAgain, listAgain);
        QCOMPARE(stateAgain.options(), first);
        // `seen` already equals `expected` from the second opening. Without this reset, the
        // comparison below would pass even if the handler never ran.
        seen = WizardPage{};
        dialogs.dialogHandlers.enqueue([&seen](QDialog& dialog) {
            auto& wizard = static_cast<GenerationWizard&>(dialog);
            seen = wizard.page();
            QTest::mouseClick(wizard.cancelButton(), Qt::LeftButton);
        });
        window->openGenerationWizard();
        QCOMPARE(seen, expected);
        QCOMPARE(dialogs.dialogsRun, 3);
        // `window` was declared before the second start's objects, and locals are destroyed in
        // reverse order, so without this it would outlive them.
        window.reset();  // before the list and options it shows
    }
};

// Supplies main() without browser support, which is enough for the plain panes used above. The
// .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QUOBIX_GUI_TEST_MAIN(GenerationWizardTest)
#include "generation_wizard_test.moc"
