#include "gui/options_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QThread>
#include <QVBoxLayout>

#include "gui/dialog_provider.h"
#include "gui/focus_wheel_spin_box.h"
#include "shell/settings_file.h"

namespace quobix {
namespace {

const char* kNoteText =
    "说明： 1、生成商机助理数据包时,建议不选下载描述图片,因为现在商机助理暂不           "
    "支持本地图片！\r\n       2、生成淘宝助理数据包导入淘宝助理后,可能需要补齐部分不能自动匹配 "
    "          的属性。这是因为复制源——阿里巴巴的宝贝数据结构，和淘宝不同引起。";

// The options the settings file keeps, for telling whether they differ from the saved ones:
// the login box is not stored, and the package kind in use follows the selection only when
// saved.
OptionsSnapshot storedPart(OptionsSnapshot options, const OptionsSnapshot& saved) {
    // Copying both fields from the baseline makes them compare equal, so ticking the login box or
    // a change of the package kind in use does not by itself raise the unsaved mark.
    options.loginWindowOnce = saved.loginWindowOnce;
    options.packageKind = saved.packageKind;
    return options;
}

// The model keeps the mappings with CR LF line breaks; the text box works with LF.
QString mappingsForDisplay(const std::string& text) {
    // showOptions compares this result with the box's own text. With CR LF left in, "a\r\nb" would
    // differ from the box's "a\nb" each time, and typing would reset the text and the cursor.
    return QString::fromStdString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

OptionsPage::OptionsPage(Options& options, SettingsFile& settings, DialogProvider& dialogs,
                         QWidget* parent)
    : QWidget(parent),
      m_options(options),
      m_settings(settings),
      m_dialogs(dialogs),
      m_downloadPictures(new QCheckBox(QStringLiteral("下载描述图片"), this)),
      m_mobileDescription(new QCheckBox(
          QStringLiteral("自动生成手机详（仅在下载描述图片及生成淘宝数据包时有效）"), this)),
      m_customToStandard(new QCheckBox(
          QStringLiteral("自定义销售属性自动转标准属性（发现采集的宝贝没有销售属性的情况下用）"),
          this)),
      m_hyperlinkGroup(new QButtonGroup(this)),
      m_replacementLink(new QLineEdit(this)),
      m_mappings(new QPlainTextEdit(this)),
      m_sourceName(new QLineEdit(this)),
      m_taobaoName(new QLineEdit(this)),
      m_addMapping(new QPushButton(QStringLiteral("添加一个新属性匹配"), this)),
      m_packageGroup(new QButtonGroup(this)),
      m_alibabaPackage(new QRadioButton(QStringLiteral("生成阿里巴巴商机助理数据包"), this)),
      m_taobaoPackage(new QRadioButton(QStringLiteral("生成淘宝助理5.X数据"), this)),
      m_loginOnce(new QCheckBox(QStringLiteral("登陆窗口只弹出一次，未关闭软件前不再弹出"), this)),
      m_save(new QPushButton(QStringLiteral("保存配置"), this)),
      m_pace(new FocusWheelSpinBox(this)),
      m_checkWait(new FocusWheelSpinBox(this)),
      m_incompleteToPackage(new QCheckBox(
          QStringLiteral("不完整的宝贝（缺少价格、主图、库存或类目）也生成数据包"), this)),
      m_keepPagesFolder(new QLineEdit(this)),
      m_skipCopied(new QCheckBox(QStringLiteral("跳过已复制过的宝贝（货源目录中有记录的）"), this)),
      m_pictureStore(new FocusWheelSpinBox(this)),

      m_unsavedLabel(new QLabel(QString::fromUtf8(kUnsavedMark), this)) {
    setObjectName(QStringLiteral("配置"));
    m_replacementLink->setObjectName(QStringLiteral("替换链接"));
    m_mappings->setObjectName(QStringLiteral("属性匹配"));
    m_mappings->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_mappings->setTabChangesFocus(true);

    // 图片选项
    auto* pictures = new QGroupBox(QStringLiteral("图片选项"), this);
    auto* picturesLayout = new QHBoxLayout(pictures);
    picturesLayout->addWidget(m_downloadPictures);
    picturesLayout->addSpacing(16);
    picturesLayout->addWidget(m_mobileDescription);
    picturesLayout->addStretch(1);
    // The picture store: pictures fetched before are asked for again only if they changed.
    m_pictureStore->setObjectName(QStringLiteral("图片缓存"));
    m_pictureStore->setRange(0, kMaxPictureStoreMegabytes);
    m_pictureStore->setSingleStep(256);
    m_pictureStore->setSpecialValueText(QStringLiteral("不保留"));
    m_pictureStore->setSuffix(QStringLiteral(" MB"));
    picturesLayout->addWidget(
        new QLabel(QStringLiteral("保留下载过的图片（再次采集时只下载改动过的），最多"), this));
    picturesLayout->addWidget(m_pictureStore);

    // 特殊选项: custom sale properties, link handling, attribute mappings.
    auto* special = new QGroupBox(QStringLiteral("特殊选项"), this);
    auto* specialLayout = new QGridLayout(special);
    specialLayout->addWidget(m_customToStandard, 0, 0, 1, 2);
    auto* links = new QVBoxLayout;
    const std::pair<HyperlinkMode, const char*> hyperlinkRadios[] = {
        {HyperlinkMode::Keep, "不处理描述中的超链接"},
        {HyperlinkMode::Remove, "自动去除描述中超链接"},
        {HyperlinkMode::Replace, "将描述中超链接替换为："},
    };
    for (const auto& [mode, caption] : hyperlinkRadios) {
        auto* radio = new QRadioButton(QString::fromUtf8(caption), this);
        m_hyperlinkGroup->addButton(radio, static_cast<int>(mode));
        links->addWidget(radio);
    }
    links->addWidget(m_replacementLink);
    links->addStretch(1);
    specialLayout->addLayout(links, 1, 0);

    auto* mapping = new QGridLayout;
    mapping->addWidget(m_mappings, 0, 0, 1, 2);
    mapping->addWidget(new QLabel(QStringLiteral("1688属性名"), this), 1, 0);
    mapping->addWidget(m_sourceName, 1, 1);
    mapping->addWidget(new QLabel(QStringLiteral("淘宝属性名"), this), 2, 0);
    mapping->addWidget(m_taobaoName, 2, 1);
    mapping->addWidget(m_addMapping, 3, 0, 1, 2);
    specialLayout->addLayout(mapping, 1, 1);
    specialLayout->setColumnStretch(0, 1);
    specialLayout->setColumnStretch(1, 1);

    // 生成选项
    auto* output = new QGroupBox(QStringLiteral("生成选项"), this);
    auto* outputLayout = new QVBoxLayout(output);
    m_packageGroup->addButton(m_alibabaPackage, packageKindNumber(PackageKind::Alibaba));
    m_packageGroup->addButton(m_taobaoPackage, packageKindNumber(PackageKind::Taobao));
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(m_alibabaPackage);
    kinds->addWidget(m_taobaoPackage);
    kinds->addStretch(1);
    outputLayout->addLayout(kinds);
    outputLayout->addWidget(m_loginOnce);

    // 长时间采集: pacing, waiting out the marketplace's check, incomplete rows, kept pages.
    auto* longRuns = new QGroupBox(QStringLiteral("长时间采集"), this);
    auto* longRunsLayout = new QGridLayout(longRuns);
    m_pace->setObjectName(QStringLiteral("请求间隔"));
    m_pace->setRange(0, kMaxPaceMilliseconds);
    m_pace->setSingleStep(100);
    m_pace->setSpecialValueText(QStringLiteral("不限"));
    m_pace->setSuffix(QStringLiteral(" 毫秒"));
    m_checkWait->setObjectName(QStringLiteral("验证码等待"));
    m_checkWait->setRange(0, kMaxCheckWaitSeconds);
    m_checkWait->setSingleStep(30);
    m_checkWait->setSpecialValueText(QStringLiteral("暂停，等我输入验证码"));
    m_checkWait->setSuffix(QStringLiteral(" 秒"));
    m_keepPagesFolder->setObjectName(QStringLiteral("问题详情页文件夹"));
    m_keepPagesFolder->setPlaceholderText(QStringLiteral("不保存"));
    longRunsLayout->addWidget(new QLabel(QStringLiteral("两次页面请求至少间隔"), this), 0, 0);
    longRunsLayout->addWidget(m_pace, 0, 1);
    longRunsLayout->addWidget(new QLabel(QStringLiteral("遇到验证码拦截时自动等待"), this), 1, 0);
    longRunsLayout->addWidget(m_checkWait, 1, 1);
    longRunsLayout->addWidget(m_incompleteToPackage, 2, 0, 1, 2);
    longRunsLayout->addWidget(new QLabel(QStringLiteral("保存问题详情页到文件夹"), this), 3, 0);
    longRunsLayout->addWidget(m_keepPagesFolder, 3, 1);
    longRunsLayout->addWidget(m_skipCopied, 4, 0, 1, 2);
    longRunsLayout->setColumnStretch(1, 1);

    auto* note = new QLabel(this);
    note->setObjectName(QStringLiteral("说明"));
    note->setTextFormat(Qt::PlainText);
    note->setText(
        QString::fromUtf8(kNoteText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    note->setWordWrap(true);
    note->setFrameShape(QFrame::StyledPanel);
    note->setMargin(4);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_unsavedLabel->setObjectName(QStringLiteral("未保存"));
    m_unsavedLabel->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    m_unsavedLabel->hide();
    auto* saving = new QVBoxLayout;
    saving->addStretch(1);
    saving->addWidget(m_unsavedLabel, 0, Qt::AlignHCenter);
    saving->addWidget(m_save);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(note, 1);
    bottom->addLayout(saving);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addWidget(pictures);
    layout->addWidget(special, 1);
    layout->addWidget(output);
    layout->addWidget(longRuns);
    layout->addLayout(bottom);

    m_saved = m_options.snapshot();
    showOptions();

    // Controls to model: at once, saved or not.
    connect(m_downloadPictures, &QCheckBox::toggled, this,
            [this](bool on) { m_options.setDownloadDescriptionPictures(on); });
    connect(m_mobileDescription, &QCheckBox::toggled, this,
            [this](bool on) { m_options.setMakeMobileDescription(on); });
    connect(m_customToStandard, &QCheckBox::toggled, this,
            [this](bool on) { m_options.setCustomToStandard(on); });
    connect(m_hyperlinkGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            m_options.setHyperlinkMode(static_cast<HyperlinkMode>(id));
        }
    });
    connect(m_replacementLink, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_options.setReplacementLink(text.toStdString()); });
    connect(m_mappings, &QPlainTextEdit::textChanged, this, [this] {
        // The model brings the box's line breaks to its own form.
        m_options.setAttributeMappings(m_mappings->toPlainText().toStdString());
    });
    connect(m_packageGroup, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked) {
            m_options.setPackageKindSelection(packageKindOfNumber(id));
        }
    });
    connect(m_loginOnce, &QCheckBox::toggled, this,
            [this](bool on) { m_options.setLoginWindowOnce(on); });
    connect(m_pace, &QSpinBox::valueChanged, this,
            [this](int value) { m_options.setPaceMilliseconds(value); });
    connect(m_checkWait, &QSpinBox::valueChanged, this,
            [this](int value) { m_options.setCheckWaitSeconds(value); });
    connect(m_incompleteToPackage, &QCheckBox::toggled, this,
            [this](bool on) { m_options.setIncompleteToPackage(on); });
    connect(m_skipCopied, &QCheckBox::toggled, this,
            [this](bool on) { m_options.setSkipCopied(on); });
    connect(m_pictureStore, &QSpinBox::valueChanged, this,
            [this](int value) { m_options.setPictureStoreMegabytes(value); });
    connect(m_keepPagesFolder, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_options.setKeepPagesFolder(text.toStdString()); });
    connect(m_addMapping, &QPushButton::clicked, this, &OptionsPage::addMapping);
    connect(m_save, &QPushButton::clicked, this, &OptionsPage::saveSettings);

    // Model to controls, from whichever thread changed it.
    m_listenerId = m_options.addListener([this] {
        if (QThread::currentThread() == thread()) {
            showOptions();
        } else {
            QMetaObject::invokeMethod(this, &OptionsPage::showOptions, Qt::QueuedConnection);
        }
    });
}

OptionsPage::~OptionsPage() {
    // The listener captures this page, so it must go before the page does; the model must
    // therefore still exist here. Qt itself drops queued showOptions calls for a destroyed object.
    m_options.removeListener(m_listenerId);
}

QRadioButton* OptionsPage::hyperlinkRadio(HyperlinkMode mode) const {
    // Gives nullptr when the group has no button with that id.
    return qobject_cast<QRadioButton*>(m_hyperlinkGroup->button(static_cast<int>(mode)));
}

void OptionsPage::loadSettings() {
    m_options.load(m_settings);
    // The baseline has to be taken after the load; taken earlier, it would make the loaded values
    // look like unsaved edits.
    markSaved();
}

void OptionsPage::saveSettings() {
    const UserMessage message = m_options.save(m_settings);
    // A refused save ("请填写待替换链接！") wrote only part of the keys; a failed one none.
    if (message.text == kMessageSaved) {
        // Only the success message moves the baseline. After any other outcome the mark stays, and
        // settleUnsavedChanges relies on that to tell that the save did not go through.
        markSaved();
    }
    showMessage(m_dialogs, this, message);
}

bool OptionsPage::settleUnsavedChanges() {
    if (!m_unsaved) {
        return true;
    }
    QStringList buttons;
    for (const char* caption : kUnsavedOptionsButtons) {
        buttons << QString::fromUtf8(caption);
    }
    switch (m_dialogs.choose(this, QString::fromUtf8(kUnsavedOptionsTitle),
                             QString::fromUtf8(kUnsavedOptionsText), buttons, 0)) {
        case 0:
            saveSettings();
            return !m_unsaved;
        case 1:
            loadSettings();
            return true;
        default:
            return false;
    }
}

void OptionsPage::markSaved() {
    // The whole snapshot is kept, including the two fields that storedPart levels out. It must
    // follow the load or save, since saving can change the package kind in use.
    m_saved = m_options.snapshot();
    updateUnsavedMark();
}

void OptionsPage::updateUnsavedMark() {
    // Compares values and does not record that something was touched: with a saved interval of 0,
    // setting 500 raises the mark, and going back to 0 clears it without saving.
    const bool unsaved = storedPart(m_options.snapshot(), m_saved) != m_saved;
    // showOptions calls this after each model change, so without the early return the signal would
    // go out on every keystroke instead of only when the state flips.
    if (unsaved == m_unsaved) {
        return;
    }
    m_unsaved = unsaved;
    m_unsavedLabel->setVisible(unsaved);
    emit unsavedChangesChanged(unsaved);
}

void OptionsPage::addMapping() {
    const auto refusal = m_options.addMapping(m_sourceName->text().toStdString(),
                                              m_taobaoName->text().toStdString());
    // A refusal leaves both name boxes filled so that the entry can be corrected. On success the
    // new line reaches the mappings box through the model's listener, not from here.
    if (refusal) {
        showMessage(m_dialogs, this, *refusal);
        return;
    }
    m_sourceName->clear();
    m_taobaoName->clear();
}

void OptionsPage::showOptions() {
    const OptionsSnapshot options = m_options.snapshot();
    // Writing the controls must not echo back into the model as a change of its own.
    const QSignalBlocker blockDownload(m_downloadPictures);
    const QSignalBlocker blockMobile(m_mobileDescription);
    const QSignalBlocker blockCustom(m_customToStandard);
    const QSignalBlocker blockLinks(m_hyperlinkGroup);
    const QSignalBlocker blockReplacement(m_replacementLink);
    const QSignalBlocker blockMappings(m_mappings);
    const QSignalBlocker blockKinds(m_packageGroup);
    const QSignalBlocker blockLogin(m_loginOnce);
    const QSignalBlocker blockPace(m_pace);
    const QSignalBlocker blockCheckWait(m_checkWait);
    const QSignalBlocker blockIncomplete(m_incompleteToPackage);
    const QSignalBlocker blockKeepPages(m_keepPagesFolder);
    const QSignalBlocker blockSkipCopied(m_skipCopied);
    const QSignalBlocker blockPictureStore(m_pictureStore);

    m_downloadPictures->setChecked(options.downloadDescriptionPictures);
    m_mobileDescription->setChecked(options.makeMobileDescription);
    m_customToStandard->setChecked(options.customToStandard);
    if (QAbstractButton* radio =
            m_hyperlinkGroup->button(static_cast<int>(options.hyperlinkMode))) {
        radio->setChecked(true);
    }
    const QString link = QString::fromStdString(options.replacementLink);
    if (m_replacementLink->text() != link) {
        m_replacementLink->setText(link);
    }
    // Only a text that really differs is put back, so typing keeps its cursor.
    if (const QString shown = mappingsForDisplay(options.attributeMappings);
        shown != m_mappings->toPlainText()) {
        m_mappings->setPlainText(shown);
        m_mappings->moveCursor(QTextCursor::End);
    }
    (options.packageKindSelection == PackageKind::Alibaba ? m_alibabaPackage : m_taobaoPackage)
        ->setChecked(true);
    m_loginOnce->setChecked(options.loginWindowOnce);
    m_pace->setValue(options.paceMilliseconds);
    m_checkWait->setValue(options.checkWaitSeconds);
    m_incompleteToPackage->setChecked(options.incompleteToPackage);
    m_skipCopied->setChecked(options.skipCopied);
    m_pictureStore->setValue(options.pictureStoreMegabytes);
    // The model trims the folder; a box being typed in keeps its text and cursor.
    if (const QString folder = QString::fromStdString(options.keepPagesFolder);
        m_keepPagesFolder->text().trimmed() != folder) {
        m_keepPagesFolder->setText(folder);
    }
    updateUnsavedMark();
}

}  // namespace quobix
