#pragma once
// The strip under the toolbar that names the current mode: a picture background and one line
// of text.

#include <QWidget>

#include "gui/artwork.h"

namespace quobix {

class ModeBanner : public QWidget {
    Q_OBJECT
public:
    explicit ModeBanner(QWidget* parent = nullptr);

    void setContent(Glyph picture, const QString& text);

    Glyph picture() const { return m_picture; }
    QString text() const { return m_text; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph m_picture = Glyph::StartPage;
    QString m_text;
};

}  // namespace quobix
