#pragma once

#include "widgets/devicemodule.h"

#include <memory>

namespace rpx {

// The module's sound output: QtMultimedia's where the build has it, else one that says there
// is none.
std::unique_ptr<SoundDevice> MakeSoundDevice();

} // namespace rpx
