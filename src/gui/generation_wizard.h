#pragma once
// The generation wizard "生成向导", opened before every fresh Taobao Assistant run. It is
// created afresh for each opening and shows the seller's last confirmed choices; "确认" keeps
// them in the settings file for the next program start. The rules of "确认" and "取消" are the
// core's WizardState.

#include <QDialog>

#include "shell/wizard_options.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace quobix {

class DialogProvider;
class SettingsFile;

class GenerationWizard : public QDialog {
    Q_OBJECT
public:
    // `settings`: where "确认" keeps the choices; nullptr keeps them for this program run only.
    GenerationWizard(WizardState& state, DialogProvider& dialogs, SettingsFile* settings = nullptr,
                     QWidget* parent = nullptr);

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
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QTabWidget* pages() const { return m_pages; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void confirm();
    void cancel();

    WizardState& m_state;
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
    QPushButton* m_cancel;
    QPushButton* m_confirm;
};

}  // namespace quobix
