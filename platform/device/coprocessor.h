// The numeric co-processor test: the probe of the x87 unit itself (the equipment-word bit is
// the screen's EquipmentWord, bit 1).
#pragma once
#include <cstdint>

namespace device {

// Initialises the co-processor (FNINIT) and stores its control word (FNSTCW) into a cell whose
// high byte was cleared first; returns the cell. An initialised x87 answers 037Fh; without a
// co-processor the cell keeps its cleared byte.
uint16_t CoprocessorControlWord();

}  // namespace device
