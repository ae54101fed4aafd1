// The library's form hooks for programs that need none: they change nothing.
#include "lib/ui/formedit.h"

// The parameters must match FormHook for the function to be wired. Status stays as it came, so the
// form goes on.
void FormStartHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                   std::vector<std::string>&, int&, int&, int&) {}
void FieldEnterHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                    std::vector<std::string>&, int&, int&, int&) {}
void FieldExitHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                   std::vector<std::string>&, int&, int&, int&) {}
// Field is left at 0, which the form editor takes as acceptance.
void FormAcceptHook(const std::string&, std::vector<FieldPosition>&, std::vector<std::string>&,
                    std::vector<std::string>&, int&, int&, int&) {}
