// The form editor: a window of background lines with editable fields on it, scrolled as the
// cursor moves; each field edited, shown and validated by its picture. The program wires the
// four form hooks (FormHooks below); F5 validates every field and hands the form to
// FormAcceptHook, Esc ends it.
//
// Fields are numbered from 1: field n is element n - 1 of positions, pictures and values, and
// edit list n is element n - 1 of editLists.
#pragma once
#include <string>
#include <vector>

struct FormOptions {
  int topRow = 0;          // <= 0: 4 added
  int rows = 0;            // <= 0: ScreenRows - 6 added
  int leftColumn = 0;      // 0: column 1
  int width = 0;           // 0: 81 - left column
  int colourClass = 0;     // 0: class 1
  int showTypeLine = 0;    // non-zero: the status line shows each field's type text
  int keyMode = 0;         // 0 empty key table, 1/2 caller's keys kept, 3 caller's keys not
                           // restored; 2 and 3 end the form at F5 without validation
  int listByIndexOnly = 0; // non-zero: a field with edit-list index 0 gets an empty list
  int warningsRefuse = 0;  // non-zero: "W" fields are refused like others
  int noWrap = 0;          // non-zero: no wrap past the last or first field
  int scrollBarColumn = 0; // offset of the scroll markers from the left column; negative none
};

struct FieldPosition {
  int row = 0;       // form line
  int col = 0;       // form column
  int width = 0;
  int editList = 0;  // 0 = the field's own number
};

// A form with no field that is neither hidden nor protected: nothing could be edited.
constexpr int kFormNoEditableField = -4;

// Runs the form. field (in/out): the field to start on (0 = 1) and the last current field.
// Returns the key that ended the form: 27 Esc, 63 accepted (or F5 in key modes 2 and 3), the
// last key when a hook ended the form through status, or kFormNoEditableField.
int FormEdit(const std::string& formId, const FormOptions& options,
             const std::vector<std::string>& labels, int& field,
             std::vector<FieldPosition>& positions, std::vector<std::string>& pictures,
             const std::vector<std::string>& editLists, std::vector<std::string>& values,
             const std::string& keyList);

// The form hooks, wired by the program (lib/system/wiring.h: Wire(FormHooks{...})); a hook not
// wired changes nothing. Each gets (formId, positions, values, pictures, key, field, status).
// status (0 on entry to the form) set non-zero ends the form after the hook. FormAcceptHook is
// entered with field 0: leaving it 0 accepts, a field number refuses (editing goes on there),
// key 27 cancels.
using FormHook = void (*)(const std::string& formId, std::vector<FieldPosition>& positions,
                          std::vector<std::string>& values, std::vector<std::string>& pictures,
                          int& key, int& field, int& status);
struct FormHooks {
  FormHook FormStartHook = nullptr;
  FormHook FieldEnterHook = nullptr;
  FormHook FieldExitHook = nullptr;
  FormHook FormAcceptHook = nullptr;
};

// Draws every field of the form being edited again from its values and pictures (a hook that
// changed other fields calls it); nothing outside FormEdit.
void RedrawFormFields();

// The type text of a field, as the status line shows it.
std::string FieldTypeText(const std::string& picture, const std::string& editList, int width);

// Whether value passes the field rules of picture (value may be normalised: upper case, "N" for
// a blank yes/no, "_" filling). Does not look at "W".
bool FieldValueValid(const std::string& picture, const std::string& editList, int width,
                     std::string& value);

// Program-wide state that survives from one form to the next.
struct FormEditState {
  bool gotoMode = false;
  int firstLine = 1;   // first visible form line
  int firstCol = 1;    // first visible form column
};
FormEditState& FormEditor();
void ResetFormEditState();
