// Program start-up of the tax-data engine: every module's state back to its start.
#pragma once

void ResetTaxDataState();
