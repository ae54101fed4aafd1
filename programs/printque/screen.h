// PRINTQUE's screen and list: the queue's frame and header, the list of print files with the
// toggle keys, and the hooks the list calls around each key.
#pragma once
#include <string>

struct ListControl;

constexpr const char* kQueueKeyBar = "Help, , , ,Accept,View,Paper,Printer,TimeStamp";

void DrawQueueScreen();
// The header rows 4-6; date: the current entry's file date; listActive: row 6's switches.
void ShowQueueHeader(const std::string& date, bool listActive);
// Runs the list until Accept (true) or Esc (false).
bool RunQueueList();
// The edit fields' hooks: the prompt of a field entered, the entry's new value of one left.
void QueueFieldEnter(int field);
void QueueFieldExit(int field, const std::string& value);
// Program start-up: no list.
void ResetQueueScreen();

// The list hooks of the queue's list (other lists of the program pass through).
int QueueBeforeKey(std::string& code, ListControl& lc, int& flag);
int QueueAfterKey(std::string& code, ListControl& lc, int& flag);
