#pragma once

#include <QString>

class TDBModule;

// The big type of the identification benchmarks: 5,000 grades with 40
// components and 5 ratios each, drawn from a fixed seed, so every benchmark
// and every catalogue (a file, a server) holds the same rows; and a
// chromatogram of 300 identified components to compare them with.
namespace BigType {

constexpr int Grades = 5000;
constexpr int ComponentsPerGrade = 40;
constexpr int RatiosPerGrade = 5;
constexpr int Identified = 300;

QString componentName(int i);

// Adds the type and its grades, components and ratios in one transaction;
// returns the type's key.
int fill(TDBModule &module);

// Makes the type current, gives the module the chromatogram's components and
// the method's names, and puts the grade cursor in the middle. qFatal when
// the type has not all its grades.
void prepareComparison(TDBModule &module, int theme);

} // namespace BigType
