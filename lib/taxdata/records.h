// The records of the tax-data engine: the open-file control record, the unpacked guide, the
// screen header and field definitions, and the little-endian / big-endian word helpers that
// their byte layouts use.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The caller's control record of an open BE or SD file.
struct BEFileCtl {
  int slot = 0;          // the record-manager slot of the open file
  std::string fileName;  // the name used at the last open
};
using SDFileCtl = BEFileCtl;

// A guide in unpacked form; texts are blank-padded to their widths.
struct BEGuide {
  // The unpacked key (copied as one block).
  std::string kind = " ";
  std::string entityNo = std::string(9, ' ');
  std::string state = "  ";
  int16_t apIndex = 0;
  int16_t subNo = 0;
  int16_t screenNo = 0;
  std::string typeCode = " ";
  int16_t seqNo = 0;
  // The guide fields of the record head.
  int16_t dataLength = 0;
  int16_t word17 = 0;
  int16_t keyValue = 0;
  int16_t apValue = 0;
  std::string char23 = " ";
  std::string apText = std::string(30, ' ');
  std::string description = std::string(30, ' ');
  std::string char84 = " ";
  int16_t flag = 0;  // -1 when bit 1 of byte 85 is set

  void CopyKeyFrom(const BEGuide& o) {
    kind = o.kind; entityNo = o.entityNo; state = o.state; apIndex = o.apIndex;
    subNo = o.subNo; screenNo = o.screenNo; typeCode = o.typeCode; seqNo = o.seqNo;
  }
};

constexpr int kGuideHeadSize = 85;
constexpr int kEntityRecordSize = 911;
constexpr int kValueBase = 116;  // a field value starts at record position offset + 116

// One field definition of the loaded screen.
struct FieldDef {
  int16_t flags[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // -1 set, 0 clear; flags[1] = flag 2
  int16_t type = 0;
  int16_t length = 0;
  int16_t decimals = 0;
  char char22 = 0;
  int16_t word23 = 0;
  int16_t offset = 0;
};
constexpr int kFieldDefSize = 27;  // its form in an expanded-memory store

// The loaded screen's head.
struct ScreenHeader {
  std::string state = "  ";
  int16_t screenNo = 0;
  char recKind = ' ';
  int16_t recordLength = 0, valueSize = 0, fieldCount = 0, extraCount = 0;
  int16_t displayPos = 0, labelPos = 0;
  int16_t flag = 0;
  std::string title = std::string(30, ' ');
  char layoutCode = ' ';
  int16_t parts[4] = {0, 0, 0, 0};
  int16_t descField = 0;
  int16_t flags[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // layout "F"; else codes 1-8
  char char96 = ' ', char97 = ' ';
  int16_t subNoField = 0, seqField = 0, keyField = 0, typeField = 0;
};
constexpr int kScreenHeaderSize = 106;  // its form in an expanded-memory store

// The display part of a kind-3 load.
struct DisplayEntry {
  int16_t flagA = 0, flagB = 0;
  int16_t n1 = 0, n2 = 0, n3 = 0;
  char ch = ' ';
  int16_t label = 0;
  int16_t n4 = 0;
};
struct LabelEntry {
  char ch = ' ';
  int a = 0, b = 0;
  std::string text;
};

// Word helpers on byte strings (positions 0-based; out-of-range reads give 0).
int16_t GetLE16(const std::string& s, size_t pos);
void PutLE16(std::string& s, size_t pos, int value);
int ByteAt(const std::string& s, size_t pos);

// A text cut or blank-padded to width.
std::string Fit(const std::string& text, size_t width, char pad = ' ');

// The 27-byte store form of a field definition and the 106-byte form of a screen header.
std::string FieldDefBytes(const FieldDef& def);
FieldDef FieldDefFromBytes(const std::string& bytes, size_t pos);
std::string ScreenHeaderBytes(const ScreenHeader& h);
ScreenHeader ScreenHeaderFromBytes(const std::string& bytes, size_t pos);
