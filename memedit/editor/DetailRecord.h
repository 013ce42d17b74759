#pragma once
// The detail record in the shared variables, one memory at a time: memory 0 is memory 1 (the
// fields without a suffix), memory 1 is memory 2 (the fields with the suffix 2).

#include "memedit/core/SharedState.h"
#include "memedit/editor/GridEditRules.h"

namespace memedit {

DetailMemory detailMemory(const SharedState &s, int memory);
void setDetailMemory(SharedState &s, int memory, const DetailMemory &m);
// DetailStepIdx (memory 0) or DetailStepIdx2 (memory 1).
std::uint8_t &detailStepIdx(SharedState &s, int memory);
// The end of every write-back: the list indexes and the names of both memories are cleared.
void clearDetailIndexesAndNames(SharedState &s);

} // namespace memedit
