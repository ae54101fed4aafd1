// Screen set-up and screen output: display type, colour table, DisplayField, status and key line.
#pragma once
#include <string>

int StatusMessage(const std::string& message);
