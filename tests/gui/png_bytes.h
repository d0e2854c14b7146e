#pragma once
// Pictures for the fake marketplace and the preview: a square of one colour as PNG bytes.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <string>

namespace quobix::test {

inline std::string pngBytes(Qt::GlobalColor colour, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

}  // namespace quobix::test
