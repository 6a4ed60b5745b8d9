#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

// The app's own pictures by name: ":/assets/images/NAME.png" (or .svg, .jpg), compiled in.
// An SVG is drawn at its natural size, or at `size` when one is given, sharp at the screen's
// device pixel ratio; a bitmap is scaled only when a size is given. A name without a file gives a
// grey box with a cross, so a missing picture shows on screen instead of leaving a hole.
QPixmap imageNamed(const QString& name, const QSize& size = QSize());
QIcon iconNamed(const QString& name, const QSize& size = QSize());

// The picture `imageNamed(name)` gives, stretched smoothly to `size` at the pixel ratio `ratio`, as a
// label that scales its contents paints it. One stretching serves every caller of that size.
QPixmap stretchedImageNamed(const QString& name, const QSize& size, qreal ratio);

// A picture the app was given rather than drew (a tab icon from the image host), kept under the
// caches as it was decoded and shown, by the name it came by (its URL): read back, it is shown with
// no decoding. Null when none is kept.
QPixmap keptPicture(const QString& name);
// False when it could not be kept: the one kept before, if any, stays as it was.
bool keepPicture(const QString& name, const QPixmap& pixmap);
