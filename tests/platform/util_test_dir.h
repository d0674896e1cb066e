// The platform tests' scratch folder.
#pragma once

#include "ScratchDir.h"

using TestDir = oxtest::ScratchDir;
