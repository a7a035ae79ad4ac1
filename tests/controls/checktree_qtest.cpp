// The check tree on a small fixture R{A{a1, a2}, B{b1}}: toggling, cascades,
// refused changes, absolute indexes, mouse and Space toggling; and the framed
// tree view's wheel, frame style and selection rectangle.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <map>

#include "qtestutil.h"
#include "checktree.h"
#include "colors.h"

// Checks a check tree's states and events on a six-node fixture that init rebuilds for every test
// and data row. Two handlers write each requested and each completed change into log_, and States
// prints all nodes, so a test compares two strings to see both the result and the order of events.
// States are 1 unchecked, 2 checked and 3 partly checked. Later tests send mouse, key and wheel
// events or compare grabbed pixels, which needs the tree expanded and its window active.
class CheckTreeTest : public QObject {
  Q_OBJECT

 private:
  QWidget* window_ = nullptr;
  TZephCheckTree* tree_ = nullptr;
  QLineEdit* other_ = nullptr;
  // Finds items by their text. The tree owns the items, so a test that deletes one must also erase
  // its entry here.
  std::map<std::string, QTreeWidgetItem*> nodes_;
  // "a1>2" means a1 was asked to change to state 2, "a1=2" that it did, and a trailing "!" that
  // the handler refused.
  std::string log_;
  std::string refuse_;  // OnStateChanging refuses this node

  // New items go behind their siblings, so the order of the calls is the tree order. Names must be
  // unique, as a second item of the same name would take over the entry in nodes_.
  QTreeWidgetItem* Add(QTreeWidgetItem* parent, const char* name) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, name);
    nodes_[name] = item;
    return item;
  }

  void Log(const std::string& s) {
    if (!log_.empty()) log_ += ' ';
    log_ += s;
  }

  // Every node's state in tree order: "R3 A3 a12 a21 B1 b11".
  std::string States() const {
    std::string s;
    for (const char* n : {"R", "A", "a1", "a2", "B", "b1"}) {
      if (!s.empty()) s += ' ';
      // Name and state are joined without a gap: "a12" is node a1 in state 2. A node without a
      // stored state prints 1. at() throws for a missing name, so all six nodes must be there.
      s += n + std::to_string(TZephCheckTree::NodeState(nodes_.at(n)));
    }
    return s;
  }

  // The state image lies in a strip directly left of the text, and this is the middle of that
  // strip in viewport coordinates. The node must be visible, hence the expandAll in init.
  QPoint StripPoint(QTreeWidgetItem* item) const {
    const QRect t = tree_->TextRect(item);
    return QPoint(t.left() - TZephCheckTree::StateImageWidth / 2, t.center().y());
  }

 private slots:
  void init() {
    window_ = new QWidget;
    window_->resize(300, 300);
    tree_ = new TZephCheckTree(window_);
    tree_->setGeometry(10, 10, 200, 200);
    other_ = new QLineEdit(window_);
    other_->move(10, 250);
    nodes_.clear();
    QTreeWidgetItem* r = Add(nullptr, "R");
    QTreeWidgetItem* a = Add(r, "A");
    Add(a, "a1");
    Add(a, "a2");
    QTreeWidgetItem* b = Add(r, "B");
    Add(b, "b1");
    tree_->expandAll();
    log_.clear();
    refuse_.clear();
    // Runs before a change and decides through allow whether it happens. With refuse_ empty every
    // named node may change.
    tree_->OnStateChanging = [this](QObject*, QTreeWidgetItem* n, TZephCheckState s, bool& allow) {
      const std::string name = n->text(0).toStdString();
      allow = name != refuse_;
      Log(name + ">" + std::to_string(s) + (allow ? "" : "!"));
    };
    tree_->OnStateChange = [this](QObject*, QTreeWidgetItem* n, TZephCheckState s) {
      Log(n->text(0).toStdString() + "=" + std::to_string(s));
    };
    QVERIFY(testutil::ShowActive(window_));
  }

  void cleanup() {
    delete window_;
    window_ = nullptr;
  }

  // The logs fix the order of a cascade: the node itself, then its descendants in tree order, then
  // its ancestors from the nearest up to the root.
  void operations_data() {
    QTest::addColumn<QString>("op");  // toggle / change:N / nocascade
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<QString>("states");
    QTest::addColumn<QString>("log");
    QTest::newRow("toggle a1: A and R partly checked")
        << "toggle" << "a1" << "" << "R3 A3 a12 a21 B1 b11" << "a1>2 a1=2 A>3 A=3 R>3 R=3";
    QTest::newRow("toggle A cascades to a1, a2, not B")
        << "toggle" << "A" << "" << "R3 A2 a12 a22 B1 b11" << "A>2 A=2 a1>2 a1=2 a2>2 a2=2 R>3 R=3";
    QTest::newRow("toggle R checks everything in tree order")
        << "toggle" << "R" << "" << "R2 A2 a12 a22 B2 b12"
        << "R>2 R=2 A>2 A=2 a1>2 a1=2 a2>2 a2=2 B>2 B=2 b1>2 b1=2";
    // A stays unchecked, and that state is what gets passed on to a1 and a2. They are reported
    // although they already read as unchecked.
    QTest::newRow("refused change still cascades the old state")
        << "toggle" << "A" << "A" << "R1 A1 a11 a21 B1 b11" << "A>2! a1>1 a1=1 a2>1 a2=1 R>1 R=1";
    QTest::newRow("cascading off: only the node")
        << "nocascade" << "a1" << "" << "R1 A1 a12 a21 B1 b11" << "a1>2 a1=2";
    QTest::newRow("change b1 to checked") << "change:2" << "b1" << "" << "R3 A1 a11 a21 B2 b12"
                                          << "b1>2 b1=2 B>2 B=2 R>3 R=3";
    // a1 already reads as unchecked, so it raises no event itself, while its ancestors are still
    // recomputed and reported.
    QTest::newRow("change to the same state: no event, cascade runs")
        << "change:1" << "a1" << "" << "R1 A1 a11 a21 B1 b11" << "A>1 A=1 R>1 R=1";
  }

  void operations() {
    QFETCH(QString, op);
    QFETCH(QString, node);
    QFETCH(QString, refuse);
    QFETCH(QString, states);
    QFETCH(QString, log);
    // Must be set before the operation, because the handler reads it during the change.
    refuse_ = refuse.toStdString();
    QTreeWidgetItem* n = nodes_.at(node.toStdString());
    if (op == "toggle") {
      tree_->ToggleNodeCheckState(n);
    } else if (op == "nocascade") {
      tree_->SetCascadeChecks(false);
      tree_->ToggleNodeCheckState(n);
    } else {
      // "change:" is seven characters long, so mid(7) leaves the number: "change:2" gives state 2.
      tree_->ChangeNodeCheckState(n, static_cast<TZephCheckState>(op.mid(7).toInt()));
    }
    QCOMPARE(QString::fromStdString(States()), states);
    QCOMPARE(QString::fromStdString(log_), log);
  }

  void toggleUncheckesACheckedNodeAndItsDescendants() {
    tree_->ToggleNodeCheckState(nodes_["R"]);
    tree_->ToggleNodeCheckState(nodes_["A"]);
    // The first toggle checked all six nodes. The second cleared A, a1 and a2, which leaves R
    // partly checked because B is still checked.
    QCOMPARE(QString::fromStdString(States()), QString("R3 A1 a11 a21 B2 b12"));
    // A partly checked node becomes checked with everything below it.
    tree_->ToggleNodeCheckState(nodes_["R"]);
    QCOMPARE(QString::fromStdString(States()), QString("R2 A2 a12 a22 B2 b12"));
  }

  // A parent is checked when all its children are, unchecked when none is checked or partly
  // checked, and partly checked in every other case.
  void parentRule_data() {
    QTest::addColumn<QList<int>>("children");  // 0: never given a state
    QTest::addColumn<int>("parent");
    QTest::newRow("all unchecked") << QList<int>{1, 1, 1} << 1;
    QTest::newRow("all checked") << QList<int>{2, 2, 2} << 2;
    QTest::newRow("one each") << QList<int>{2, 1, 2} << 3;
    QTest::newRow("a partly checked child") << QList<int>{2, 3, 2} << 3;
    QTest::newRow("partly checked first") << QList<int>{3, 1, 1} << 3;
    QTest::newRow("no states yet") << QList<int>{0, 0, 0} << 1;
    QTest::newRow("unset counts as unchecked") << QList<int>{2, 0, 2} << 3;
  }

  void parentRule() {
    QFETCH(QList<int>, children);
    QFETCH(int, parent);
    auto* p = new QTreeWidgetItem(tree_);
    p->setText(0, "P");
    QTreeWidgetItem* last = nullptr;
    for (int s : children) {
      last = new QTreeWidgetItem(p);
      last->setText(0, "c");
      // Writes the stored state directly, so no cascade gets ahead of the call under test. A 0
      // leaves the item without any stored state.
      if (s) last->setData(0, TreeStateIndexRole, s);
    }
    // Any child would do, since the parent's state comes from all of its children. The call needs
    // a child, so a row's list may not be empty.
    tree_->UpdateParentStates(last);
    QCOMPARE(int(TZephCheckTree::NodeState(p)), parent);
  }

  void absoluteIndexesCountCollapsedNodes() {
    tree_->collapseAll();
    QCOMPARE(tree_->AbsoluteCount(), 6);
    // Indexes count in tree order from 0, collapsed or not: R, A, a1, a2, B, b1.
    QCOMPARE(tree_->NodeAt(5), nodes_["b1"]);
    QCOMPARE(int(tree_->GetItemCheckState(5)), 1);  // never set: unchecked
    tree_->SetItemCheckState(5, 2);
    QCOMPARE(int(tree_->GetItemCheckState(5)), 2);
    QCOMPARE(int(TZephCheckTree::NodeState(nodes_["B"])), 1);  // no cascade
    QCOMPARE(QString::fromStdString(log_), QString());         // no events
    // 0 means there is no such node, unlike the 1 of a node that was never given a state.
    QCOMPARE(int(tree_->GetItemCheckState(6)), 0);
    QCOMPARE(int(tree_->GetItemCheckState(-1)), 0);
    tree_->SetItemCheckState(6, 2);  // out of range: nothing
    // The walk follows structure changes.
    delete nodes_["a2"];
    nodes_.erase("a2");
    QCOMPARE(tree_->AbsoluteCount(), 5);
    // Without a2 the node B moves up from 4 to 3. The new a3 then becomes A's last child, takes
    // index 3 and pushes B back to 4.
    QCOMPARE(tree_->NodeAt(3), nodes_["B"]);
    new QTreeWidgetItem(nodes_["A"], QStringList{"a3"});
    QCOMPARE(tree_->NodeAt(3)->text(0), QString("a3"));
  }

  void mouseOnTheStripToggles() {
    QTreeWidgetItem* a1 = nodes_["a1"];
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, StripPoint(a1));
    QCOMPARE(tree_->currentItem(), a1);
    // One click both selects the node and toggles it, and the second click brings it back to
    // unchecked.
    QCOMPARE(int(TZephCheckTree::NodeState(a1)), 2);
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, StripPoint(a1));
    QCOMPARE(int(TZephCheckTree::NodeState(a1)), 1);
  }

  void mouseOnTheTextDoesNotToggle() {
    QTreeWidgetItem* a1 = nodes_["a1"];
    const QRect t = tree_->TextRect(a1);
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, QPoint(t.left() + 4, t.center().y()));
    QCOMPARE(tree_->currentItem(), a1);
    QCOMPARE(int(TZephCheckTree::NodeState(a1)), 1);
    QCOMPARE(QString::fromStdString(log_), QString());
    // A press on the strip released on the text of another node does nothing,
    // and leaves no mark behind for the next click.
    QTest::mousePress(tree_->viewport(), Qt::LeftButton, {}, StripPoint(a1));
    // (-5, -5) is outside the viewport, so the release meets no node. If the press were still
    // remembered, the click on the text that follows would toggle a1.
    QTest::mouseRelease(tree_->viewport(), Qt::LeftButton, {}, QPoint(-5, -5));
    QTest::mouseClick(tree_->viewport(), Qt::LeftButton, {}, QPoint(t.left() + 4, t.center().y()));
    QCOMPARE(int(TZephCheckTree::NodeState(a1)), 1);
  }

  void spaceTogglesOncePerPress() {
    tree_->setFocus();
    tree_->setCurrentItem(nodes_["b1"]);
    auto send = [this](QEvent::Type t, bool repeat) {
      // Built by hand to set the auto-repeat flag. The text " " is what a keyboard search would
      // pick up.
      QKeyEvent e(t, Qt::Key_Space, Qt::NoModifier, " ", repeat);
      QApplication::sendEvent(tree_, &e);
    };
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 5; ++i) {  // a held key: repeated releases and presses
      send(QEvent::KeyRelease, true);
      send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    // Toggling on all six presses would end at unchecked again. The log also rules out extra
    // toggles that cancel each other out.
    QCOMPARE(int(TZephCheckTree::NodeState(nodes_["b1"])), 2);
    QCOMPARE(QString::fromStdString(log_), QString("b1>2 b1=2 B>2 B=2 R>3 R=3"));
    QCOMPARE(tree_->currentItem(), nodes_["b1"]);  // no keyboard search moved it
  }

  void spaceWithoutSelectionDoesNothing() {
    tree_->setFocus();
    tree_->setCurrentItem(nullptr);
    QTest::keyClick(tree_, Qt::Key_Space);
    QCOMPARE(QString::fromStdString(log_), QString());
  }

  void wheelScrollsByWholeLinesAndReachesTheTop() {
    for (int i = 0; i < 60; ++i) new QTreeWidgetItem(tree_, QStringList{QString("n%1").arg(i)});
    tree_->resize(200, 80);
    QScrollBar* sb = tree_->verticalScrollBar();
    // Makes sure the positions 3 and 9 expected below can be reached at all.
    QVERIFY(sb->maximum() > 10);
    auto wheel = [this](int delta) {
      const QPointF at(20, 20);
      QWheelEvent e(at, tree_->viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(tree_->viewport(), &e);
    };
    wheel(-120);
    // One notch is 120 units and scrolls three lines, so two notches at once add six and end at 9.
    QCOMPARE(sb->value(), 3);
    wheel(-240);
    QCOMPARE(sb->value(), 9);
    // Fewer than three lines are left above, so a full step up must stop at 0 instead of being
    // dropped.
    for (int start : {1, 2}) {
      sb->setValue(start);
      wheel(120);
      QCOMPARE(sb->value(), 0);
    }
  }

  void flatFrameFollowsFocusAndMouse() {
    tree_->SetFrameFlat(true);
    QVERIFY(tree_->FrameVisible());
    QCOMPARE(tree_->FrameSides(), sdAll);
    other_->setFocus();
    QTRY_VERIFY(other_->hasFocus());
    // The flat frame is fsStatus at rest and fsLowered while the tree has the focus or the mouse
    // is over it.
    QCOMPARE(tree_->FrameStyle(), fsStatus);
    tree_->setFocus();
    QTRY_VERIFY(tree_->hasFocus());
    QCOMPARE(tree_->FrameStyle(), fsLowered);
    other_->setFocus();
    QTRY_COMPARE(tree_->FrameStyle(), fsStatus);
    int enters = 0, leaves = 0;
    tree_->OnMouseEnter = [&](QObject*) { ++enters; };
    tree_->OnMouseLeave = [&](QObject*) { ++leaves; };
    // Sent directly, while other_ has the focus, so the mouse alone has to lower the frame.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), tree_->mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(tree_, &enter);
    QCOMPARE(tree_->FrameStyle(), fsLowered);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tree_, &leave);
    QCOMPARE(tree_->FrameStyle(), fsStatus);
    QCOMPARE(enters, 1);
    QCOMPARE(leaves, 1);
  }

  void selectionRectangleWhileUnfocused() {
    tree_->SetHideSelection(false);
    tree_->SetSelectionPen(QPen(Qt::red));
    tree_->setCurrentItem(nodes_["a1"]);
    other_->setFocus();
    QTRY_VERIFY(other_->hasFocus());
    const QRect t = tree_->TextRect(nodes_["a1"]);
    const QImage img = tree_->viewport()->grab().toImage();
    // The middle of the text's left edge lies on the rectangle's outline. It is drawn only while
    // the tree lacks the focus.
    QCOMPARE(img.pixelColor(t.left(), t.center().y()), QColor(Qt::red));
    tree_->setFocus();
    QTRY_VERIFY(tree_->hasFocus());
    const QImage focused = tree_->viewport()->grab().toImage();
    QVERIFY(focused.pixelColor(t.left(), t.center().y()) != QColor(Qt::red));
  }

  void stateImagesShowTheStates() {
    // A node never given a state shows the unchecked box.
    const QRect t = tree_->TextRect(nodes_["a2"]);
    const QImage shown = tree_->viewport()->grab().toImage();
    const QImage unchecked = CheckStateImage(1);
    // The 16-pixel image is centred on the row: with a text height of 20 it would start 2 below
    // the top.
    const int top = t.top() + (t.height() - 16) / 2;
    const QPoint at(t.left() - TZephCheckTree::StateImageWidth, top);
    for (int y = 2; y < 13; ++y)
      for (int x = 2; x < 13; ++x)
        QCOMPARE(shown.pixelColor(at + QPoint(x, y)), unchecked.pixelColor(x, y));
    QVERIFY(CheckStateImage(2) != CheckStateImage(1));
    // A partly checked box is told apart by its silver filling.
    QCOMPARE(CheckStateImage(3).pixelColor(3, 3), toQColor(clSilver));
  }

  void spaceWithModifiersTogglesAndKeepsTheSelection() {
    tree_->setFocus();
    tree_->setCurrentItem(nodes_["b1"]);
    QVERIFY(nodes_["b1"]->isSelected());
    int expected = 2;
    // In Qt's item views Ctrl+Space can deselect the current item, so the selection is checked
    // after each press. The states go 2, 1, 2.
    for (Qt::KeyboardModifiers mods : {Qt::ControlModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
      QTest::keyClick(tree_, Qt::Key_Space, mods);
      QCOMPARE(int(TZephCheckTree::NodeState(nodes_["b1"])), expected);
      QCOMPARE(tree_->currentItem(), nodes_["b1"]);
      QVERIFY(nodes_["b1"]->isSelected());
      expected = expected == 2 ? 1 : 2;
    }
  }
};

QTEST_MAIN(CheckTreeTest)
#include "checktree_qtest.moc"
