// The key stages a Qt key press passes, and the frame widths.
#include "controlbase.h"

#include <gtest/gtest.h>

#include <QInputDevice>
#include <QKeyEvent>

#include "cp1251.h"

namespace {

// A keyboard of the test's own, kept for the whole run: Qt's default one
// needs an application object, which this test has none of.
const QInputDevice* Keyboard() {
  static const QInputDevice* device = new QInputDevice("test keyboard", 1, QInputDevice::DeviceType::Keyboard);
  return device;
}

QKeyEvent Press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = QString(),
                quint32 scanCode = 0) {
  return QKeyEvent(QEvent::KeyPress, key, mods, scanCode, 0, 0, text, false, 1, Keyboard());
}

TEST(Keys, VirtualKeyTable) {
  struct {
    int key;
    Qt::KeyboardModifiers mods;
    uint16_t vk;
  } cases[] = {
      {Qt::Key_Return, Qt::NoModifier, VK_RETURN},    {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},
      {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},    {Qt::Key_Down, Qt::AltModifier, VK_DOWN},
      {Qt::Key_Backspace, Qt::NoModifier, VK_BACK},   {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},
      {Qt::Key_A, Qt::NoModifier, 'A'},               {Qt::Key_7, Qt::NoModifier, '7'},
      {Qt::Key_7, Qt::KeypadModifier, VK_NUMPAD0 + 7}, {Qt::Key_Asterisk, Qt::ShiftModifier, '8'},
      {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY}, {Qt::Key_Plus, Qt::ShiftModifier, VK_OEM_PLUS},
      {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},     {Qt::Key_Equal, Qt::NoModifier, VK_OEM_PLUS},
      {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},  {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
      {Qt::Key_Period, Qt::NoModifier, VK_OEM_PERIOD}, {Qt::Key_Period, Qt::KeypadModifier, VK_DECIMAL},
      {Qt::Key_Slash, Qt::NoModifier, VK_OEM_2},      {Qt::Key_Slash, Qt::KeypadModifier, VK_DIVIDE},
      {Qt::Key_F4, Qt::NoModifier, VK_F1 + 3},        {Qt::Key_Space, Qt::NoModifier, VK_SPACE},
  };
  for (const auto& c : cases) EXPECT_EQ(VirtualKeyFromQt(Press(c.key, c.mods)), c.vk) << std::hex << c.key;
}

TEST(Keys, CyrillicLettersMapByPosition) {
  // The key of "Й" stands where "Q" does (key code 24).
  const QKeyEvent e = Press(0x419, Qt::NoModifier, QString::fromUtf8("\u0439"), 24);
  EXPECT_EQ(VirtualKeyFromQt(e), 'Q');
  EXPECT_EQ(static_cast<unsigned char>(KeyCharFromQt(e)), 0xE9);  // cp1251 "й"
}

TEST(Keys, Characters) {
  bool ok = true;
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_A, Qt::NoModifier, "a")), 'a');
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_Return)), 13);
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_Escape)), 27);
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_Backspace)), 8);
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_Delete, Qt::NoModifier, "\x7f")), 0);
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_Down)), 0);
  EXPECT_EQ(KeyCharFromQt(Press(Qt::Key_A, Qt::AltModifier, "a")), 0);  // Alt types nothing
  EXPECT_EQ(KeyCharFromQt(Press(0, Qt::NoModifier, QString::fromUtf8("\u4e2d")), &ok), 0);
  EXPECT_FALSE(ok);
}

TEST(Keys, StagesAndWhatTheBaseStillGets) {
  // Untouched: the base gets the original press.
  QKeyEvent a = Press(Qt::Key_A, Qt::NoModifier, "a");
  TKeyStageResult r = RunKeyStages(a, nullptr, nullptr);
  EXPECT_EQ(r.Key, 'A');
  EXPECT_EQ(r.Char, 'a');
  auto rest = ResidualKeyEvent(a, r);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->key(), Qt::Key_A);

  // The key-down stage swallows a navigation key: nothing is left.
  QKeyEvent down = Press(Qt::Key_Down);
  std::string log;
  r = RunKeyStages(
      down,
      [&](uint16_t& k, TShiftState) {
        log += "down ";
        k = 0;
      },
      [&](char&) { log += "press "; });
  EXPECT_EQ(log, "down ");  // a key that types nothing has no press stage
  EXPECT_FALSE(ResidualKeyEvent(down, r));

  // Swallowing the key still delivers its character, and the character
  // stage decides what is typed.
  QKeyEvent enter = Press(Qt::Key_Return, Qt::NoModifier, "\r");
  char seen = 0;
  r = RunKeyStages(
      enter, [](uint16_t& k, TShiftState) { k = 0; }, [&](char& c) { seen = c; });
  EXPECT_EQ(seen, 13);
  EXPECT_TRUE(ResidualKeyEvent(enter, r));

  QKeyEvent x = Press(Qt::Key_X, Qt::NoModifier, "x");
  r = RunKeyStages(x, nullptr, [](char& c) { c = 0; });
  EXPECT_FALSE(ResidualKeyEvent(x, r));
  r = RunKeyStages(x, nullptr, [](char& c) { c = static_cast<char>(0xC0); });  // cp1251 "А"
  rest = ResidualKeyEvent(x, r);
  ASSERT_TRUE(rest);
  EXPECT_EQ(rest->text(), QString::fromUtf8("\u0410"));

  // A character cp1251 cannot hold is refused.
  QKeyEvent han = Press(0, Qt::NoModifier, QString::fromUtf8("\u4e2d"));
  r = RunKeyStages(han, nullptr, nullptr);
  EXPECT_TRUE(r.Unrepresentable);
  EXPECT_FALSE(ResidualKeyEvent(han, r));
}

TEST(Keys, ShiftState) {
  EXPECT_EQ(ShiftStateFromQt(Qt::ShiftModifier | Qt::AltModifier), TShiftState(ssShift | ssAlt));
  EXPECT_EQ(ShiftStateFromQt(Qt::ControlModifier, Qt::LeftButton), TShiftState(ssCtrl | ssLeft));
}

TEST(Frames, Widths) {
  EXPECT_EQ(FrameStyleWidth(fsNone, 3), 0);
  EXPECT_EQ(FrameStyleWidth(fsFlat, 3), 1);
  EXPECT_EQ(FrameStyleWidth(fsStatus, 3), 3);
  EXPECT_EQ(FrameStyleWidth(fsPopup, 0), 0);
  for (TFrameStyle s : {fsGroove, fsBump, fsLowered, fsButtonDown, fsRaised, fsButtonUp})
    EXPECT_EQ(FrameStyleWidth(s, 5), 2);
}

}  // namespace
