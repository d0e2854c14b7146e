#pragma once
// The options tab "配置". Its controls are bound live to the core's Options model: every
// change goes to the model at once, and every change of the model (load, add mapping,
// another thread) shows in the controls. Options that differ from the settings file as last
// loaded or saved are marked "未保存"; before a run starts or the program ends the seller
// saves them or goes back to the saved ones (settleUnsavedChanges), so that a run never uses
// options the next start of the program would not have.

#include <QWidget>

#include "shell/options.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QLabel;
class QRadioButton;
class QSpinBox;

namespace quobix {

class DialogProvider;
class SettingsFile;

class OptionsPage : public QWidget {
    Q_OBJECT
public:
    OptionsPage(Options& options, SettingsFile& settings, DialogProvider& dialogs,
                QWidget* parent = nullptr);
    ~OptionsPage() override;

    // Load settings: once at start-up, after the main window's toolbar is built.
    void loadSettings();
    // "保存配置".
    void saveSettings();
    // "添加一个新属性匹配".
    void addMapping();

    // Whether an option differs from the settings file as last loaded or saved.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // With unsaved changes, asks "保存" / "不保存" / "取消": "保存" saves them, "不保存" goes
    // back to the options of the settings file. False when the seller answered "取消", or
    // the save was refused or failed (its message says why): the caller then does nothing.
    bool settleUnsavedChanges();

    QCheckBox* downloadPictures() const { return m_downloadPictures; }
    QCheckBox* mobileDescription() const { return m_mobileDescription; }
    QCheckBox* customToStandard() const { return m_customToStandard; }
    QRadioButton* hyperlinkRadio(HyperlinkMode mode) const;
    QLineEdit* replacementLink() const { return m_replacementLink; }
    QPlainTextEdit* attributeMappings() const { return m_mappings; }
    QLineEdit* sourceName() const { return m_sourceName; }
    QLineEdit* taobaoName() const { return m_taobaoName; }
    QPushButton* addMappingButton() const { return m_addMapping; }
    QRadioButton* alibabaPackage() const { return m_alibabaPackage; }
    QRadioButton* taobaoPackage() const { return m_taobaoPackage; }
    QCheckBox* loginWindowOnce() const { return m_loginOnce; }
    QPushButton* saveButton() const { return m_save; }
    QSpinBox* pace() const { return m_pace; }
    QSpinBox* checkWait() const { return m_checkWait; }
    QCheckBox* incompleteToPackage() const { return m_incompleteToPackage; }
    QCheckBox* skipCopied() const { return m_skipCopied; }
    QSpinBox* pictureStore() const { return m_pictureStore; }
    QLineEdit* keepPagesFolder() const { return m_keepPagesFolder; }
    QLabel* unsavedLabel() const { return m_unsavedLabel; }

signals:
    void unsavedChangesChanged(bool unsaved);

private:
    void showOptions();
    // The options as they stand become the saved ones.
    void markSaved();
    void updateUnsavedMark();

    // The stored options as last loaded or saved.
    OptionsSnapshot m_saved;
    bool m_unsaved = false;

    Options& m_options;
    SettingsFile& m_settings;
    DialogProvider& m_dialogs;
    int m_listenerId = 0;

    QCheckBox* m_downloadPictures;
    QCheckBox* m_mobileDescription;
    QCheckBox* m_customToStandard;
    QButtonGroup* m_hyperlinkGroup;
    QLineEdit* m_replacementLink;
    QPlainTextEdit* m_mappings;
    QLineEdit* m_sourceName;
    QLineEdit* m_taobaoName;
    QPushButton* m_addMapping;
    QButtonGroup* m_packageGroup;
    QRadioButton* m_alibabaPackage;
    QRadioButton* m_taobaoPackage;
    QCheckBox* m_loginOnce;
    QPushButton* m_save;
    // 长时间采集
    QSpinBox* m_pace;
    QSpinBox* m_checkWait;
    QCheckBox* m_incompleteToPackage;
    QLineEdit* m_keepPagesFolder;
    QCheckBox* m_skipCopied;
    QSpinBox* m_pictureStore;
    QLabel* m_unsavedLabel;
};

// The question about unsaved options and its buttons, in their order.
inline constexpr const char* kUnsavedOptionsTitle = "提示";
inline constexpr const char* kUnsavedOptionsText =
    "“配置”页的设置已修改，还没有保存。\r\n点<保存>保存后继续；点<不保存>放弃修改，"
    "恢复已保存的设置后继续；点<取消>返回。";
inline constexpr const char* kUnsavedOptionsButtons[] = {"保存", "不保存", "取消"};
// The mark of an options tab with unsaved changes.
inline constexpr const char* kUnsavedMark = "未保存";

}  // namespace quobix
