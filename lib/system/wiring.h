// How a call goes up a layer: the one place where a program (or a test) hands the library the
// hooks and output sinks it calls back, and where modules above lib/system register the reset of
// their program-wide state. No lower layer includes a higher one; it calls what was wired here.
//
// Each area has one struct of function pointers (or choices), declared next to the code that
// calls it. A program wires an area once at start-up with Wire(AreaHooks{...}); a member left
// null (an area never wired) is the library's default, which does nothing or what the library
// did on its own. Wiring is not program state: ResetAllModules leaves it as it is.
//
//   area                 struct (header)                                  default
//   form hooks           FormHooks (lib/ui/formedit.h)                    change nothing
//   list hooks           ListHooks (lib/ui/picklist.h)                    change nothing, 0
//   entity-list hooks    EntityListHooks (lib/entitydb/entitylist.h)      EtpInit: 0
//   code-list store      CodeListHooks (lib/ui/codelist.h): store         DOS work file
//                        (kCodeListDosFile / kCodeListRecordManager), the
//                        message box and the failure report               ShowMessage,
//                                                                         ProgramException
//   printer selection    PrinterSelectHooks (lib/print/printers.h)        no font download (0)
//   printing's dialogs   PrintUiHooks (lib/print/printdev.h)              questions answered "N",
//                                                                         nothing shown
//   trace line           TraceHooks (lib/system/trace.h)                  lib/ui wires the status
//                                                                         line itself when linked;
//                                                                         else the line is dropped
//   diagnostic screen    DiagnosticHooks (lib/ui/screen_output.h)         lib/ui/diagscreen wires
//                                                                         itself when linked
//   co-processor checks  CoprocessorChecks (lib/calc/coprocessor.h)       the real checks
//   record-manager open  BtrieveHooks (lib/system/btrieve.h): openVariant  the standard open
//                        (kBtvOpenInstallTool for SETUPMOD's wrapper)
//   module resets        a static StartupReset in the module's .cpp       -
//
// A program:
//   int main() {
//     Wire(FormHooks{.FieldExitHook = MyFieldExit, .FormAcceptHook = MyAccept});
//     Wire(ListHooks{.AfterSelectKey = MyAfterKey});
//     Wire(EntityListHooks{.EtpInit = MyEtpInit});
//     Wire(CodeListHooks{.store = kCodeListRecordManager});
//     Wire(PrinterSelectHooks{.downloadFonts = MyFontDownload});
//     StartProgramOrExit("MCDEFINE");
//     ...
// (a program with a screen leaves TraceHooks to lib/ui; one without may wire its own line sink).
// A test wires for its own lifetime and gets the earlier wiring back:
//   ScopedWiring<FormHooks> hooks(FormHooks{.FormStartHook = Preset});
//   ScopedWiring<TraceHooks> sink(TraceHooks{.line = CaptureLine});
// A module of a library above lib/system with program-wide state, in its .cpp:
//   namespace { const StartupReset kStartupReset(ResetMyModuleState); }
#pragma once

// The wiring of one area (one object per program; every member null until wired).
template <class Hooks>
Hooks& Wired() {
  static Hooks hooks{};
  return hooks;
}

// Replaces the wiring of the area of Hooks.
template <class Hooks>
void Wire(const Hooks& hooks) {
  Wired<Hooks>() = hooks;
}

// Wires an area while it lives and puts back what was wired before.
template <class Hooks>
class ScopedWiring {
 public:
  explicit ScopedWiring(const Hooks& hooks) : before_(Wired<Hooks>()) { Wire(hooks); }
  ~ScopedWiring() { Wire(before_); }
  ScopedWiring(const ScopedWiring&) = delete;
  ScopedWiring& operator=(const ScopedWiring&) = delete;

 private:
  Hooks before_;
};

// A module of a library above this one registers the reset of its program-wide state, so that
// start-up brings every module a program links back to its start (a static object in the
// module's own source file: it exists exactly when the module is linked).
struct StartupReset {
  explicit StartupReset(void (*reset)());
};

// Every reset registered through StartupReset, in registration order.
void RunRegisteredResets();
