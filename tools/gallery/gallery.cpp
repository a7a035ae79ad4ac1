// Shows every control of the library in one window. "--open list" opens the
// pick-list combo and "--open calc" the calculator combo once the window shows.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTimer>

#include "calculator.h"
#include "captioned.h"
#include "checktree.h"
#include "colors.h"
#include "cp1251.h"
#include "listcombo.h"
#include "zephlabel.h"

namespace {

// The library's controls take cp1251 text, while plain Qt widgets below get a QString made
// straight from UTF-8.
std::string T(const char* utf8) { return cp1251::FromUtf8(utf8); }

// Creates a label in a fixed box. Auto size goes off before the geometry is set, so the box is not
// left to follow the caption and font that come after. The parent owns the label.
TZephLabel* Label(QWidget* parent, const char* text, int x, int y, int w, int h) {
  auto* l = new TZephLabel(parent);
  l->SetAutoSize(false);
  l->setGeometry(x, y, w, h);
  l->SetCaption(T(text));
  QFont f = PlatformFont("Arial", -16, true);
  l->setFont(f);
  return l;
}

// With a null parent the item belongs to no tree, and the caller has to hand it over with
// addTopLevelItem. With a parent it is owned from the start.
QTreeWidgetItem* Node(QTreeWidgetItem* parent, const char* text) {
  auto* n = new QTreeWidgetItem(parent);
  n->setText(0, QString::fromUtf8(text));
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  const int at = args.indexOf("--open");
  // The bounds test covers "--open" as the last argument, which then counts as no request. With
  // "gallery --open calc" the option is at 1 and the value is read from 2.
  const QString open = at >= 0 && at + 1 < args.size() ? args[at + 1] : QString();

  // Declared after app, so the window and the child controls it owns are destroyed while the
  // application object still exists, as Qt requires for widgets.
  QWidget window;
  window.setWindowTitle("Controls");
  window.setGeometry(0, 0, 1000, 700);
  // palette() gives a read-only reference, so a copy is changed and set back.
  QPalette pal = window.palette();
  pal.setColor(QPalette::Window, toQColor(clBtnFace));
  window.setPalette(pal);
  window.setAutoFillBackground(true);

  // 3D-text labels.
  TZephLabel* raised = Label(&window, "Raised", 10, 10, 150, 30);
  raised->SetTextStyle(tsRaised);
  TZephLabel* recessed = Label(&window, "Recessed", 170, 10, 150, 30);
  recessed->SetTextStyle(tsRecessed);
  TZephLabel* shadow = Label(&window, "Shadow", 330, 10, 150, 30);
  shadow->SetTextStyle(tsShadow);
  shadow->SetFontColor(clNavy);
  TZephLabel* light = Label(&window, "Light raised", 490, 10, 150, 30);
  light->SetTextStyle(tsRaised);
  // Has the same text style as "Raised", so the two labels differ in this flag and can be compared
  // side by side.
  light->SetLightTextStyle(true);
  TZephLabel* disabled = Label(&window, "Disabled", 650, 10, 150, 30);
  disabled->SetTextStyle(tsRaised);
  // Disabled through the ordinary Qt property, with the raised style kept, to show how that style
  // looks when greyed.
  disabled->setEnabled(false);
  TZephLabel* framed = Label(&window, "Borders", 810, 10, 170, 40);
  framed->SetTextStyle(tsNormal);
  // Outer and inner borders get opposite styles, with a width of 3 set between the calls; the box
  // is 40 high where the rest of the row has 30.
  framed->SetBorderOuter(fsRaised);
  framed->SetBorderWidth(3);
  framed->SetBorderInner(fsLowered);
  framed->SetAlignment(taCenter);
  framed->SetLayout(tlCenter);
  TZephLabel* rotated = Label(&window, "Rotated 30", 10, 60, 150, 110);
  rotated->SetTextStyle(tsRaised);
  // The turned text needs more height than a straight line, hence a box 110 high.
  rotated->SetAngle(30);
  rotated->SetFrameSides(sdAll);
  TZephLabel* curved = Label(&window, "Curved text along", 170, 60, 220, 110);
  curved->SetTextStyle(tsShadow);
  curved->SetRotation(roCurve);
  curved->SetCenterPoint(cpLowerCenter);
  // SetAngle serves both modes: 30 with the rotated label above, 80 here together with roCurve.
  curved->SetAngle(80);
  curved->SetBorderOuter(fsFlat);
  TZephLabel* blink = Label(&window, "Blinking", 400, 60, 150, 30);
  blink->SetTextStyle(tsNormal);
  blink->SetBlinking(true);
  blink->SetBlinkColor(clRed);
  TZephLabel* status = Label(&window, "Status border", 400, 100, 170, 30);
  status->SetTextStyle(tsRecessed);
  status->SetBorderOuter(fsStatus);
  status->SetBevelWidth(2);

  // Captioned panel, list box and memo.
  auto* panel = new TZephPanel(&window);
  panel->setGeometry(10, 190, 230, 150);
  // No option flags here, against ocSmallCaption on the list box, so both caption sizes can be
  // seen next to each other.
  panel->SetOptions(0);
  panel->SetCaptionColor(clActiveCaption);
  panel->SetCaptionTextColor(clCaptionText);
  panel->SetCaption(T("Панель с заголовком"));
  auto* inner = new QLabel(QString::fromUtf8("Клиентская область"), panel);
  // Installing the layout on the panel itself lets it place the label inside the panel's contents
  // area, so the label needs no geometry of its own.
  auto* pl = new QGridLayout(panel);
  pl->addWidget(inner);
  auto* list = new TZephListBox(&window);
  list->setGeometry(250, 190, 200, 150);
  list->SetOptions(ocSmallCaption);
  list->SetCaptionColor(clInactiveCaption);
  list->SetCaptionTextColor(clInactiveCaptionText);
  list->SetCaption(T("Список (малый заголовок)"));
  for (const char* w : {"house - дом", "tree - дерево", "river - река", "stone - камень", "cloud - облако",
                        "bread - хлеб", "water - вода", "light - свет", "night - ночь", "field - поле"})
    list->addItem(QString::fromUtf8(w));
  auto* memo = new TZephMemo(&window);
  memo->setGeometry(460, 190, 230, 150);
  memo->SetOptions(0);
  memo->SetCaptionColor(RGBColor(0, 96, 64));
  memo->SetCaptionTextColor(clWhite);
  memo->SetCaption(T("Описание (по центру)"));
  memo->SetAlignment(taCenter);
  // Lines are separated by "\r\n" within the single string.
  memo->SetText(T("Задание для тренировки\r\nпо теме \"Природа\""));

  // Check tree.
  auto* tree = new TZephCheckTree(&window);
  tree->setGeometry(700, 190, 280, 250);
  tree->SetFrameVisible(true);
  tree->SetFrameStyle(fsLowered);
  QTreeWidgetItem* nature = Node(nullptr, "Природа");
  // The tree takes ownership here; children attached to the item afterwards show up in the tree as
  // well.
  tree->addTopLevelItem(nature);
  QTreeWidgetItem* plants = Node(nature, "Растения");
  QTreeWidgetItem* trees = Node(plants, "Деревья");
  Node(plants, "Цветы");
  QTreeWidgetItem* weather = Node(nature, "Погода");
  Node(weather, "Дождь");
  Node(weather, "Снег");
  QTreeWidgetItem* home = Node(nullptr, "Дом");
  tree->addTopLevelItem(home);
  Node(Node(home, "Кухня"), "Посуда");
  // Has to follow the building of the nodes, because it expands just the items present at that
  // moment.
  tree->expandAll();
  // A leaf is checked first, one of two siblings, then a node with two children, to which the
  // state cascades.
  tree->ChangeNodeCheckState(trees, csChecked);
  tree->ChangeNodeCheckState(weather, csChecked);

  // Drop-down boxes.
  auto* caption = new QLabel("TListCombo, kind 2:", &window);
  caption->setGeometry(10, 360, 160, 20);
  auto* combo = new TListCombo(&window);
  combo->move(10, 382);
  combo->resize(160, 24);
  // The pick list travels as one string with ";" after each word, as in "дом;дерево;". The cp1251
  // encoding uses one byte per character, so the separator cannot occur inside a letter. The
  // string lives until main returns, which keeps the pointer passed below valid while the window
  // runs.
  std::string items;
  for (const char* w : {"дом", "дерево", "река", "камень", "облако", "хлеб", "вода", "свет", "ночь", "поле",
                        "ветер", "море"})
    items += T(w) + ";";
  // The 160 repeats the width the combo was just resized to.
  combo->SetEditorKind(160, 2, items.c_str());
  combo->SetText(T("река"));
  auto* caption2 = new QLabel("TListCombo, kind 0:", &window);
  caption2->setGeometry(200, 360, 160, 20);
  // Stays with the kind it was constructed with, as no SetEditorKind call follows.
  auto* plain = new TListCombo(&window);
  plain->move(200, 382);
  plain->SetText("plain edit");
  auto* caption3 = new QLabel("TCalcComboBox:", &window);
  caption3->setGeometry(360, 360, 160, 20);
  auto* calc = new TCalcComboBox(&window);
  calc->move(360, 382);
  calc->SetText("12.5");
  auto* caption4 = new QLabel("TListCombo, kind 1:", &window);
  caption4->setGeometry(520, 360, 160, 20);
  auto* calcKind = new TListCombo(&window);
  calcKind->move(520, 382);
  // Kind 1 is given no pick list, so the items pointer is null.
  calcKind->SetEditorKind(0, 1, nullptr);
  calcKind->SetText("7");

  window.show();
  combo->Edit()->setFocus();
  if (open == "list") {
    // The timer fires only once app.exec() runs, by which time the window is up and the popup has
    // a place to open. The captured pointer stays good, since the window owns the combo and
    // outlives the event loop.
    QTimer::singleShot(300, [combo] {
      combo->Edit()->setFocus();
      combo->DropDown();
    });
  } else if (open == "calc") {
    QTimer::singleShot(300, [calc] {
      calc->Edit()->setFocus();
      calc->DropDown();
      // Show a calculation in progress with one key held down.
      uint16_t k = '7';
      // Comes after DropDown because it acts on the popup. No key release is sent, so the key
      // stays down.
      calc->CalcPopup()->PopupKeyDown(k, 0);
    });
  }
  return app.exec();
}
