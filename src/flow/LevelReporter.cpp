/*
 * Holds one finder function for the whole program and calls it afresh on each lookup.
 */
#include "flow/LevelReporter.h"

namespace bf {
namespace {

LevelReporter::Finder finder = nullptr;

}  // namespace

void LevelReporter::SetFinder(Finder f) { finder = f; }

LevelReporter* LevelReporter::Find() { return finder ? finder() : nullptr; }

}  // namespace bf
