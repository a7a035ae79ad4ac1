// Controls with a title band of their own: a panel, a list box and a memo
// (the string grid hosts the same band). The band sits inside a dialog frame
// at the top of the control, is painted in the form's colours and, unless told
// otherwise, drags the control around inside its parent.
#pragma once

#include <QFrame>
#include <QListWidget>
#include <QTextEdit>
#include <functional>
#include <string>

#include "controlbase.h"

// TZephComponentOptions: a set of these bits.
enum TZephComponentsOption : uint8_t {
  ocNoCaption = 1,            // no band and no dialog frame
  ocSmallCaption = 2,         // small (tool-window) caption height and font
  ocDragUsingClientArea = 4,  // stored; nothing acts on it
  ocNoDragUsingCaption = 8,   // the band neither moves the control nor reacts to clicks
};
using TZephComponentOptions = uint8_t;

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

// The non-client area the band takes: the dialog frame on every side plus the
// caption height at the top; nothing with ocNoCaption.
QMargins CaptionNonClientMargins(TZephComponentOptions options);
// The painted band of a control of `size`: inside the dialog frame, one pixel
// less than the caption height (the last row is the line under the band);
// empty with ocNoCaption.
QRect CaptionBandRect(QSize size, TZephComponentOptions options);

// The band on a host frame. It paints the dialog frame and the band before
// the host paints, drags the host by the band and swallows double clicks on
// it. The host owns it.
// Room for the band:
//  - a plain QFrame host gets it through its contents margins (the host's own
//    frame is then drawn inside them);
//  - a QAbstractScrollArea host lays its frame out itself, so it sets its
//    frame to none and its viewport margins to CaptionNonClientMargins() plus
//    its own edge, paints that edge, and re-applies this after every change
//    (OnFrameChanged tells it). The band keeps the scroll bars inside the
//    viewport margins, below the band.
class TCaptionBand : public QObject {
  Q_OBJECT
 public:
  explicit TCaptionBand(QFrame* host);
  TCaptionBand(const TCaptionBand&) = delete;
  TCaptionBand& operator=(const TCaptionBand&) = delete;

  TZephComponentOptions Options() const { return options_; }
  void SetOptions(TZephComponentOptions o);
  TColor CaptionColor() const { return captionColor_; }
  void SetCaptionColor(TColor c);
  TColor CaptionTextColor() const { return captionTextColor_; }
  void SetCaptionTextColor(TColor c);
  // The band text, cp1251.
  const std::string& Text() const { return text_; }
  void SetText(const std::string& s);

  // The band in host coordinates (empty without a band).
  QRect BandRect() const;
  // Re-applies the margins and repaints the frame.
  void UpdateCaptionFrame();
  // Paints the dialog frame and the band on `p` (the host's painter).
  void Paint(QPainter& p) const;

  // Fired after the options, colours or text changed.
  std::function<void()> OnFrameChanged;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void WatchScrollBars();
  void PlaceScrollBars();

  QFrame* host_;
  class QAbstractScrollArea* area_;  // the host as a scroll area, or nullptr
  TZephComponentOptions options_ = ocNoCaption;
  TColor captionColor_ = clInactiveCaption;
  TColor captionTextColor_ = clInactiveCaptionText;
  std::string text_;
  bool dragging_ = false;
  QPoint dragStartGlobal_;
  QPoint dragStartPos_;
  QMargins applied_;  // the non-client part of the host's contents margins
  QWidget* vbar_ = nullptr;  // the scroll bars' containers being watched
  QWidget* hbar_ = nullptr;
  bool placing_ = false;
};

enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised };

// A titled panel. It never keeps the focus: a click on it leaves the focus
// where it was.
class TZephPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TZephPanel(QWidget* parent = nullptr);

  const std::string& Caption() const { return band_->Text(); }
  void SetCaption(const std::string& s) { band_->SetText(s); }
  TColor CaptionColor() const { return band_->CaptionColor(); }
  void SetCaptionColor(TColor c) { band_->SetCaptionColor(c); }
  TColor CaptionTextColor() const { return band_->CaptionTextColor(); }
  void SetCaptionTextColor(TColor c) { band_->SetCaptionTextColor(c); }
  TZephComponentOptions Options() const { return band_->Options(); }
  void SetOptions(TZephComponentOptions o) { band_->SetOptions(o); }
  // Stored; a panel shows no text of its own to align.
  TAlignment TextAlign() const { return textAlign_; }
  void SetTextAlign(TAlignment a);
  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TPanelBevel BevelOuter() const { return bevelOuter_; }
  TPanelBevel BevelInner() const { return bevelInner_; }
  void SetBevelOuter(TPanelBevel b);
  void SetBevelInner(TPanelBevel b);

  TCaptionBand* Band() const { return band_; }
  void UpdateCaptionFrame() { band_->UpdateCaptionFrame(); }

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  void ApplyBevels();

  TCaptionBand* band_;
  TAlignment textAlign_ = taLeftJustify;
  TColor color_ = clBtnFace;
  TPanelBevel bevelOuter_ = bvRaised;
  TPanelBevel bevelInner_ = bvNone;
};

// A titled list box; the band shows its caption (the window text).
class TZephListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TZephListBox(QWidget* parent = nullptr);

  const std::string& Caption() const { return band_->Text(); }
  void SetCaption(const std::string& s) { band_->SetText(s); }
  TColor CaptionColor() const { return band_->CaptionColor(); }
  void SetCaptionColor(TColor c) { band_->SetCaptionColor(c); }
  TColor CaptionTextColor() const { return band_->CaptionTextColor(); }
  void SetCaptionTextColor(TColor c) { band_->SetCaptionTextColor(c); }
  TZephComponentOptions Options() const { return band_->Options(); }
  void SetOptions(TZephComponentOptions o) { band_->SetOptions(o); }

  TCaptionBand* Band() const { return band_; }
  void UpdateCaptionFrame() { band_->UpdateCaptionFrame(); }
  // Where an empty list draws its focus mark (viewport coordinates).
  QRect EmptyFocusRect() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;

 private:
  void EmptyFocusRepaint();
  void ApplyBand();
  TCaptionBand* band_;
};

// A titled memo. Its text is shown centred when `TextAlign` or `Alignment`
// says centre, right-aligned when one says right and none centre.
class TZephMemo : public QTextEdit {
  Q_OBJECT
 public:
  explicit TZephMemo(QWidget* parent = nullptr);

  const std::string& Caption() const { return band_->Text(); }
  void SetCaption(const std::string& s) { band_->SetText(s); }
  TColor CaptionColor() const { return band_->CaptionColor(); }
  void SetCaptionColor(TColor c) { band_->SetCaptionColor(c); }
  TColor CaptionTextColor() const { return band_->CaptionTextColor(); }
  void SetCaptionTextColor(TColor c) { band_->SetCaptionTextColor(c); }
  TZephComponentOptions Options() const { return band_->Options(); }
  void SetOptions(TZephComponentOptions o) { band_->SetOptions(o); }
  TAlignment TextAlign() const { return textAlign_; }
  void SetTextAlign(TAlignment a);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment a);
  // The alignment the text is shown with.
  Qt::Alignment EffectiveAlignment() const;

  // The lines as cp1251 text, CR LF between lines on reading; CR LF, LF or CR
  // accepted on writing.
  std::string Text() const;
  void SetText(const std::string& s);

  TCaptionBand* Band() const { return band_; }
  void UpdateCaptionFrame() { band_->UpdateCaptionFrame(); }

 protected:
  bool event(QEvent* e) override;

 private:
  void ApplyAlignment();
  void ApplyBand();
  TCaptionBand* band_;
  TAlignment textAlign_ = taLeftJustify;
  TAlignment alignment_ = taLeftJustify;
};
