// Connects STRUCTED's hooks to the library.
#pragma once

void WireStructed();
