// The binary dictionary file (".tdd" base dictionaries, ".utd" user ones) and
// the words text that holds the words of one subgroup.
//
// All integers int32 little-endian; no signature, version or language names.
//
//   file       := int32 T, T x topic, then anything (a task stream may follow;
//                 the reader stops after the last topic)
//   topic      := node(kind 2), int32 G, G x group
//   group      := node(kind 3), int32 S, S x subgroup
//   subgroup   := node(kind 4), words block
//   node       := 264 bytes:
//                   0    1  kind (2 topic, 3 group, 4 subgroup)
//                   1    1  name length, 0..255
//                   2  255  name bytes (cp1251), zeros after the length
//                 257    3  zeros
//                 260    4  zeros (the place of the child-list pointer)
//   words block := int32 N, N bytes of words text (no terminating zero)
//   words text  := records joined by 0x01 (none before the first or after the last)
//   record      := KeyWord TAB Translation TAB Transcription TAB Sample TAB Status
//
// Readers set each node's kind from its level, not from the byte read. A count
// or length never sizes an allocation before its bytes are there.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "dictnode.h"

constexpr int kDictNodeImageSize = 264;

// The record text of one word. A TAB or 0x01 inside a field is written as a
// blank, so no field can split its record.
std::string FormatLessonRecord(const TLessonData& word);
// A word from one record text: the first four fields cut to 255 and not
// trimmed, Status everything after the fourth TAB, padded with "0" and cut to
// 30; Kind 5. False (no word) when the text holds fewer than four TABs.
bool ParseLessonRecord(std::string_view record, TLessonData& word);

// Reads a whole dictionary file, appending its topics. False when the file
// cannot be opened or read whole; the topics completed before a failure stay.
bool LoadDictionaryFile(const std::filesystem::path& fileName, TDictTopicsList& dict);
// Saves through the atomic save: the dictionary, then what `trailer` writes
// (a task stream) when given. False, with the old file untouched, on any failure.
bool SaveDictionaryFile(const std::filesystem::path& fileName, const TDictTopicsList& dict,
                        const std::function<bool(TStream&)>& trailer = nullptr);
