// The dictionary tree: field limits, names and paths, moves, lookups, deep
// copy, subgroups by path and the wrong-answer list.
#include "dictnode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "cp1251.h"

namespace {

std::string U(std::string_view utf8) { return cp1251::FromUtf8(utf8); }

// The status already has its full 30 characters, so dumps show it without padding or cutting.
TLessonData MakeWord(std::string_view key, std::string_view tr) {
  TLessonData w;
  w.Kind = dkWord;
  w.KeyWord = key;
  w.Translation = tr;
  w.Status = "100000000000000000000000000000";
  return w;
}

// One line per node, indented by level; words as their fields.
std::string Dump(const TDictTopicsList& d) {
  // The lists are dereferenced without a check. This holds because each node has the child list of
  // its level from the start, even when that list is empty; an empty list adds no line.
  std::string out;
  for (TDictNode* t : d) {
    out += std::to_string(t->Kind) + ":" + t->Name.str() + "\n";
    for (TDictNode* g : *t->Groups()) {
      out += " " + std::to_string(g->Kind) + ":" + g->Name.str() + "\n";
      for (TDictNode* s : *g->SubGroups()) {
        out += "  " + std::to_string(s->Kind) + ":" + s->Name.str() + "\n";
        for (TLessonData* w : *s->Words())
          out += "   " + w->KeyWord.str() + "|" + w->Translation.str() + "|" + w->Status.str() + "\n";
      }
    }
  }
  return out;
}

}  // namespace

TEST(DictField, EveryAssignmentCutsToTheLimit) {
  TLessonData w;
  std::string longText(300, 'x');
  // The three assignments go in as a string, a view and a C string, since each of these ways in
  // has to apply the limit.
  w.KeyWord = longText;
  w.Sample = std::string_view(longText);
  w.Status = longText.c_str();
  EXPECT_EQ(w.KeyWord.size(), 255u);
  EXPECT_EQ(w.Sample.size(), 255u);
  EXPECT_EQ(w.Status.size(), 30u);
  TFieldString<30> fromLong(w.KeyWord);  // a 255 field into a 30 field
  EXPECT_EQ(fromLong.size(), 30u);
  // Assigning a field its own tail must not read freed or moved bytes.
  w.Status = "0123456789";
  // The source lies inside the target, so the value has to be secured before the field is
  // overwritten. Dropping three of ten characters leaves "3456789".
  w.Status = w.Status.view().substr(3);
  EXPECT_EQ(w.Status, "3456789");
  // The same overlap with a longer value: 40 characters less the first leaves 39.
  w.KeyWord = std::string(40, 'k');
  w.KeyWord = w.KeyWord.view().substr(1);
  EXPECT_EQ(w.KeyWord.str(), std::string(39, 'k'));
}

TEST(DictField, WordsCopyAndCompareWhole) {
  TLessonData a = MakeWord(U("кот"), "cat");
  TLessonData b = a;
  EXPECT_EQ(a, b);
  b.Status = "0";
  EXPECT_FALSE(a == b);
  EXPECT_EQ(a.Status.size(), 30u);
}

// Long texts are shared between copies; every copy must still behave as a
// value of its own, whatever is assigned to which.
TEST(DictField, CopiesOfLongTextsStayIndependentValues) {
  const std::string longA(40, 'a'), longB(200, 'b');
  TFieldString<255> x = longA;
  TFieldString<255> y = x;  // shares x's text
  TFieldString<255> z;
  z = y;
  y = longB;  // only y changes
  EXPECT_EQ(x.str(), longA);
  EXPECT_EQ(y.str(), longB);
  EXPECT_EQ(z.str(), longA);
  x = x;  // NOLINT: self-assignment keeps the text
  EXPECT_EQ(x.str(), longA);
  // Assigning from the tail of a text another copy shares.
  z = z.view().substr(20);
  EXPECT_EQ(z.str(), std::string(20, 'a'));
  EXPECT_EQ(x.str(), longA);
  // The last holder of a text takes a copy of another; the text it held goes.
  TFieldString<255> last = std::string(30, 'l');
  last = TFieldString<255>(last);
  EXPECT_EQ(last.str(), std::string(30, 'l'));
  TFieldString<255> moved = std::move(y);
  EXPECT_EQ(moved.str(), longB);
  EXPECT_TRUE(y.empty());  // NOLINT: a moved-from field is empty
  y = moved;
  moved.clear();
  EXPECT_EQ(y.str(), longB);
  // A copy into a shorter field is cut, and the longer one keeps all of it.
  TFieldString<30> cut = y;
  EXPECT_EQ(cut.str(), std::string(30, 'b'));
  EXPECT_EQ(y.size(), 200u);
  // Inline and shared texts replace each other in both directions.
  TFieldString<255> w = "short";
  w = x;
  EXPECT_EQ(w.str(), longA);
  w = "short again";
  EXPECT_EQ(w.str(), "short again");
  EXPECT_EQ(x.str(), longA);
}

// Words copied from one word and handed to other threads may share texts;
// copying and dropping them there at the same time must be safe.
TEST(DictField, SharedTextsMayBeCopiedInSeveralThreadsAtOnce) {
  TLessonData origin = MakeWord(std::string(50, 'k'), std::string(60, 't'));
  origin.Sample = std::string(100, 's');
  std::vector<TLessonData> seeds(4, origin);
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (TLessonData& seed : seeds)
    threads.emplace_back([&seed, &origin, &bad] {
      for (int i = 0; i < 20000; ++i) {
        TLessonData copy = seed;
        TLessonData again;
        again = copy;
        if (!(again == origin)) ++bad;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(origin.Sample.str(), std::string(100, 's'));
}

// The shown name ends at the first star and keeps its blanks; the path part is the shown name
// trimmed. " Verbs *x*y" thus gives " Verbs " and then "Verbs", and a name starting with a star
// gives nothing for both.
TEST(DictNames, ShownNamePathPartAndPaths) {
  struct Case {
    const char* name;
    const char* shown;
    const char* part;
  } cases[] = {
      {"Verbs*hidden", "Verbs", "Verbs"},
      {" Verbs *x*y", " Verbs ", "Verbs"},
      {"Verbs", "Verbs", "Verbs"},
      {"*all hidden", "", ""},
      {"\tTab\t", "\tTab\t", "Tab"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NodeShownName(c.name), c.shown) << c.name;
    EXPECT_EQ(NodePathPart(c.name), c.part) << c.name;
  }
  EXPECT_EQ(MakeDictPath(" A*x", "B ", U("Глаголы*скрыто")), "A->B->" + U("Глаголы"));
  // The full path would have 200 + 2 + 200 + 2 + 1 = 405 characters and is cut to the limit.
  EXPECT_EQ(MakeDictPath(std::string(200, 'a'), std::string(200, 'b'), "c").size(), kDictPathMax);
  EXPECT_TRUE(SameDictPath(U(" тема->Группа->x "), U("ТЕМА->группа->X")));
  EXPECT_FALSE(SameDictPath("A->B->C", "A->B->D"));
}

TEST(DictTopicsList, StartsEmptyWithTheDefaultLanguages) {
  TDictTopicsList d;
  EXPECT_EQ(d.Count(), 0);
  EXPECT_EQ(d.Cursor, 0);
  EXPECT_EQ(d.NativeLanguage, U("Русский"));
  EXPECT_EQ(d.ForeignLanguage, U("Английский"));
}

// A node answers with a list for its own level and with null for the other two, so callers can
// tell the level from the accessors without looking at Kind.
TEST(DictNode, TypedChildrenFollowTheLevel) {
  TDictTopicsList d;
  TDictNode* t = d.AddNode("T");
  EXPECT_EQ(t->Kind, dkTopic);
  ASSERT_NE(t->Groups(), nullptr);
  EXPECT_EQ(t->SubGroups(), nullptr);
  EXPECT_EQ(t->Words(), nullptr);
  TDictNode* g = t->Groups()->AddNode("G");
  EXPECT_EQ(g->Kind, dkGroup);
  EXPECT_EQ(g->Groups(), nullptr);
  ASSERT_NE(g->SubGroups(), nullptr);
  TDictNode* s = g->SubGroups()->AddNode("S");
  EXPECT_EQ(s->Kind, dkSubGroup);
  EXPECT_NE(s->Words(), nullptr);
  EXPECT_EQ(s->SubGroups(), nullptr);
  // A damaged kind byte does not change what the children are.
  g->Kind = dkSubGroup;
  EXPECT_NE(g->SubGroups(), nullptr);
  EXPECT_EQ(g->Words(), nullptr);
}

TEST(DictNodeList, MoveUpAndDownSwapWholeRecords) {
  TDictTopicsList d;
  TDictNode* t = d.AddNode("T");
  TDictGroupsList& groups = *t->Groups();
  TDictNode* first = groups.AddNode("G1");
  first->SubGroups()->AddNode("S1");
  groups.AddNode("G2")->SubGroups()->AddNode("S2");
  groups.AddNode("G3");

  // Out of range: nothing moves.
  for (int32_t i : {0, -1, 3}) groups.MoveUp(i);
  for (int32_t i : {2, -1, 3}) groups.MoveDown(i);
  EXPECT_EQ(groups.Node(0)->Name, "G1");
  EXPECT_EQ(groups.Node(2)->Name, "G3");

  // A move swaps the contents of two neighbours and leaves the objects in place. A pointer held
  // across a move therefore stays valid but shows the other group, children included.
  groups.MoveUp(1);
  // The record at position 0 is the same object, now holding the second group and its subgroups.
  EXPECT_EQ(groups.Node(0), first);
  EXPECT_EQ(first->Name, "G2");
  EXPECT_EQ(first->SubGroups()->Node(0)->Name, "S2");
  EXPECT_EQ(groups.Node(1)->SubGroups()->Node(0)->Name, "S1");

  // From G2, G1, G3 to G2, G3, G1.
  groups.MoveDown(1);
  EXPECT_EQ(groups.Node(1)->Name, "G3");
  EXPECT_EQ(groups.Node(2)->Name, "G1");

  // A single node is first and last at once, so both moves leave it alone.
  TDictSubGroupsList one;
  one.AddNode("only");
  one.MoveUp(0);
  one.MoveDown(0);
  EXPECT_EQ(one.Node(0)->Name, "only");
}

TEST(LessonDataList, MoveUpAndDownSwapWords) {
  TLessonDataList list;
  TLessonData* a = list.AddWord(MakeWord("a", "1"));
  list.AddWord(MakeWord("b", "2"));
  // With two words these three calls ask for a neighbour that does not exist or start outside the
  // list.
  list.MoveUp(0);
  list.MoveDown(1);
  list.MoveUp(2);
  EXPECT_EQ(list.Word(0)->KeyWord, "a");
  // As with nodes, a keeps its position and takes over the other word.
  list.MoveDown(0);
  EXPECT_EQ(list.Word(0), a);
  EXPECT_EQ(a->KeyWord, "b");
  EXPECT_EQ(a->Translation, "2");
  EXPECT_EQ(list.Word(1)->KeyWord, "a");
  list.MoveUp(1);
  EXPECT_EQ(list.Word(0)->KeyWord, "a");
}

TEST(DictNodeList, FindByNameAndLookup) {
  TDictTopicsList d;
  d.AddNode("Verbs*more text");
  d.AddNode("Verbs");
  d.AddNode(U("Глаголы"));
  d.AddNode(U("Глаголы"));
  // A start value that no call produces, so that each result must have been written by FindByName.
  int32_t index = 99;

  // Whole names: the hidden text keeps the first node from matching.
  EXPECT_EQ(d.FindByName("Verbs", index), d.Node(1));
  EXPECT_EQ(index, 1);
  EXPECT_EQ(d.Node(0)->ShownName(), "Verbs");
  // Both nodes have the same path part, so a path alone cannot tell them apart, while the search
  // by whole name can.
  EXPECT_EQ(d.Node(0)->PathPart(), d.Node(1)->PathPart());
  // Trimmed on both sides, case significant.
  EXPECT_EQ(d.FindByName("  Verbs\t", index), d.Node(1));
  EXPECT_EQ(d.FindByName("verbs", index), nullptr);
  // A failed search also resets the index, so an old position cannot be taken for a hit.
  EXPECT_EQ(index, -1);
  // Lookup ignores case (cp1251 rules), also for Cyrillic; the first of two equal names.
  EXPECT_EQ(d.Lookup("verbs"), d.Node(1));
  EXPECT_EQ(d.Lookup(U(" гЛАГОЛЫ ")), d.Node(2));
  EXPECT_EQ(d.FindByName(U("Глаголы"), index), d.Node(2));
  EXPECT_EQ(index, 2);
  EXPECT_EQ(d.Lookup("Nouns"), nullptr);
}

TEST(DictTopicsList, GetOrCreateSubgroupByPath) {
  TDictTopicsList d;
  TDictNode* s = d.GetOrCreateSubgroup("A->B->C");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(Dump(d), "2:A\n 3:B\n  4:C\n");
  // Each part is trimmed and compared without case, so this finds the existing node. The names
  // keep the spelling they were created with.
  EXPECT_EQ(d.GetOrCreateSubgroup(" a -> b -> c "), s);
  EXPECT_EQ(d.GetOrCreateSubgroup("A->B->c\t"), s);
  EXPECT_EQ(Dump(d), "2:A\n 3:B\n  4:C\n");

  EXPECT_EQ(d.GetOrCreateSubgroup(""), nullptr);
  EXPECT_EQ(d.GetOrCreateSubgroup("   "), nullptr);
  EXPECT_EQ(d.GetOrCreateSubgroup("->B->C"), nullptr);
  EXPECT_EQ(d.GetOrCreateSubgroup("Plain"), nullptr);
  // None of the refused paths left a topic behind: the first part is empty or there is no arrow at
  // all, and both are noticed before anything is created.
  EXPECT_EQ(d.Count(), 1);
  // One arrow: nil, but the topic made on the way stays.
  EXPECT_EQ(d.GetOrCreateSubgroup("X->B"), nullptr);
  ASSERT_EQ(d.Count(), 2);
  EXPECT_EQ(d.Node(1)->Name, "X");
  EXPECT_EQ(d.Node(1)->Groups()->Count(), 0);

  // The first two arrows split the path and the rest is the subgroup name, arrows included. A
  // fourth part therefore makes a sibling named "C->D" beside C, not a deeper level.
  TDictNode* cd = d.GetOrCreateSubgroup("A->B->C->D");
  ASSERT_NE(cd, nullptr);
  EXPECT_EQ(cd->Name, "C->D");
  EXPECT_EQ(d.Node(0)->Groups()->Node(0)->SubGroups()->Count(), 2);
  // A name with hidden text in the tree is not matched by its path part.
  d.Node(0)->Groups()->Node(0)->Name = "B*hidden";
  // The path part of the renamed group is still "B", but the lookup compares whole names. It finds
  // no "B" and builds a new group with a new C.
  EXPECT_NE(d.GetOrCreateSubgroup("A->B->C"), s);
}

TEST(DictTopicsList, CopyFromIsDeepAndIndependent) {
  TDictTopicsList src;
  src.NativeLanguage = "N";
  src.GetOrCreateSubgroup("T*h->G->S")->Words()->AddWord(MakeWord(U("кот"), "cat"));
  // The star and its text are part of the name, so the same spelling finds the topic made one line
  // above and adds a second subgroup to it.
  src.GetOrCreateSubgroup("T*h->G->Empty");
  src.AddNode("Lonely");

  TDictTopicsList copy;
  // Shows that copying appends behind existing topics instead of replacing them.
  copy.AddNode("Existing");
  copy.CopyFrom(&src);
  copy.CopyFrom(nullptr);
  EXPECT_EQ(Dump(copy), "2:Existing\n" + Dump(src));
  EXPECT_EQ(copy.NativeLanguage, U("Русский"));  // not copied

  // No record is shared: changing the copy leaves the source alone.
  TDictNode* t = copy.Node(1);
  EXPECT_NE(t, src.Node(0));
  EXPECT_NE(t->Groups(), src.Node(0)->Groups());
  TLessonData* w = t->Groups()->Node(0)->SubGroups()->Node(0)->Words()->Word(0);
  EXPECT_NE(w, src.Node(0)->Groups()->Node(0)->SubGroups()->Node(0)->Words()->Word(0));
  w->KeyWord = "changed";
  t->Name = "renamed";
  EXPECT_EQ(src.Node(0)->Name, "T*h");
  EXPECT_EQ(src.Node(0)->Groups()->Node(0)->SubGroups()->Node(0)->Words()->Word(0)->KeyWord, U("кот"));
}

TEST(DictTopicsList, CopyFromItselfDoublesTheTree) {
  TDictTopicsList d;
  d.GetOrCreateSubgroup("A->B->C")->Words()->AddWord(MakeWord("a", "b"));
  d.AddNode("Z");
  std::string once = Dump(d);
  // Source and target are the same list, which grows while it is copied. The copy has to stop at
  // the number of topics present at the start; following the live count would never end. The
  // result is A, Z, A, Z.
  d.CopyFrom(&d);
  EXPECT_EQ(Dump(d), once + once);
}

TEST(LessonDataList, AppendToCopiesInOrder) {
  TLessonDataList a, b;
  a.AddWord(MakeWord("1", "x"));
  a.AddWord(MakeWord("2", "y"));
  b.AddWord(MakeWord("0", "z"));
  a.AppendTo(&b);
  a.AppendTo(nullptr);
  ASSERT_EQ(b.Count(), 3);
  EXPECT_EQ(b.Word(1)->KeyWord, "1");
  EXPECT_EQ(b.Word(2)->KeyWord, "2");
  EXPECT_NE(b.Word(1), a.Word(0));
  // The same holds here: the two words are added once, giving 4.
  a.AppendTo(&a);
  EXPECT_EQ(a.Count(), 4);
}

TEST(LessonDataListExt, FindByPathAndRebuildingADictionary) {
  TLessonDataListExt wrong;
  wrong.NativeLanguage = "Deutsch";
  wrong.ForeignLanguage = "Latin";
  TLessonDataExtItem* first = wrong.AddItem("T->G->S");
  first->Words->AddWord(MakeWord("1", "a"));
  wrong.AddItem("T->G->Other")->Words->AddWord(MakeWord("2", "b"));
  TLessonDataExtItem* again = wrong.AddItem(" t->g->s ");
  // The path differs from the first one in case and blanks but means the same place.
  again->Words->AddWord(MakeWord("3", "c"));
  // An item without a word list is allowed and still produces its subgroup, which stays empty.
  wrong.AddItem("T->G->NoWords")->Words.reset();

  EXPECT_EQ(wrong.FindByPath(U(" t->G->s")), first);
  // A path must match as a whole; the beginning of one is not enough.
  EXPECT_EQ(wrong.FindByPath("T->G"), nullptr);

  TDictTopicsList d;
  EXPECT_EQ(d.LoadFromLessonListExt(&wrong), 0);
  // Here the languages are taken over from the list, unlike in CopyFrom, which leaves them alone.
  EXPECT_EQ(d.NativeLanguage, "Deutsch");
  EXPECT_EQ(d.ForeignLanguage, "Latin");
  // Both items of one path land in one subgroup, in order.
  EXPECT_EQ(Dump(d),
            "2:T\n 3:G\n  4:S\n   1|a|100000000000000000000000000000\n   3|c|100000000000000000000000000000\n"
            "  4:Other\n   2|b|100000000000000000000000000000\n  4:NoWords\n");
  // A missing list has its own code, distinct from the -4 for a malformed path.
  EXPECT_EQ(d.LoadFromLessonListExt(nullptr), -3);
}

TEST(LessonDataListExt, AMalformedPathStopsWithWhatWasBuilt) {
  TLessonDataListExt wrong;
  wrong.AddItem("A->B->C")->Words->AddWord(MakeWord("1", "a"));
  wrong.AddItem("broken");
  wrong.AddItem("X->Y->Z");
  TDictTopicsList d;
  // "broken" has no arrow, so no subgroup can be made for it and the run ends there. What came
  // before stays in the tree, and the valid path behind it is not reached.
  EXPECT_EQ(d.LoadFromLessonListExt(&wrong), -4);
  EXPECT_EQ(Dump(d), "2:A\n 3:B\n  4:C\n   1|a|100000000000000000000000000000\n");
}
