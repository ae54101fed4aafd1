// The print device on the sample workstation: set-up strings, printed lines and their line
// ends, the port settings (file, command, not ready, a device that refuses writes), network
// commands, laser pages and soft fonts, all compared byte for byte with what reaches the device.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <deque>
#include <string>
#include <vector>

#include "lib/print/laser.h"
#include "lib/print/printdev.h"
#include "lib/print/printerdb.h"
#include "lib/print/printline.h"
#include "lib/system/startup.h"
#include "lib/system/sysctl.h"
#include "platform/keyboard/keyboard.h"
#include "tests/support/headless.h"
#include "tests/support/sample.h"
#include "tests/support/testenv.h"
#include "tests/support/workstation.h"

namespace {

// A named escape character keeps the next character of a command out of the hexadecimal escape.
const std::string E(1, '\x1b');

// The questions asked and the answers given to them, in order.
struct Asked {
  std::deque<std::string> answers;
  std::vector<std::string> prompts;
  std::vector<std::string> messages;
  std::vector<std::string> exceptions;
};
// The hook functions below write here and the tests read from here. The fixture replaces it before
// each test, so no answer or prompt carries over.
Asked g_asked;

std::string Answer(const std::string& prompt, const std::string&, const std::string&) {
  g_asked.prompts.push_back(prompt);
  // With no answer left the reply is "N", so an unexpected question stops the printing and cannot
  // be asked for ever.
  if (g_asked.answers.empty()) return "N";
  std::string a = g_asked.answers.front();
  g_asked.answers.pop_front();
  return a;
}
int Message(const std::string& text) {
  g_asked.messages.push_back(text);
  return 1;
}
int Exception(const std::string& text, int status, const std::string& proc) {
  g_asked.exceptions.push_back(text + "|" + std::to_string(status) + "|" + proc);
  return 0;
}

// Changes the slot for this run through the control fields, without writing a new control file.
void WriteSlot(int field, const std::string& slot) { SetSysCtlFld(field, slot, ""); }

// The order in the constructor matters: the sample has to exist before settings and working folder
// point into it, and the modules are reset before the hooks are set. The pointers allow that late
// construction. Members go in reverse order, so the temporary folder is removed last.
class PrintDeviceTest : public ::testing::Test {
 protected:
  PrintDeviceTest() {
    std::string out;
    EXPECT_EQ(testenv::BuildSample(root_.path(), &out), 0) << out;
    settings_ = std::make_unique<testenv::ScopedSettings>(testenv::SampleSettings(root_.path()));
    cwd_ = std::make_unique<testenv::ScopedCwd>(testenv::SampleWorkDir(root_.path()));
    keys_ = std::make_unique<testenv::HeadlessKeys>(root_.path() + "/keys");
    ResetAllModules();
    kbd::Reset();
    g_asked = Asked{};
    PrintUiHooks hooks;
    hooks.askYesNo = Answer;
    hooks.showMessage = Message;
    hooks.programException = Exception;
    SetPrintUiHooks(hooks);
  }
  // The hooks are removed so that later code cannot call into the questions recorded for this
  // test.
  ~PrintDeviceTest() override { SetPrintUiHooks({}); }

  std::string Port() const { return root_.path() + "/lpt1.out"; }
  std::string Printed() const { return testenv::ReadFile(Port()); }
  std::string Host(const std::string& rel) const { return root_.path() + "/" + rel; }

  // SetPrinter takes variables and writes some of them back. The copies here let a test pass plain
  // values. Tests that look at what comes back call SetPrinter themselves.
  int Open(std::string mode = "D", int pitch = 10, int lpi = 6, std::string device = "",
           int opt = 0) {
    return SetPrinter(mode, pitch, lpi, device, opt);
  }
  // Closing is the same call with another option. The mode, pitch and spacing are only there to
  // fill the arguments.
  int Close() {
    std::string mode = "D", device;
    int pitch = 10, lpi = 6, opt = kSetPrinterClose;
    return SetPrinter(mode, pitch, lpi, device, opt);
  }
  int Line(std::string text, int opt) { return PrintLine(text, opt); }

  testenv::TempDir root_;
  std::unique_ptr<testenv::ScopedSettings> settings_;
  std::unique_ptr<testenv::ScopedCwd> cwd_;
  std::unique_ptr<testenv::HeadlessKeys> keys_;
};

TEST_F(PrintDeviceTest, SetUpOfTheActiveLaserPrinter) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", Port());
  ASSERT_EQ(Open("D", 12, 8), 0);
  EXPECT_EQ(PrintDevice().deviceName, "LPT1:BIN");
  EXPECT_EQ(PrintDevice().printerType, 11);
  int fileNo = PrintDevice().fileNo;
  // A second call on the open device only sends the set-up again.
  ASSERT_EQ(Open("Q", 10, 6), 0);
  // The same file number shows that the second call did not open the port again.
  EXPECT_EQ(PrintDevice().fileNo, fileNo);
  std::string mode = "b";
  int pitch = 10, lpi = 6, opt = 0;
  std::string device;
  ASSERT_EQ(SetPrinter(mode, pitch, lpi, device, opt), 0);
  // The mode "b" comes back as "D", so a caller that passes the same variable again asks for a
  // plain set-up.
  EXPECT_EQ(mode, "D");
  ASSERT_EQ(Close(), 0);
  EXPECT_EQ(PrintDevice().fileNo, 0);
  EXPECT_EQ(PrintDevice().deviceName, "");
  // The first call gives pitch 12 and eight lines, the second pitch 10, quality and six lines,
  // each closed by a carriage return. The third repeats the plain set-up for 10 and 6 and goes on
  // to the page commands.
  EXPECT_EQ(Printed(), E + "(s12H" + E + "&l8D\r" + E + "(s10H" + E + "(s2Q" + E + "&l6D\r" + E +
                           "(s10H" + E + "&l6D\r" + E + "&l1e0l66f6D" + E + "&a0R\r\n");
  EXPECT_EQ(SysCtlFld(kFontStateField).substr(8, 1), "0");
}

TEST_F(PrintDeviceTest, LineEnds) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", Port());
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  struct Case { std::string text; int opt; std::string sent; };
  // The device was opened without a set-up, so the port holds nothing but these lines. Trailing
  // blanks are dropped unless the line is sent as it is, and an all-blank line shrinks to its line
  // end.
  const Case cases[] = {
      {"   ", kPrintCrLf, "\r\n"},   {"   ", kPrintOverprint, "\r"},
      {"ab  ", kPrintAsIs, "ab  "}, {"total  ", kPrintCrLf, "total\r\n"},
      {"x ", kPrintOverprint, "x\r"},
  };
  std::string expected;
  for (const auto& c : cases) {
    EXPECT_EQ(Line(c.text, c.opt), 0);
    expected += c.sent;
  }
  ASSERT_EQ(Close(), 0);
  EXPECT_EQ(Printed(), expected);
  // The counter goes up once for each call, whatever the line end, so the overprinted lines count
  // too.
  EXPECT_EQ(PrintDevice().lineCounter, 5);
}

TEST_F(PrintDeviceTest, DeviceCodesAndOverrides) {
  // Slot 4 (PRINT TO FILE, device code 15) made the active one, in memory.
  WriteSlot(36, "  11P1 000");
  WriteSlot(121, "  27F1 *15");
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  // The extension carries the printer type without a leading zero: 27 gives P27, and type 05 in
  // the network test below gives P5.
  EXPECT_EQ(PrintDevice().deviceName, "C:\\QV\\SPOOL\\WKOUTP01.P27");
  EXPECT_EQ(Line("to the spool file", kPrintCrLf), 0);
  ASSERT_EQ(Close(), 0);
  EXPECT_EQ(testenv::ReadFile(Host("c/QV/SPOOL/WKOUTP01.P27")), "to the spool file\r\n");
  {
    // SYSOPEN takes the place of the slot's device, and a device named in the call goes before
    // SYSOPEN. The scope ends with the block, so the variable does not reach the checks below it.
    testenv::ScopedEnv sysopen("SYSOPEN", "C:\\QV\\SYSOPEN.TXT");
    ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
    EXPECT_EQ(PrintDevice().deviceName, "C:\\QV\\SYSOPEN.TXT");
    ASSERT_EQ(Close(), 0);
    ASSERT_EQ(Open("D", 10, 6, "C:\\QV\\GIVEN.TXT", kSetPrinterOpenOnly), 0);
    EXPECT_EQ(PrintDevice().deviceName, "C:\\QV\\GIVEN.TXT");
    ASSERT_EQ(Close(), 0);
  }
  EXPECT_EQ(PrinterDeviceName("11", 1), "LPT2:BIN");
  EXPECT_EQ(PrinterDeviceName("13", 1), "COM1:9600,N,8,1");
  EXPECT_EQ(PrinterDeviceName("14", 1), "COM2:9600,N,8,1");
  EXPECT_EQ(PrinterDeviceName("00", 1), "LPT1:BIN");
  // A serial device is opened by the part up to its colon, without the line settings. The colon in
  // a file path must not be taken for such a cut.
  EXPECT_EQ(DeviceOpenName("COM1:9600,N,8,1"), "COM1:");
  EXPECT_EQ(DeviceOpenName("C:\\QV\\X.TXT"), "C:\\QV\\X.TXT");
}

TEST_F(PrintDeviceTest, PortNotReady) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", "\x01");
  EXPECT_EQ(Open(), 71);
  // A failed open leaves no file number, so a later call does not take the device for open.
  EXPECT_EQ(PrintDevice().fileNo, 0);
}

TEST_F(PrintDeviceTest, PipeToACommand) {
  std::string out = Host("piped.out");
  // The bar makes the rest a shell command that reads what is printed. The path is quoted because
  // the temporary folder's name is not under the test's control.
  testenv::ScopedEnv lpt("KELBRY_LPT1", "|cat > " + testenv::ShellQuote(out));
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Line("through the queue", kPrintCrLf), 0);
  ASSERT_EQ(Close(), 0);
  // The close waits for the command: what it was given is there.
  EXPECT_EQ(testenv::ReadFile(out), E + "(s10H" + E + "&l6D\r" + "through the queue\r\n");
}

TEST_F(PrintDeviceTest, CommandThatEndsEarlyIsADeviceFault) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", "|exit 3");
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  // The first fault is answered with "Y" and the line is tried again. The second gets "N", which
  // ends the call with -1.
  g_asked.answers = {"Y", "N"};
  std::string block(8192, 'x');
  int result = 0;
  // A pipe accepts data until its reader has gone, and the command may not have ended by the first
  // write. Large blocks are therefore repeated until one fails, and the bound of 100 keeps a
  // missing fault from looping for ever.
  for (int i = 0; i < 100 && result == 0; ++i) result = Line(block, kPrintAsIs);
  EXPECT_EQ(result, -1);
  ASSERT_EQ(g_asked.prompts.size(), 2u);
  EXPECT_EQ(g_asked.prompts[0], "Device fault ( 25) -- lost connection.  Continue?");
  EXPECT_EQ(PrintDevice().deviceName, "NUL");
  // Later lines go nowhere and succeed until the device is closed.
  EXPECT_EQ(Line("more", kPrintCrLf), 0);
  EXPECT_EQ(Close(), 0);
}

TEST_F(PrintDeviceTest, DeviceThatRefusesWritesIsDiskFull) {
  // Each write to this device fails for lack of space. That is told by a message and not by a
  // question, since trying again would not help.
  testenv::ScopedEnv lpt("KELBRY_LPT1", "/dev/full");
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  EXPECT_EQ(Line("lost", kPrintCrLf), -1);
  EXPECT_TRUE(g_asked.prompts.empty());
  ASSERT_EQ(g_asked.messages.size(), 1u);
  EXPECT_EQ(g_asked.messages[0], "Disk Full -- LPT1:BIN");
  // After the failure the output is switched to NUL, as after a fault answered with "N".
  EXPECT_EQ(PrintDevice().deviceName, "NUL");
  Close();
}

TEST_F(PrintDeviceTest, StopAtTheSetUpSendsNothingMore) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", "/dev/full");
  std::string mode = "B";
  int pitch = 10, lpi = 6, opt = 0;
  std::string device;
  // The failed write during the set-up has to reach the caller as the result of SetPrinter itself.
  EXPECT_EQ(SetPrinter(mode, pitch, lpi, device, opt), -1);
  EXPECT_EQ(g_asked.messages.size(), 1u);  // the control string only: no CR, no page command
  EXPECT_EQ(PrintDevice().deviceName, "NUL");
  Close();
}

TEST_F(PrintDeviceTest, EscAskedAndAnsweredNo) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", Port());
  keys_->SetKeys("Esc F10\n");
  // No answer is queued, so the question raised by Esc gets "N".
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  EXPECT_EQ(Line("first", kPrintCrLf), -1);
  ASSERT_EQ(g_asked.prompts.size(), 1u);
  EXPECT_EQ(g_asked.prompts[0], "Continue Printing?");
  // Only the Esc was taken: the next key is still the program's.
  auto next = kbd::PeekKey();
  ASSERT_TRUE(next.has_value());
  // 68 is the scan code of F10, the key that follows Esc in the script.
  EXPECT_EQ(next->scan, 68);
  EXPECT_EQ(Line("second", kPrintCrLf), 0);
  Close();
  // The first line had already been sent when the Esc was noticed. The second reports success but
  // never reaches the port, so a stopped job runs on without output.
  EXPECT_EQ(Printed(), "first\r\n");
}

TEST_F(PrintDeviceTest, DamagedPrinterDatabaseSendsNothing) {
  testenv::WriteFile(Host("c/QV/EXTRPRNT"), std::string(100, ' '));
  testenv::ScopedEnv lpt("KELBRY_LPT1", Port());
  // The active printer is of type 11, whose entry would begin at byte 38 * 11 = 418, far beyond
  // the 100 bytes written here. The error has to come before anything is sent.
  EXPECT_EQ(Open(), 62);
  Close();
  EXPECT_EQ(Printed(), "");
}

// Network queues: the command file's start and end commands, the fields' fall-back, the spool
// file for an empty start command. The commands are small scripts that record their words.
class NetworkTest : public PrintDeviceTest {
 protected:
  NetworkTest() {
    log_ = Host("net.log");
    for (const char* name : {"NETSTART", "NETEND", "WORK/NPRINT", "WORK/NETSTART"}) {
      std::string path = Host(std::string("c/QV/") + name + ".EXE");
      // The script appends its own name without the extension, then its arguments. Appending keeps
      // the start and end commands in the order they ran.
      testenv::WriteFile(path, "#!/bin/sh\necho \"$(basename \"$0\" .EXE) $*\" >> " +
                                   testenv::ShellQuote(log_) + "\n");
      // Without the execute bit the commands could not be started and the log would stay empty.
      chmod(path.c_str(), 0755);
    }
  }
  void CommandFile(const std::vector<std::pair<int, std::string>>& records, size_t size) {
    std::string bytes(size, '\0');
    // Records are 75 bytes wide and unused ones stay zero. The size has to cover each record
    // given, because a replacement that starts beyond the end throws.
    for (auto& [at, text] : records) bytes.replace(static_cast<size_t>(at) * 75, text.size(), text);
    testenv::WriteFile(Host("c/QV/LWFDNTSP"), bytes);
  }
  std::string Log() { return testenv::ReadFile(log_); }
  std::string log_;
};

TEST_F(NetworkTest, StartAndEndCommandsOfTheFile) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", Port());
  WriteSlot(36, "  11P1 000");
  WriteSlot(117, "  05NC *00");  // queue C, printing through LPT1
  // Queue C is index 2. A file of 2250 bytes has 30 records, with the start commands in the first
  // 15 and the end commands in the second, so its pair is 2 and 17.
  CommandFile({{2, "C:\\QV\\NETSTART Q=LASER"}, {15 + 2, "C:\\QV\\NETEND Q=LASER>NUL"}}, 2250);
  ASSERT_EQ(Open(), 0);
  EXPECT_EQ(Log(), "NETSTART Q=LASER\n");
  EXPECT_EQ(PrintDevice().closeCommand, "C:\\QV\\NETEND Q=LASER>NUL");
  EXPECT_EQ(Line("queued", kPrintCrLf), 0);
  ASSERT_EQ(Close(), 0);
  // The redirection to NUL is carried out and not passed on, so it is missing from the recorded
  // words.
  EXPECT_EQ(Log(), "NETSTART Q=LASER\nNETEND Q=LASER\n");
  EXPECT_EQ(PrintDevice().closeCommand, "");
  EXPECT_EQ(Printed(), "\x12" + E + "2\r" + "queued\r\n");  // type 05
}

TEST_F(NetworkTest, DerivedEndAndFieldFallBack) {
  testenv::ScopedEnv lpt("KELBRY_LPT1", Port());
  WriteSlot(36, "  11P1 000");
  WriteSlot(117, "  05NC *00");
  // 1125 bytes are just the 15 start records. With no end command to read, one is derived from the
  // CAPTURE in the start command.
  CommandFile({{2, "C:\\QV\\NETSTART CAPTURE Q=LASER"}}, 1125);
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  EXPECT_EQ(PrintDevice().closeCommand, "ENDCAP>NUL");
  // Clearing the command keeps the close from running ENDCAP, for which there is no script.
  PrintDevice().closeCommand.clear();
  Close();
  // Without the file: field 41 and the queue's field (42 + 2).
  std::remove(Host("c/QV/LWFDNTSP").c_str());
  SetSysCtlFld(41, "NETSTART", "");
  SetSysCtlFld(44, "Q=C", "");
  ASSERT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
  Close();
  EXPECT_EQ(Log(), "NETSTART CAPTURE Q=LASER\nNETSTART Q=C\n");
}

TEST_F(NetworkTest, EmptyStartPrintsIntoASpoolFile) {
  WriteSlot(36, "  11P1 000");
  WriteSlot(117, "  05NA *00");
  // Queue A has a zero start record at 0 and its end command at 15. The empty start sends the
  // output to a spool file, which the end command then hands over.
  CommandFile({{15, "NPRINT /Q=LASER /NB"}}, 2250);
  std::string mode = "D", device;
  int pitch = 10, lpi = 6, opt = kSetPrinterOpenOnly;
  ASSERT_EQ(SetPrinter(mode, pitch, lpi, device, opt), 0);
  // The chosen file name is also written back to the caller's variable, which went in empty.
  EXPECT_EQ(device, "C:\\QV\\SPOOL\\WKOUTP01.P5");
  EXPECT_EQ(PrintDevice().deviceName, device);
  EXPECT_EQ(Line("spooled", kPrintCrLf), 0);
  ASSERT_EQ(Close(), 0);
  // The end command names the spool file before the options that followed the word.
  EXPECT_EQ(Log(), "NPRINT C:\\QV\\SPOOL\\WKOUTP01.P5 /Q=LASER /NB\n");
  EXPECT_EQ(testenv::ReadFile(Host("c/QV/SPOOL/WKOUTP01.P5")), "spooled\r\n");
}

TEST(LaserPageNames, Kinds) {
  testenv::Workstation ws;
  ws.WriteControl(testenv::ControlRecord({{9, "94"}, {18, "HN"}, {50, "QV"}, {52, "C"},
                                          {65, "QV"}, {66, "\\FORMS"}, {67, "C"}}));
  ResetSysCtlState();
  struct Case { std::string kind; int page; std::string name; };
  // Pages of 100 and more are squeezed into two characters by turning the tens into a letter, A
  // for 10 up to P for 25: 123 is 12 and 3, hence C3, and 259 is P9. Without a kind the page keeps
  // three digits. The kind "I2" is split between the name and the extension.
  const Case cases[] = {
      {"F", 99, "LWCA4F99.HP"},  {"F", 100, "LWCA4FA0.HP"}, {"F", 259, "LWCA4FP9.HP"},
      {"X", 123, "LWCA4XC3.HP"}, {"F", 105, "LWCA4FA5.HP"}, {"I2", 7, "HNCAI007.H2"},
      {"", 12, "LWCA4012.HP"},
  };
  for (const auto& c : cases) EXPECT_EQ(LaserPageName("X:\\", "CA", c.kind, c.page), "X:\\" + c.name) << c.kind << c.page;
}
// Laser pages on the sample's PCL printer: the overlay from byte 129, the page commands and
// the lines of the image from line 3 and their second character.
class LaserPageTest : public PrintDeviceTest {
 protected:
  // The port setting has to exist before the open in the body, so it is a member set up in the
  // initializer list.
  LaserPageTest() : lpt_("KELBRY_LPT1", Port()) {
    EXPECT_EQ(Open("D", 10, 6, "", kSetPrinterOpenOnly), 0);
    // The open sent no set-up, so the current pitch is stated here. A page of pitch 10 then needs
    // no pitch command, while one of pitch 12 does.
    PrintDevice().pitch = 10;
  }
  std::string Page(std::vector<std::string> image, int fileNo, int pitch, int copies) {
    EXPECT_EQ(PrintLaserPage(image, fileNo, pitch, copies), 0);
    // The device is closed before the file is read, so that buffered output has arrived.
    Close();
    return Printed();
  }
  testenv::ScopedEnv lpt_;
};

TEST_F(LaserPageTest, ShortImagePrintsTheOverlayAndAFormFeed) {
  // The 128 leading bytes and the closing end-of-file character must both be missing from the
  // output.
  std::string overlay = std::string(128, 'H') + "PCL DATA\x1a";
  testenv::WriteFile(Host("c/QV/LWCA4007.HP"), overlay);
  int opt = 0, page = 7, fileNo = 0;
  std::string name;
  ASSERT_EQ(OCLaserPage(opt, "C:\\QV\\", "CA", "", page, fileNo, name), 0);
  EXPECT_EQ(name, "C:\\QV\\LWCA4007.HP");
  // The image has 65 lines, one short of a page. Its text is left out and only the overlay goes to
  // the printer.
  EXPECT_EQ(Page(std::vector<std::string>(65, " TEXT"), fileNo, 10, 1), "PCL DATA\r\n\f");
}

TEST_F(LaserPageTest, MissingOverlayIs53) {
  int opt = 0, page = 8, fileNo = 0;
  std::string name;
  EXPECT_EQ(OCLaserPage(opt, "P", "CA", "F", page, fileNo, name), 53);
}

TEST_F(LaserPageTest, CopiesPitchAndTheSecondPageOfATwoPageImage) {
  std::vector<std::string> image(132, std::string(132, ' '));
  image[0] = "XNEVER PRINTED";
  image[2] = "Xthird line  ";
  image[65] = "Xlast of the first  ";
  image[66] = "Xfirst of the second";
  // 99 copies lie outside the range 2 to 98 and are sent as one, hence the "1X" in the first
  // commands.
  std::string printed = Page(image, 0, 12, 99);
  std::string expected = E + "(s12H" + E + "&l6D" +  // the pitch of the page, no overlay
                         E + "&l66f8c0e0L" + E + "&l1X" + E + "&l0O" + E + "(8U" + E +
                         "(s0p10h12v0s0b3T\r\n" + E + "&a2r0c-45V" + E + "(8U" + E +
                         "(s0p16.67h8.5v0s0b0T" + E + "&a0L" + "third line\r\n";
  // The 62 blank lines from 4 to 65 each send just a line end, which keeps the last line at its
  // height. That last line gets none, because the cursor is moved for the second page first.
  for (int n = 4; n <= 65; ++n) expected += "\r\n";
  expected += "last of the first  " + E + "&a0.5r0c-45V" + "first of the second\r\n";
  expected += "\f" + E + "9" + E + "&l1X";
  EXPECT_EQ(printed, expected);
}

TEST_F(LaserPageTest, CopiesBetweenTwoAnd98) {
  std::vector<std::string> image(66, std::string(132, ' '));
  std::string printed = Page(image, 0, 10, 3);
  // The copy count is set to 3 and put back to 1 after the form feed, so the next job does not
  // inherit it. An image with nothing on it sends no line ends at all, and pitch 10 is already
  // current, so no pitch command leads.
  EXPECT_EQ(printed, E + "&l66f8c0e0L" + E + "&l3X" + E + "&l0O" + E + "(8U" + E +
                         "(s0p10h12v0s0b3T\r\n" + E + "&a2r0c-45V" + E + "&a0L" + "\f" + E +
                         "9" + E + "&l1X");
}

}  // namespace
