#include "logodialog.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPaintEvent>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "colors.h"
#include "controlbase.h"
#include "cp1251.h"
#include "zephlabel.h"

namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 260;

TZephLabel* RaisedLabel(QWidget* parent, const char* utf8Caption, TColor colour, int height) {
  auto* label = new TZephLabel(parent);
  // Sized once, with its own font: measuring the caption in the default font
  // first would cost a font lookup the splash never shows.
  label->SetAutoSize(false);
  label->setFont(PlatformFont(QStringLiteral("Times New Roman"), height, true));
  label->SetCaption(cp1251::FromUtf8(utf8Caption));
  label->SetFontColor(colour);
  label->SetTextStyle(tsRaised);
  label->SetAlignment(taCenter);
  label->SetTransparent(true);
  label->SetAutoSize(true);
  label->setMinimumHeight(-height + 10);
  return label;
}

}  // namespace

TLogoPicture::TLogoPicture(QWidget* parent) : QWidget(parent) { setMinimumHeight(110); }

// An open book under a rising sun: the trainer's own picture.
void TLogoPicture::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = rect();
  QLinearGradient sky(r.topLeft(), r.bottomLeft());
  sky.setColorAt(0, QColor(24, 40, 110));
  sky.setColorAt(1, QColor(170, 190, 230));
  p.fillRect(r, sky);
  const QPointF sun(r.center().x(), r.bottom() - 18);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 210, 90));
  p.drawEllipse(sun, 38, 38);
  // The two pages.
  const double w = r.width() * 0.28, h = 44, base = r.bottom() - 6;
  for (int side : {-1, 1}) {
    QPainterPath page;
    page.moveTo(sun.x(), base);
    page.cubicTo(sun.x() + side * w * 0.3, base - h * 0.35, sun.x() + side * w * 0.7, base - h * 0.35,
                 sun.x() + side * w, base - h * 0.1);
    page.lineTo(sun.x() + side * w, base - h);
    page.cubicTo(sun.x() + side * w * 0.7, base - h * 1.25, sun.x() + side * w * 0.3, base - h * 1.25, sun.x(),
                 base - h * 0.9);
    page.closeSubpath();
    p.setBrush(QColor(250, 248, 235));
    p.setPen(QPen(QColor(120, 20, 20), 1.5));
    p.drawPath(page);
  }
}

TLogoDialog::TLogoDialog(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SplashScreen) {
  setObjectName(QStringLiteral("LogoDialog"));
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, toQColor(clBtnFace));
  setPalette(pal);

  LogoPanel = new QWidget(this);
  LogoPanel->setObjectName(QStringLiteral("LogoPanel"));
  LogoImage = new TLogoPicture(LogoPanel);
  ProductLabel = RaisedLabel(LogoPanel, "Lexorin 2005", clMaroon, -28);
  TitleLabel = RaisedLabel(LogoPanel, "Тренинг лексического запаса", clBlack, -18);
  CompanyLabel = RaisedLabel(LogoPanel, "KAVREL SOFTWARE HOUSE", clMaroon, -14);

  auto* inner = new QVBoxLayout(LogoPanel);
  inner->setContentsMargins(4, 4, 4, 4);
  inner->setSpacing(2);
  inner->addWidget(LogoImage, 1);
  inner->addWidget(ProductLabel);
  inner->addWidget(TitleLabel);
  inner->addWidget(CompanyLabel);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(6, 6, 6, 6);
  outer->addWidget(LogoPanel);

  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.center() - QPoint(kWidth / 2, kHeight / 2));
  }
}

void TLogoDialog::ShowAndPaint() {
  show();
  // The loop does not run before the start-up event: let the window system
  // map the splash now; its exposure paints it.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  // Painted here only when the window system has not shown it yet, so the
  // picture is drawn once.
  if (windowHandle() == nullptr || !windowHandle()->isExposed()) repaint();
}

void TLogoDialog::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  // The raised outer frame, then the lowered ring of the picture's panel.
  QRect r = rect();
  DrawSideRings(p, r, sdAll, clBtnHighlight, clBtnShadow, 2);
  QRect panel = LogoPanel->geometry().adjusted(-2, -2, 2, 2);
  DrawSideRings(p, panel, sdAll, clBtnShadow, clBtnHighlight, 2);
  OnLogoPaint(e->region());
}

void TLogoDialog::OnLogoPaint(const QRegion& painted) {
  // Where the form's paint covers the picture, the picture is painted in the
  // same pass; asking for another paint there would repaint it without end.
  const QRect picture(LogoImage->mapTo(this, QPoint(0, 0)), LogoImage->size());
  if (!painted.intersects(picture)) LogoImage->update();
}
