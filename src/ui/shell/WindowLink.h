#pragma once

// The scan commands and the settings window still include this path.
#include "ui/windowbase/WindowLink.h"
