#include "Protocol/MISTaskObj.h"

bool MISTaskObj::isDueAtTick(int64_t tick) const {
    if (taskFrequence == 0) return tick == 0;
    // A negative frequency counts like its absolute value; computed unsigned so that
    // the most negative value has one too.
    const uint64_t every = taskFrequence < 0 ? 0 - static_cast<uint64_t>(taskFrequence) : static_cast<uint64_t>(taskFrequence);
    return static_cast<uint64_t>(tick) % every == 0;
}
