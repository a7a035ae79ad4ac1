/*
 * Puts a proxy over the application's style that delays loading the two toolbar extension icons.
 * The proxy answers requests for them with an icon engine that holds only the base style and the
 * picture's number. The engine fetches the real icon on first use and forwards drawing and size
 * queries to it; other icons go straight to the base style.
 */
#include "mainform_style.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>

namespace {

// An icon of a style that is asked of the style only when it is first needed.
class TDeferredStyleIcon : public QIconEngine {
 public:
  TDeferredStyleIcon(QStyle* style, QStyle::StandardPixmap pixmap) : style_(style), pixmap_(pixmap) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Real().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  // Asked while the button is laid out; the style's picture is never empty.
  bool isNull() override { return false; }
  QIconEngine* clone() const override {
    // A copy takes over the fetched icon as well, so it does not ask the style again.
    auto* copy = new TDeferredStyleIcon(style_.data(), pixmap_);
    copy->icon_ = icon_;
    copy->loaded_ = loaded_;
    return copy;
  }
  QString key() const override { return QStringLiteral("TDeferredStyleIcon"); }

 private:
  const QIcon& Real() {
    if (!loaded_) {
      // Marked before the request, so the style is asked at most once. If the style is already
      // destroyed, the icon stays empty.
      loaded_ = true;
      if (style_) icon_ = style_->standardIcon(pixmap_);
    }
    return icon_;
  }

  QPointer<QStyle> style_;
  QStyle::StandardPixmap pixmap_;
  QIcon icon_;
  bool loaded_ = false;
};

}  // namespace

// A second instance is created by name because a proxy style takes ownership of its base.
TTrainerStyle::TTrainerStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

QIcon TTrainerStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const {
  if (pixmap == SP_ToolBarHorizontalExtensionButton || pixmap == SP_ToolBarVerticalExtensionButton)
    return QIcon(new TDeferredStyleIcon(baseStyle(), pixmap));
  // The engine above gets baseStyle(), not this proxy, which would answer with another deferred
  // icon without end.
  return QProxyStyle::standardIcon(pixmap, option, widget);
}

void InstallTrainerStyle() {
  // A repeated call finds the proxy installed and does not wrap it again.
  if (qobject_cast<TTrainerStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new TTrainerStyle);
}
