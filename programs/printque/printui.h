// The printing library's questions, messages and windows, handed down to it at start-up.
#pragma once

void ConnectPrintUi();
