#pragma once
// The generation wizard "生成向导", opened before every fresh Taobao Assistant run. It is
// created afresh for each opening and shows the seller's last confirmed choices; "确认" keeps
// them in the settings file for the next program start. While the price rule is not one the
// core's confirmWizard takes, the reason shows under it and "确认" stays off.

#include <QDialog>
#include <optional>
#include <string>

#include "session/price_example.h"
#include "shell/wizard_options.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quobix {

class DialogProvider;
class SettingsFile;

class GenerationWizard : public QDialog {
    Q_OBJECT
public:
    // Shows `last`, the choices of the last "确认". `settings`: where "确认" keeps the choices;
    // nullptr keeps them for this program run only.
    GenerationWizard(const WizardOptions& last, DialogProvider& dialogs,
                     SettingsFile* settings = nullptr, QWidget* parent = nullptr);

    // The seller's answer once the window has closed: the choices of "确认", std::nullopt
    // after "取消" (or Escape), the last choices after the close box.
    const std::optional<WizardOptions>& answer() const { return m_answer; }

    // The first page as the user left it.
    WizardPage page() const;
    // Puts a page state into the controls (the state's last choices at every opening).
    void showPage(const WizardPage& page);

    QCheckBox* removeBrandWords() const { return m_removeBrandWords; }
    QCheckBox* brandToOther() const { return m_brandToOther; }
    QCheckBox* hiddenSourceLink() const { return m_hiddenSourceLink; }
    QCheckBox* swapPictures() const { return m_swapPictures; }
    QCheckBox* priceAdjustment() const { return m_priceAdjustment; }
    QComboBox* priceOperator() const { return m_operator; }
    QLineEdit* priceNumber() const { return m_number; }
    QComboBox* priceRounding() const { return m_rounding; }
    // Why the price rule is refused; hidden while there is nothing to say.
    QLabel* priceRuleReason() const { return m_reason; }
    // What the rule on the page does to the example price; hidden while there is no rule.
    QLabel* priceRuleExample() const { return m_example; }
    // The price the example shows (the Item list's first row's, session/price_example.h).
    void setExamplePrice(const std::string& price);
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTabWidget* pages() const { return m_pages; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();
    void cancel();
    // The reason and "确认" after every change of the page.
    void checkPage();

    WizardOptions m_last;
    std::optional<WizardOptions> m_answer;
    DialogProvider& m_dialogs;
    SettingsFile* m_settings;
    QTabWidget* m_pages;
    QCheckBox* m_removeBrandWords;
    QCheckBox* m_brandToOther;
    QCheckBox* m_hiddenSourceLink;
    QCheckBox* m_swapPictures;
    QCheckBox* m_priceAdjustment;
    QComboBox* m_operator;
    QLineEdit* m_number;
    QComboBox* m_rounding;
    QLabel* m_reason;
    QLabel* m_example;
    std::string m_examplePrice = kExamplePrice;
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

}  // namespace quobix
