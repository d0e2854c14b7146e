#pragma once
// "预览": what the next run would make of one row of the Item list, shown before any run:
// the final title, the price, the variants with their prices, the categories and properties,
// the finished description, and the pictures the package would get, as thumbnails. The
// preview runs on a thread of its own (Harvests::startPreview); the dialog can be closed at
// any time, which abandons it.

#include <QDialog>
#include <memory>

#include "session/offer_preview.h"

class QLabel;
class QPlainTextEdit;
class QTableWidget;
class QVBoxLayout;
class QWidget;

namespace quobix {

class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(const QString& offerId, QWidget* parent = nullptr);
    ~PreviewDialog() override;  // abandons the preview when it still runs

    // The preview this dialog waits for; abandoned when the dialog closes first.
    void setTicket(std::shared_ptr<PreviewTicket> ticket) { m_ticket = std::move(ticket); }

    // The preview's result, on the UI thread.
    void showPreview(const OfferPreview& preview);
    bool hasResult() const { return m_hasResult; }

    QLabel* statusLabel() const { return m_status; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* priceLabel() const { return m_price; }
    QLabel* categoryLabel() const { return m_category; }
    QLabel* propertiesLabel() const { return m_properties; }
    QTableWidget* variantTable() const { return m_variants; }
    QPlainTextEdit* descriptionBox() const { return m_description; }
    QWidget* pictureStrip() const { return m_pictures; }

private:
    void showPictures(const std::vector<PreviewPicture>& pictures);

    std::shared_ptr<PreviewTicket> m_ticket;
    bool m_hasResult = false;
    QLabel* m_status;
    QWidget* m_details;
    QLabel* m_title;
    QLabel* m_price;
    QLabel* m_category;
    QLabel* m_properties;
    QTableWidget* m_variants;
    QPlainTextEdit* m_description;
    QWidget* m_pictures;
};

}  // namespace quobix
