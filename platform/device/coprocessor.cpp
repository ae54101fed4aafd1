#include "platform/device/coprocessor.h"

namespace device {

uint16_t CoprocessorControlWord() {
  uint16_t cell = 0x00FF;  // high byte cleared: stays 0 when nothing stores into the cell
#if defined(__x86_64__) || defined(__i386__)
  __asm__ volatile("fninit\n\tfnstcw %0" : "+m"(cell));
  // The program's own floating-point code expects the control word the C run time set up;
  // FNINIT leaves exactly that (all exceptions masked, extended precision, round to nearest).
#endif
  return cell;
}

}  // namespace device
