#include "gui/preview_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace quobix {
namespace {

// In pixels. It also caps the caption width and sets the strip height, so the three change
// together.
constexpr int kThumbnailSize = 96;

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

// Expects an outcome other than Harvested, since every path returns a failure text.
QString failureText(const OfferPreview& preview) {
    switch (preview.outcome) {
        case OfferOutcome::SecurityCheck:
            return QStringLiteral(
                "预览失败：遇到安全验证。请点IE图标打开登陆窗口输入验证码，"
                "关闭窗口后再预览。");
        case OfferOutcome::NoTitle:
            return QStringLiteral("预览失败：详情页上没有宝贝标题（宝贝已下架，或不是宝贝页面）。");
        case OfferOutcome::NoPage:
            return preview.reason.empty()
                       ? QStringLiteral(
                             "预览失败：没有得到宝贝详情页（宝贝ID不对，或网站没有回应）。")
                       : QStringLiteral("预览失败：") + text(preview.reason);
        // Listed instead of a default, so a compiler that checks enum switches can point out a new
        // outcome. These share the return below, which shows the bare prefix when the reason is
        // empty.
        case OfferOutcome::StageFailed:
        case OfferOutcome::Stopped:
        case OfferOutcome::Harvested:
            break;
    }
    return QStringLiteral("预览失败：") + text(preview.reason);
}

QString priceText(const OfferPreview& preview) {
    if (preview.kind == PackageKind::Taobao) {
        return preview.price.empty() ? QStringLiteral("（无）") : text(preview.price);
    }
    QStringList tiers;
    for (const InspectedTier& tier : preview.priceTiers) {
        tiers << text(tier.minimum) + QStringLiteral("起 ") + text(tier.price);
    }
    return tiers.isEmpty() ? QStringLiteral("（无）") : tiers.join(QStringLiteral("；"));
}

QString categoryText(const OfferPreview& preview) {
    const QString source =
        QStringLiteral("1688类目 ") +
        (preview.sourceCatId.empty() ? QStringLiteral("（无）") : text(preview.sourceCatId));
    if (preview.kind != PackageKind::Taobao) {
        return source;
    }
    return QStringLiteral("淘宝类目 ") +
           (preview.cid.empty() ? QStringLiteral("（未匹配）") : text(preview.cid)) +
           QStringLiteral("（") + source + QStringLiteral("）");
}

QString propertiesText(const OfferPreview& preview) {
    QStringList lines;
    for (const PreviewProperty& property : preview.properties) {
        lines << text(property.name) + QStringLiteral("：") + text(property.value);
    }
    return lines.isEmpty() ? QStringLiteral("（无）") : lines.join(QLatin1Char('\n'));
}

// The cell belongs to `parent`, and the image and caption belong to the cell, so the caller has
// nothing to delete.
QWidget* thumbnail(const PreviewPicture& picture, QWidget* parent) {
    auto* cell = new QWidget(parent);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* image = new QLabel(cell);
    image->setFixedSize(kThumbnailSize, kThumbnailSize);
    image->setAlignment(Qt::AlignCenter);
    image->setFrameShape(QFrame::Box);
    QPixmap pixmap;
    // The emptiness test comes first so the two failures get different texts: no bytes at all, or
    // bytes that Qt cannot decode as an image.
    if (!picture.bytes.empty() &&
        pixmap.loadFromData(reinterpret_cast<const uchar*>(picture.bytes.data()),
                            static_cast<uint>(picture.bytes.size()))) {
        // Fits the picture inside the square without distortion: 800 by 400 becomes 96 by 48,
        // centred by the label's alignment.
        image->setPixmap(pixmap.scaled(kThumbnailSize, kThumbnailSize, Qt::KeepAspectRatio,
                                       Qt::SmoothTransformation));
    } else {
        image->setText(picture.bytes.empty() ? QStringLiteral("下载失败")
                                             : QStringLiteral("不是图片"));
    }
    // Positions count from zero, so position 0 reads "主图1". Other pictures are captioned with
    // their value.
    auto* caption = new QLabel(
        picture.main ? QStringLiteral("主图%1").arg(picture.position + 1) : text(picture.value),
        cell);
    caption->setAlignment(Qt::AlignCenter);
    caption->setMaximumWidth(kThumbnailSize);
    // A long caption is cut at the thumbnail's width; the tooltip still gives it in full.
    caption->setToolTip(caption->text());
    layout->addWidget(image);
    layout->addWidget(caption);
    return cell;
}

QLabel* valueLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

}  // namespace

PreviewDialog::PreviewDialog(const QString& offerId, QWidget* parent)
    : QDialog(parent),
      m_status(new QLabel(this)),
      m_details(new QWidget(this)),
      m_title(valueLabel(m_details)),
      m_price(valueLabel(m_details)),
      m_category(valueLabel(m_details)),
      m_properties(valueLabel(m_details)),
      m_variants(new QTableWidget(0, 3, m_details)),
      m_description(new QPlainTextEdit(m_details)),
      m_pictures(new QWidget) {
    setObjectName(QStringLiteral("预览"));
    setWindowTitle(QStringLiteral("预览 ") + offerId);
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);

    m_status->setWordWrap(true);
    m_status->setText(
        QStringLiteral("正在读取宝贝 %1，与生成数据包时的处理相同（不写数据包、列表和图片）……")
            .arg(offerId));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("标题："), m_title);
    form->addRow(QStringLiteral("价格："), m_price);
    form->addRow(QStringLiteral("类目："), m_category);
    form->addRow(QStringLiteral("属性："), m_properties);

    m_variants->setObjectName(QStringLiteral("销售属性"));
    m_variants->setHorizontalHeaderLabels(
        {QStringLiteral("销售属性"), QStringLiteral("价格"), QStringLiteral("库存")});
    m_variants->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_variants->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_variants->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_variants->verticalHeader()->hide();
    m_variants->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The description as the package holds it, markup and all: shown as text, so that no
    // address in it is followed or loaded.
    m_description->setObjectName(QStringLiteral("描述"));
    m_description->setReadOnly(true);
    m_description->setMaximumHeight(120);

    m_pictures->setObjectName(QStringLiteral("图片"));
    new QHBoxLayout(m_pictures);
    auto* scroll = new QScrollArea(m_details);
    scroll->setWidget(m_pictures);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(kThumbnailSize + 60);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto* details = new QVBoxLayout(m_details);
    details->setContentsMargins(0, 0, 0, 0);
    details->addLayout(form);
    details->addWidget(new QLabel(QStringLiteral("销售属性（SKU）："), m_details));
    details->addWidget(m_variants, 1);
    details->addWidget(new QLabel(QStringLiteral("描述（数据包中的样子）："), m_details));
    details->addWidget(m_description);
    details->addWidget(new QLabel(QStringLiteral("数据包中的图片："), m_details));
    details->addWidget(scroll);
    m_details->hide();

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addWidget(m_details, 1);
    layout->addWidget(buttons);
    resize(620, 600);
}

PreviewDialog::~PreviewDialog() {
    // Null when no ticket was set or the result has already arrived.
    if (m_ticket) {
        m_ticket->abandon();
    }
}

void PreviewDialog::showPreview(const OfferPreview& preview) {
    m_hasResult = true;
    m_ticket.reset();
    if (preview.outcome != OfferOutcome::Harvested) {
        m_status->setText(failureText(preview));
        return;
    }
    QString status = QStringLiteral(
        "生成数据包时，这个宝贝将是下面的样子（按向导上次的选择和当前选项；"
        "没有写入数据包、列表或图片）：");
    if (!preview.missing.empty()) {
        status += QStringLiteral("\n这个宝贝不完整，缺少：") + text(preview.missing) +
                  QStringLiteral("（按选项仍写入数据包，但不能直接上架）。");
    }
    m_status->setText(status);
    m_title->setText(text(preview.title));
    m_price->setText(priceText(preview));
    m_category->setText(categoryText(preview));
    m_properties->setText(propertiesText(preview));

    m_variants->setRowCount(static_cast<int>(preview.variants.size()));
    for (int row = 0; row < m_variants->rowCount(); ++row) {
        const SkuVariant& variant = preview.variants[static_cast<std::size_t>(row)];
        QString values = text(variant.firstValue);
        if (!variant.secondValue.empty()) {
            values += QStringLiteral(" / ") + text(variant.secondValue);
        }
        m_variants->setItem(row, 0, new QTableWidgetItem(values));
        m_variants->setItem(row, 1, new QTableWidgetItem(text(variant.price)));
        m_variants->setItem(row, 2, new QTableWidgetItem(text(variant.stock)));
    }
    m_description->setPlainText(text(preview.description));
    showPictures(preview.pictures);
    m_details->show();
}

// Appends to the strip without clearing it, so it counts on finding the strip empty.
void PreviewDialog::showPictures(const std::vector<PreviewPicture>& pictures) {
    QLayout* row = m_pictures->layout();
    for (const PreviewPicture& picture : pictures) {
        row->addWidget(thumbnail(picture, m_pictures));
    }
    if (pictures.empty()) {
        row->addWidget(new QLabel(QStringLiteral("（没有图片）"), m_pictures));
    }
    // The stretch takes the spare width and keeps a few thumbnails at the left. addStretch belongs
    // to the box layouts, not to QLayout, hence the cast.
    static_cast<QHBoxLayout*>(row)->addStretch();
}

}  // namespace quobix
