// Helpers shared by the selection and task tests: the small dictionary they
// pick subgroups from, and subgroup indexes.
#pragma once

#include <QString>
#include <initializer_list>
#include <memory>
#include <string>

#include "cp1251.h"
#include "dataindex.h"
#include "dictnode.h"

namespace testutil {

// Еда{Фрукты{Летние, Зимние*скрыто}, Овощи{Общее}}, Дом{Мебель{`furniture`...}},
// the names given in UTF-8.
inline std::unique_ptr<TDictTopicsList> MakeFoodAndHome(std::initializer_list<const char*> furniture) {
  auto dict = std::make_unique<TDictTopicsList>();
  TDictNode* food = dict->AddNode(cp1251::FromUtf8("Еда"));
  TDictNode* fruit = food->Groups()->AddNode(cp1251::FromUtf8("Фрукты"));
  fruit->SubGroups()->AddNode(cp1251::FromUtf8("Летние"));
  fruit->SubGroups()->AddNode(cp1251::FromUtf8("Зимние*скрыто"));
  food->Groups()->AddNode(cp1251::FromUtf8("Овощи"))->SubGroups()->AddNode(cp1251::FromUtf8("Общее"));
  TDictNode* furnitureGroup = dict->AddNode(cp1251::FromUtf8("Дом"))->Groups()->AddNode(cp1251::FromUtf8("Мебель"));
  for (const char* name : furniture) furnitureGroup->SubGroups()->AddNode(cp1251::FromUtf8(name));
  return dict;
}

// Adds {topic, group, subgroup}, given in UTF-8, through TDataIndex::Add.
inline void AddEntry(TDataIndex& index, const char* topic, const char* group, const char* sub) {
  TDataIndexEntry e;
  e.Topic = cp1251::FromUtf8(topic);
  e.Group = cp1251::FromUtf8(group);
  e.SubGroup = cp1251::FromUtf8(sub);
  index.Add(e);
}

// "topic/group/subgroup;" per entry in UTF-8, "topic/group/subgroup/tag;" with
// `tags`; empty for no index.
inline QString IndexText(const TDataIndex* index, bool tags) {
  QString out;
  for (int i = 0; index != nullptr && i < index->Count(); ++i) {
    const TDataIndexEntry* e = index->Get(i);
    QString entry = QString::fromStdString(cp1251::ToUtf8(e->Topic)) + '/' +
                    QString::fromStdString(cp1251::ToUtf8(e->Group)) + '/' +
                    QString::fromStdString(cp1251::ToUtf8(e->SubGroup));
    if (tags) entry += '/' + QString::number(e->Tag);
    out += entry + ';';
  }
  return out;
}

}  // namespace testutil
