/*
 * Draws the installer's pictures with QPainter at run time, so no image files have to be shipped
 * for them. Each function paints into a fresh pixmap with fixed coordinates; only the wizard
 * picture adapts to the size asked for.
 */
#include "setuppictures.h"

#include <QLinearGradient>
#include <QPainter>

QPixmap WizardPicture(int width, int height) {
  QPixmap pixmap(width, height);
  QPainter p(&pixmap);
  QLinearGradient g(0, 0, 0, height);
  // The same two blues as the backdrop gradient in the main window.
  g.setColorAt(0, QColor(0, 0, 66));
  g.setColorAt(1, QColor(0, 0, 217));
  p.fillRect(pixmap.rect(), g);
  p.setRenderHint(QPainter::Antialiasing);
  // A stack of word cards, the method the product teaches.
  for (int i = 0; i < 3; ++i) {
    // Each card lies 10 pixels right of and 14 below the one before, so the last starts at (34,
    // 52) and ends 14 pixels before the right edge. The "ABC" text below uses that same rectangle
    // and must move with it.
    const QRectF card(14 + i * 10, 24 + i * 14, width - 48, 56);
    p.setPen(QPen(QColor(0, 0, 66), 1.5));
    p.setBrush(i == 2 ? QColor(255, 255, 240) : QColor(220, 228, 255));
    p.drawRoundedRect(card, 5, 5);
  }
  p.setPen(QColor(0, 0, 128));
  QFont small = p.font();
  small.setPixelSize(16);
  small.setBold(true);
  p.setFont(small);
  p.drawText(QRectF(34, 52, width - 48, 56), Qt::AlignCenter, QStringLiteral("ABC"));
  QFont f = p.font();
  f.setPixelSize(22);
  f.setItalic(true);
  p.setFont(f);
  p.setPen(QColor(0, 128, 0));
  // Moves the origin first and turns it afterwards, so the text starts near the bottom edge and
  // reads upwards.
  p.translate(width / 2 + 10, height - 16);
  p.rotate(-90);
  p.drawText(0, 0, QStringLiteral("Lexorin 2005"));
  return pixmap;
}

QPixmap BoxPicture(bool question) {
  QPixmap pixmap(48, 48);
  // A new pixmap has undefined content; the fill leaves the corners around the circle see-through.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 66), 2));
  p.setBrush(question ? QColor(40, 90, 220) : QColor(210, 30, 30));
  p.drawEllipse(QRectF(3, 3, 42, 42));
  QFont f = p.font();
  f.setPixelSize(30);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRectF(3, 3, 42, 42), Qt::AlignCenter, question ? QStringLiteral("?") : QStringLiteral("!"));
  return pixmap;
}

QPixmap CopyPicture() {
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0, 0, 66), 1.5));
  p.setBrush(QColor(240, 200, 90));
  p.drawRect(QRectF(4, 22, 40, 22));  // the folder
  p.drawRect(QRectF(4, 17, 16, 5));
  p.setBrush(QColor(255, 255, 240));
  p.drawRoundedRect(QRectF(14, 3, 22, 15), 2, 2);  // the card
  p.setPen(QPen(QColor(0, 128, 0), 3, Qt::SolidLine, Qt::RoundCap));
  // The shaft and both strokes of the head meet at (25, 36), inside the folder's front.
  p.drawLine(QPointF(25, 20), QPointF(25, 36));
  p.drawLine(QPointF(19, 30), QPointF(25, 36));
  p.drawLine(QPointF(31, 30), QPointF(25, 36));
  return pixmap;
}
