#pragma once
// The level file's reading lives with the rules (rules/LevelFile.h); this name stays for the files that
// still include it from here.
#include "rules/LevelFile.h"
