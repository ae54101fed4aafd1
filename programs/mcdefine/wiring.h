// Connects MCDEFINE's hooks to the library.
#pragma once

void WireMcDefine();
