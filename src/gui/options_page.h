#pragma once
// The options tab "配置". Its controls are bound live to the core's Options model: every
// change goes to the model at once (the next run item sees it, saved or not), and every
// change of the model (load, add mapping, another thread) shows in the controls.

#include <QWidget>

#include "shell/options.h"

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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
    QLineEdit* keepPagesFolder() const { return m_keepPagesFolder; }

private:
    void showOptions();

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
};

}  // namespace quobix
