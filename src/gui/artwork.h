#pragma once
// The program's pictures: toolbar buttons, the mode banner and the window icon. All are
// painted here at run time, so the program carries no image files and every picture scales
// cleanly on high-density screens.

#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace quobix {

// One picture per toolbar button; the banner reuses the first six for its modes.
enum class Glyph { StartPage, Single, Listing, Shop, Options, Help, Exit };

// The glyph alone on a transparent square of `size` device-independent pixels.
QPixmap glyphPixmap(Glyph glyph, int size, qreal devicePixelRatio = 1.0);

QIcon toolbarIcon(Glyph glyph);

// The login button's picture: a web browser, drawn like the toolbar's.
QIcon browserIcon();

// The program's own icon (window, tray).
QIcon applicationIcon();

// The mode banner's background: a soft gradient with the mode's glyph at the left edge.
QPixmap bannerPixmap(Glyph glyph, QSize size, qreal devicePixelRatio = 1.0);

}  // namespace quobix
