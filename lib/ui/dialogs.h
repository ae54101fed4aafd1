// Dialogs: the message box with up to three buttons, the one-button message and the yes/no
// question. Each opens its own window and brackets its keys with SaveKeys/RestoreKeys.
#pragma once
#include <string>
#include <vector>

// How a message box looks: its colour class, whether lines are left-aligned (1) instead of
// centred, and the help id its F1 shows (blank: no Help key).
struct MessageBoxStyle {
  int colourClass = 0;
  int leftAlign = 0;
  std::string helpId;
};

// The lines of a "|"-separated text: their count and the length of the longest.
void MeasureText(const std::string& text, int& count, int& longest);

// Shows text ("|" between lines) in a box with up to three buttons and returns the number
// (1-3) of the one chosen, or 0 when the box is too small for buttons (the text is then left
// on the screen and nothing is asked). top = 0 sizes the box itself; the bounds come back.
// An empty button1 gives the single button "OK"; an empty button2 drops button3.
int MessageBox(const std::string& text, const MessageBoxStyle& style, int& top, int& bottom,
               int& left, int& right, const std::string& button1, const std::string& button2,
               const std::string& button3);

// The button choice of an open message box: buttons are drawn on row; starts on button 1.
// starts: the column of each label.
int ChooseButton(const MessageBoxStyle& style, int row, const std::vector<std::string>& buttons,
                 const std::vector<int>& starts);

// Beeps and shows text in a box of class 5 with the button "OK"; returns 1.
int ShowMessage(const std::string& text);

// Asks a question whose answer is one character of valid (upper-cased); default is offered.
// "YN" outside the QV product is a box with OK and Cancel ("N" for Cancel).
std::string AskYesNo(const std::string& prompt, const std::string& valid,
                     const std::string& defaultAnswer);
