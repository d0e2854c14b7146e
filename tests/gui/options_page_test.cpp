// The options tab driven through its widgets: what the user ticks and types reaches the
// settings file and comes back at the next start.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <memory>
#include <thread>

#include "gui/options_page.h"
#include "gui_test_main.h"
#include "scripted_dialogs.h"
#include "shell/settings_file.h"
#include "typing.h"

using namespace quobix;
using quobix::test::ScriptedDialogs;
using quobix::test::ShownMessage;

namespace {

// One program run: its own Options model and tab over a settings file.
struct Session {
    // The page is built but nothing is loaded: until a test calls loadSettings(), the widgets show
    // the defaults whatever the file holds.
    explicit Session(const std::filesystem::path& file) : settings(file) {
        page = std::make_unique<OptionsPage>(options, settings, dialogs);
    }
    Options options;
    SettingsFile settings;
    ScriptedDialogs dialogs;
    // Declared last, so it is destroyed first, while the options, settings and dialogs it was
    // built with are still alive.
    std::unique_ptr<OptionsPage> page;
};

// Moving the cursor to the end first makes the typed text an addition to what the box holds.
void typeInto(QPlainTextEdit* box, const QString& text) {
    box->moveCursor(QTextCursor::End);
    quobix::test::typeText(box, text);
}

}  // namespace

// Each test opens a Session on the same options.ini, works the page's widgets and then looks at
// three places: the widgets, the Options model and the file. Widget changes reach the model at
// once, while the file changes only on saving. A second Session on the same path stands for the
// next program start, and it has to call loadSettings() to see what the first one stored. Messages
// and questions go to ScriptedDialogs, which records them and gives the answers queued beforehand.
class OptionsPageTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::filesystem::path settingsPath() const {
        return std::filesystem::path(m_dir.path().toStdString()) / "options.ini";
    }

private slots:
    void init() {
        QVERIFY(m_dir.isValid());
        // m_dir is shared by all tests of this object, so a file from the previous one must go.
        // Removing a file that is not there is no error.
        std::filesystem::remove(settingsPath());
    }

    void widgetsChangeTheModelAtOnce() {
        Session run(settingsPath());
        OptionsPage& page = *run.page;
        QTest::mouseClick(page.mobileDescription(), Qt::LeftButton);
        page.hyperlinkRadio(HyperlinkMode::Replace)->click();
        quobix::test::typeText(page.replacementLink(), "http://shop.example/");
        page.alibabaPackage()->click();
        page.loginWindowOnce()->click();

        // No events are processed between the clicks and this snapshot, so each widget must pass
        // its change on directly.
        const OptionsSnapshot options = run.options.snapshot();
        QVERIFY(options.makeMobileDescription);
        QCOMPARE(options.hyperlinkMode, HyperlinkMode::Replace);
        QCOMPARE(options.replacementLink, std::string("http://shop.example/"));
        QCOMPARE(options.packageKindSelection, PackageKind::Alibaba);
        QVERIFY(options.loginWindowOnce);
        // The kind the run uses changes only when the settings are saved.
        QCOMPARE(options.packageKind, PackageKind::Taobao);
        // Changing widgets alone must not even create the file.
        QVERIFY(!std::filesystem::exists(settingsPath()));
    }

    void settingsRoundTripThroughTheTab() {
        {
            // The inner scope ends the first run completely before the second starts, so only the
            // settings file can carry values over.
            Session first(settingsPath());
            OptionsPage& page = *first.page;
            page.downloadPictures()->click();
            page.customToStandard()->click();
            page.hyperlinkRadio(HyperlinkMode::Replace)->click();
            quobix::test::typeText(page.replacementLink(), "http://shop.example/");
            // A user who types the stored line-break marker gets a line break back.
            typeInto(page.attributeMappings(), "颜色==颜色分类\n尺码###货号==款号");
            page.alibabaPackage()->click();
            page.loginWindowOnce()->click();
            QTest::mouseClick(page.saveButton(), Qt::LeftButton);

            // Exactly one message is expected: the confirmation, with no complaint before it.
            QCOMPARE(first.dialogs.messages,
                     QList<ShownMessage>({{QStringLiteral("提示"), QStringLiteral("已经保存！")}}));
            // The click on the package button changed only the selection; saving makes it the kind
            // in use.
            QCOMPARE(first.options.packageKind(), PackageKind::Alibaba);
        }

        Session second(settingsPath());
        OptionsPage& page = *second.page;
        page.loadSettings();
        QVERIFY(page.downloadPictures()->isChecked());
        // A box that was never ticked has to come back unticked, so the load is not simply ticking
        // everything.
        QVERIFY(!page.mobileDescription()->isChecked());
        QVERIFY(page.customToStandard()->isChecked());
        QVERIFY(page.hyperlinkRadio(HyperlinkMode::Replace)->isChecked());
        QCOMPARE(page.replacementLink()->text(), QStringLiteral("http://shop.example/"));
        // The typed "尺码###货号==款号" comes back as two lines, "尺码" and "货号==款号".
        QCOMPARE(page.attributeMappings()->toPlainText(),
                 QStringLiteral("颜色==颜色分类\n尺码\n货号==款号"));
        // The model keeps line breaks as \r\n, while the text box gives them as \n, so the same
        // three lines differ between the two comparisons.
        QCOMPARE(second.options.snapshot().attributeMappings,
                 std::string("颜色==颜色分类\r\n尺码\r\n货号==款号"));
        QVERIFY(page.alibabaPackage()->isChecked());
        QCOMPARE(second.options.packageKind(), PackageKind::Alibaba);
        // The login-once box is not stored: every program run starts with it off.
        QVERIFY(!page.loginWindowOnce()->isChecked());
    }

    void unrecognisedHyperlinkModeChangesNoRadioButton() {
        // "7" matches no mode; Replace, for comparison, is stored as "3".
        QVERIFY(SettingsFile(settingsPath()).write(kSectionPictures, kKeyHyperlinkMode, "7"));

        // With nothing chosen beforehand, the radio button stays on the default, Remove.
        Session fresh(settingsPath());
        fresh.page->loadSettings();
        QVERIFY(fresh.page->hyperlinkRadio(HyperlinkMode::Remove)->isChecked());

        // A choice made before loading survives as well: Keep stays checked, which shows that the
        // unknown value is ignored and does not fall back to Remove.
        Session chosen(settingsPath());
        chosen.page->hyperlinkRadio(HyperlinkMode::Keep)->click();
        chosen.page->loadSettings();
        QVERIFY(chosen.page->hyperlinkRadio(HyperlinkMode::Keep)->isChecked());
        QVERIFY(!chosen.page->hyperlinkRadio(HyperlinkMode::Remove)->isChecked());
        QVERIFY(!chosen.page->hyperlinkRadio(HyperlinkMode::Replace)->isChecked());
    }

    // Saving writes key by key and checks the link only after the mode. With Replace chosen and no
    // link, the download key and the mode are in the file, while the mappings and the package kind
    // that follow are not.
    void replaceModeWithoutLinkStopsAfterTheModeKey() {
        Session run(settingsPath());
        OptionsPage& page = *run.page;
        page.downloadPictures()->click();
        page.hyperlinkRadio(HyperlinkMode::Replace)->click();
        typeInto(page.attributeMappings(), "材质==材质成分");
        page.alibabaPackage()->click();
        QTest::mouseClick(page.saveButton(), Qt::LeftButton);

        QCOMPARE(run.dialogs.messages,
                 QList<ShownMessage>(
                     {{QStringLiteral("信息："), QStringLiteral("请填写待替换链接！")}}));
        const SettingsFile file(settingsPath());
        QCOMPARE(file.read(kSectionPictures, kKeyDownload), std::string("真"));
        QCOMPARE(file.read(kSectionPictures, kKeyHyperlinkMode), std::string("3"));
        // find() is used here because the point is that the key is absent, not that its value is
        // empty.
        QVERIFY(!file.find(kSectionPictures, kKeyAttributeMappings));
        QVERIFY(!file.find(kSectionSave, kKeyPackageKind));
        // Alibaba was selected, but the save never got as far as the package kind, so the run
        // still uses Taobao.
        QCOMPARE(run.options.packageKind(), PackageKind::Taobao);
    }

    // Any change of a stored option marks the tab until it is saved; changing it back, or
    // the login box (not stored), leaves no mark.
    void unsavedChangesAreMarkedUntilSaved() {
        Session run(settingsPath());
        OptionsPage& page = *run.page;
        // What is loaded here is the state that later changes are compared with. The spy is
        // created after it, so loading adds nothing to the count.
        page.loadSettings();
        // The label's isVisible() can be true only when its parent page is shown as well.
        page.show();
        QSignalSpy marks(&page, &OptionsPage::unsavedChangesChanged);
        QVERIFY(!page.hasUnsavedChanges());
        QVERIFY(page.unsavedLabel()->isHidden());

        page.loginWindowOnce()->click();
        QVERIFY(!page.hasUnsavedChanges());
        page.downloadPictures()->click();
        QVERIFY(page.hasUnsavedChanges());
        QVERIFY(page.unsavedLabel()->isVisible());
        QCOMPARE(page.unsavedLabel()->text(), QStringLiteral("未保存"));
        // The second click brings the box back to its stored state. The mark follows the
        // comparison with the stored values, not the fact that something was clicked.
        page.downloadPictures()->click();
        QVERIFY(!page.hasUnsavedChanges());

        typeInto(page.attributeMappings(), "材质==材质成分");
        QVERIFY(page.hasUnsavedChanges());
        // A refused save wrote part of the keys only: still unsaved.
        page.hyperlinkRadio(HyperlinkMode::Replace)->click();
        // Replace is chosen but the link is still empty, so this save is refused.
        page.saveButton()->click();
        QVERIFY(page.hasUnsavedChanges());
        quobix::test::typeText(page.replacementLink(), "http://shop.example/");
        page.saveButton()->click();
        QVERIFY(!page.hasUnsavedChanges());
        QVERIFY(page.unsavedLabel()->isHidden());
        // One signal for each flip of the mark: download ticked, download unticked, mapping typed,
        // second save. The radio button, the refused save and the typed link come while the mark
        // is already set and add none.
        QCOMPARE(marks.count(), 4);
        // With nothing unsaved, the call returns true without asking a question.
        QVERIFY(page.settleUnsavedChanges());
        QVERIFY(run.dialogs.choiceButtons.isEmpty());  // nothing to ask
    }

    // answer is the position of the pressed button in the question, counted from 0, and -1 means
    // it was closed without a button. goesOn is what settleUnsavedChanges() must return.
    void unsavedChangesQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<bool>("ticked");  // "下载描述图片" afterwards
        QTest::addColumn<bool>("stored");  // ... and in the settings file
        QTest::newRow("保存") << 0 << true << true << true;
        // Discarding takes the tick back to the stored, unticked state and lets the caller go on.
        QTest::newRow("不保存") << 1 << true << false << false;
        QTest::newRow("取消") << 2 << false << true << false;
        // Closing the question counts as cancelling: the tick stays, nothing is stored and the
        // caller must not go on.
        QTest::newRow("closed") << -1 << false << true << false;
    }

    void unsavedChangesQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, goesOn);
        QFETCH(bool, ticked);
        QFETCH(bool, stored);
        Session run(settingsPath());
        OptionsPage& page = *run.page;
        page.loadSettings();
        page.downloadPictures()->click();
        // The answer has to be queued first, because the question is asked and answered inside
        // settleUnsavedChanges().
        run.dialogs.choiceAnswers.enqueue(answer);

        QCOMPARE(page.settleUnsavedChanges(), goesOn);
        // One inner list means that one question was asked, with its buttons in the order the
        // answers count them.
        QCOMPARE(run.dialogs.choiceButtons,
                 QList<QStringList>(
                     {{QStringLiteral("保存"), QStringLiteral("不保存"), QStringLiteral("取消")}}));
        QCOMPARE(page.downloadPictures()->isChecked(), ticked);
        // The model must follow the box, also when discarding unticks it.
        QCOMPARE(run.options.snapshot().downloadDescriptionPictures, ticked);
        // A new SettingsFile reads what is really on disk. In the rows that save nothing the key
        // was never written, so it does not read as "真".
        QCOMPARE(SettingsFile(settingsPath()).read(kSectionPictures, kKeyDownload) == "真", stored);
        // The mark remains just when the caller is held back: both saving and discarding leave the
        // page equal to the file.
        QCOMPARE(page.hasUnsavedChanges(), !goesOn);
    }

    // The button appends "source==taobao" and a line break to the text as it stands, and adds no
    // break in front. "产地==产地" followed by the new pair thus becomes the single line
    // "产地==产地颜色==颜色分类".
    void addMappingContinuesALastLineWithoutLineBreak() {
        Session run(settingsPath());
        OptionsPage& page = *run.page;
        typeInto(page.attributeMappings(), "产地==产地");
        quobix::test::typeText(page.sourceName(), "颜色");
        quobix::test::typeText(page.taobaoName(), "颜色分类");
        QTest::mouseClick(page.addMappingButton(), Qt::LeftButton);

        QCOMPARE(page.attributeMappings()->toPlainText(),
                 QStringLiteral("产地==产地颜色==颜色分类\n"));
        QCOMPARE(run.options.snapshot().attributeMappings,
                 std::string("产地==产地颜色==颜色分类\r\n"));
        // Both name boxes are emptied after a successful addition, ready for the next pair.
        QVERIFY(page.sourceName()->text().isEmpty());
        QVERIFY(page.taobaoName()->text().isEmpty());
        QVERIFY(run.dialogs.messages.isEmpty());

        // A second mapping now starts on a line of its own.
        quobix::test::typeText(page.sourceName(), "尺码");
        quobix::test::typeText(page.taobaoName(), "尺寸");
        QTest::mouseClick(page.addMappingButton(), Qt::LeftButton);
        QCOMPARE(page.attributeMappings()->toPlainText(),
                 QStringLiteral("产地==产地颜色==颜色分类\n尺码==尺寸\n"));
    }

    void addMappingRefusesAnEmptyName() {
        Session run(settingsPath());
        OptionsPage& page = *run.page;
        quobix::test::typeText(page.sourceName(), "颜色");
        // Only the Taobao name is missing here; one empty name is enough for a refusal.
        QTest::mouseClick(page.addMappingButton(), Qt::LeftButton);

        QCOMPARE(
            run.dialogs.messages,
            QList<ShownMessage>({{QStringLiteral("提示"), QStringLiteral("上下属性名不能为空")}}));
        // A refusal keeps the name already typed, so the user has only the other one to fill in.
        QCOMPARE(page.sourceName()->text(), QStringLiteral("颜色"));
        QVERIFY(page.attributeMappings()->toPlainText().isEmpty());
    }

    void longRunControlsReachTheModelAndTheSettingsFile() {
        {
            Session first(settingsPath());
            OptionsPage& page = *first.page;
            // At its default the box shows the word for "no limit" in place of a number.
            QCOMPARE(page.pace()->text(), QStringLiteral("不限"));
            QVERIFY(page.incompleteToPackage()->isChecked());
            page.pace()->setValue(800);
            page.checkWait()->setValue(120);
            // This box starts ticked, so the click switches it off. Reading it back as off shows
            // that a stored "no" overrides the default.
            page.incompleteToPackage()->click();
            QVERIFY(!page.skipCopied()->isChecked());
            page.skipCopied()->click();
            // A path with Chinese characters checks that the text survives both the model's
            // std::string and the file.
            quobix::test::typeText(page.keepPagesFolder(), "/tmp/问题页面");

            const OptionsSnapshot options = first.options.snapshot();
            QCOMPARE(options.paceMilliseconds, 800);
            QCOMPARE(options.checkWaitSeconds, 120);
            QVERIFY(!options.incompleteToPackage);
            QVERIFY(options.skipCopied);
            QCOMPARE(options.keepPagesFolder, std::string("/tmp/问题页面"));
            QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        }

        Session second(settingsPath());
        OptionsPage& page = *second.page;
        page.loadSettings();
        QCOMPARE(page.pace()->value(), 800);
        QCOMPARE(page.checkWait()->value(), 120);
        QVERIFY(!page.incompleteToPackage()->isChecked());
        QVERIFY(page.skipCopied()->isChecked());
        QCOMPARE(page.keepPagesFolder()->text(), QStringLiteral("/tmp/问题页面"));
    }

    void pictureStoreBoxReachesTheModelAndTheSettingsFile() {
        {
            Session first(settingsPath());
            OptionsPage& page = *first.page;
            QCOMPARE(page.pictureStore()->value(), kDefaultPictureStoreMegabytes);
            // Zero is a proper value meaning that nothing is kept: the box shows it as words,
            // while the model and the file hold 0.
            page.pictureStore()->setValue(0);
            QCOMPARE(page.pictureStore()->text(), QStringLiteral("不保留"));
            QCOMPARE(first.options.snapshot().pictureStoreMegabytes, 0);
            QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        }
        SettingsFile written(settingsPath());
        QCOMPARE(written.read(kSectionPictures, kKeyPictureStore), std::string("0"));
        // Replaces the saved 0 directly in the file, so the second session has to load a value
        // that the page did not write.
        QVERIFY(written.write({{kSectionPictures, kKeyPictureStore, "512"}}));

        Session second(settingsPath());
        OptionsPage& page = *second.page;
        page.loadSettings();
        QCOMPARE(page.pictureStore()->value(), 512);
        QCOMPARE(second.options.snapshot().pictureStoreMegabytes, 512);
    }

    // The wheel turned over a spin box is left to the page, which scrolls as the seller
    // meant; the box takes the wheel only once it has the focus. (A wheel event the box
    // leaves unaccepted goes on to the widgets under it.)
    void theWheelIsLeftToThePageUntilASpinBoxHasTheFocus() {
        Session session(settingsPath());
        session.page->show();
        // The boxes can take the keyboard focus only in a window that is really up.
        QVERIFY(QTest::qWaitForWindowExposed(session.page.get()));
        for (QSpinBox* box :
             {session.page->pace(), session.page->checkWait(), session.page->pictureStore()}) {
            // A value away from the lower end leaves room for the wheel to bring it down.
            box->setValue(500);
            const auto turnWheelOver = [box] {
                const QPointF at(box->width() / 2.0, box->height() / 2.0);
                // The angle of -120 is one notch towards the user, which lowers a spin box that
                // accepts it.
                QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                // sendEvent() delivers at once, so the accepted flag can be read straight after
                // it.
                QApplication::sendEvent(box, &wheel);
                return wheel.isAccepted();
            };

            QVERIFY(!box->hasFocus());
            QVERIFY(!turnWheelOver());
            QCOMPARE(box->value(), 500);

            box->setFocus(Qt::MouseFocusReason);
            // Focus may arrive only after the window system has made the window active, hence the
            // wait.
            QTRY_VERIFY(box->hasFocus());
            QVERIFY(turnWheelOver());
            // Only the direction is checked, so the boxes are free to have different step sizes.
            QVERIFY(box->value() < 500);
            box->clearFocus();
        }
    }

    // Widgets may be touched only on the GUI thread, so a change made on the worker has to be
    // passed over through the event loop. The box is therefore polled with QTRY_VERIFY, which runs
    // that loop, and a plain check right after join() could come too early.
    void modelChangesFromAnotherThreadReachTheWidgets() {
        Session run(settingsPath());
        std::thread worker([&] { run.options.setDownloadDescriptionPictures(true); });
        worker.join();
        QTRY_VERIFY(run.page->downloadPictures()->isChecked());
    }
};

QUOBIX_GUI_TEST_MAIN(OptionsPageTest)
#include "options_page_test.moc"
