#pragma once

class TDBModule;

// Stores a ratio between two components of a grade by their keys, in one
// statement: tests build grades without driving the two component lists that
// TDBModule::InsertDivide reads its ends from. Returns the new ratio's key.
int insertRatio(TDBModule &module, int mix, int dividend, int divisor, double min, double max,
                bool off = false);
