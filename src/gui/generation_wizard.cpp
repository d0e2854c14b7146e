#include "gui/generation_wizard.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "gui/dialog_provider.h"
#include "shell/settings_file.h"

namespace quobix {

namespace {

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

GenerationWizard::GenerationWizard(const WizardOptions& last, DialogProvider& dialogs,
                                   SettingsFile* settings, QWidget* parent)
    : QDialog(parent),
      m_last(last),
      m_answer(last),
      m_dialogs(dialogs),
      m_settings(settings),
      m_pages(new QTabWidget(this)),
      m_removeBrandWords(new QCheckBox(QStringLiteral("去除标题中的品牌及违规词"))),
      m_brandToOther(new QCheckBox(QStringLiteral("品牌改为“other/其他”"))),
      m_hiddenSourceLink(new QCheckBox(QStringLiteral("在描述末尾加上原宝贝链接（透明方式隐藏）"))),
      m_swapPictures(new QCheckBox(QStringLiteral("第1张主图与第3张主图交换"))),
      m_priceAdjustment(new QCheckBox(QStringLiteral("调整价格"))),
      m_operator(new QComboBox),
      m_number(new QLineEdit),
      m_rounding(new QComboBox),
      m_reason(new QLabel),
      m_example(new QLabel),
      m_cancel(new QPushButton(QStringLiteral("取消"), this)),
      m_confirm(new QPushButton(QStringLiteral("确认"), this)) {
    setObjectName(QStringLiteral("生成向导"));
    setWindowTitle(QString::fromUtf8(kWizardTitle));
    setModal(true);

    // The lists hold the items in the order of kPriceOperations and kPriceRoundings: an
    // index is the typed choice.
    for (const PriceOperation operation : kPriceOperations) {
        m_operator->addItem(fromUtf8(priceOperationText(operation)));
    }
    for (const PriceRounding rounding : kPriceRoundings) {
        m_rounding->addItem(fromUtf8(priceRoundingText(rounding)));
    }
    m_operator->setObjectName(QStringLiteral("运算"));
    m_number->setObjectName(QStringLiteral("调整数"));
    m_rounding->setObjectName(QStringLiteral("取整"));
    m_rounding->setMinimumContentsLength(8);
    m_reason->setObjectName(QStringLiteral("调整价格提示"));
    m_reason->setWordWrap(true);
    m_reason->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_reason->hide();
    m_example->setObjectName(QStringLiteral("调整价格示例"));
    m_example->hide();
    // The empty entry keeps its caption; the seller learns what it does on hover and from
    // the example.
    m_rounding->setItemData(static_cast<int>(PriceRounding::Cents),
                            fromUtf8(std::string("空白：") + kCentsRoundingWord), Qt::ToolTipRole);

    auto* first = new QWidget;
    auto* options = new QVBoxLayout(first);
    options->addWidget(m_removeBrandWords);
    options->addWidget(m_brandToOther);
    options->addWidget(m_hiddenSourceLink);
    options->addWidget(m_swapPictures);
    auto* price = new QHBoxLayout;
    price->addWidget(m_priceAdjustment);
    price->addWidget(m_operator);
    price->addWidget(m_number);
    price->addWidget(m_rounding);
    price->addStretch(1);
    options->addLayout(price);
    options->addWidget(m_reason);
    options->addWidget(m_example);
    options->addStretch(1);
    // The wizard has no picture-space page: no part of a run reads upload settings, and
    // controls that do nothing would only mislead.
    m_pages->addTab(first, QStringLiteral("第一步，宝贝重组选项设置"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);

    m_confirm->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    connect(m_confirm, &QPushButton::clicked, this, &GenerationWizard::confirm);
    connect(m_cancel, &QPushButton::clicked, this, &GenerationWizard::cancel);

    connect(m_priceAdjustment, &QCheckBox::toggled, this, &GenerationWizard::checkPage);
    connect(m_operator, &QComboBox::currentIndexChanged, this, &GenerationWizard::checkPage);
    connect(m_number, &QLineEdit::textChanged, this, &GenerationWizard::checkPage);
    connect(m_rounding, &QComboBox::currentIndexChanged, this, &GenerationWizard::checkPage);

    showPage(wizardPageOf(m_last));
    checkPage();
}

WizardPage GenerationWizard::page() const {
    WizardPage page;
    page.removeBrandWords = m_removeBrandWords->isChecked();
    page.brandToOther = m_brandToOther->isChecked();
    page.hiddenSourceLink = m_hiddenSourceLink->isChecked();
    page.swapPictures1And3 = m_swapPictures->isChecked();
    page.priceAdjustment = m_priceAdjustment->isChecked();
    page.operation = kPriceOperations.at(static_cast<std::size_t>(m_operator->currentIndex()));
    page.numberText = m_number->text().toStdString();
    page.rounding = kPriceRoundings.at(static_cast<std::size_t>(m_rounding->currentIndex()));
    return page;
}

void GenerationWizard::showPage(const WizardPage& page) {
    m_removeBrandWords->setChecked(page.removeBrandWords);
    m_brandToOther->setChecked(page.brandToOther);
    m_hiddenSourceLink->setChecked(page.hiddenSourceLink);
    m_swapPictures->setChecked(page.swapPictures1And3);
    m_priceAdjustment->setChecked(page.priceAdjustment);
    m_operator->setCurrentIndex(static_cast<int>(page.operation));
    m_number->setText(QString::fromStdString(page.numberText));
    m_rounding->setCurrentIndex(static_cast<int>(page.rounding));
}

void GenerationWizard::checkPage() {
    const auto outcome = confirmWizard(page(), m_last);
    const auto* refusal = std::get_if<UserMessage>(&outcome);
    m_reason->setText(refusal != nullptr ? QString::fromStdString(refusal->text) : QString());
    m_reason->setVisible(refusal != nullptr);
    m_confirm->setEnabled(refusal == nullptr);
    const std::string example = quobix::priceRuleExample(page(), m_examplePrice);
    m_example->setText(QString::fromStdString(example));
    m_example->setVisible(!example.empty());
}

void GenerationWizard::setExamplePrice(const std::string& price) {
    m_examplePrice = price;
    checkPage();
}

void GenerationWizard::confirm() {
    auto outcome = confirmWizard(page(), m_last);
    auto* options = std::get_if<WizardOptions>(&outcome);
    if (options == nullptr) {
        checkPage();  // "确认" is off while the page is refused; it says why
        return;
    }
    m_answer = *options;
    if (m_settings != nullptr) {
        // The run goes on with the choices either way; the seller learns that the next start
        // will not show them.
        if (const Status kept = saveWizardOptions(*m_settings, *m_answer); !kept) {
            showMessage(m_dialogs, this,
                        UserMessage{"向导选项没有保存：" + kept.failure().message,
                                    kDefaultMessageTitle, true});
        }
    }
    accept();
}

void GenerationWizard::cancel() {
    m_answer.reset();
    reject();
}

void GenerationWizard::keyPressEvent(QKeyEvent* event) {
    // Escape means "do not start", as "取消" does. The close box alone keeps the run going
    // with the options of the last "确认".
    if (event->key() == Qt::Key_Escape) {
        // QDialog's own Escape handling would only reject the dialog and leave the state
        // uninformed, so the key is caught here and not passed on.
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace quobix
