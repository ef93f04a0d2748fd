#pragma once
#include "controllable/audio/AudioEvent.h"

namespace tezControllableAudio
{
// Orders events earlier first and, at equal times, higher priority first.
struct AudioEventComparator
{
    static int compareElements(const AudioEvent* a, const AudioEvent* b)
    {
        if (a->getTime() < b->getTime())
            return -1;
        if (b->getTime() < a->getTime())
            return 1;
        if (a->getPriority() > b->getPriority())
            return -1;
        if (a->getPriority() < b->getPriority())
            return 1;
        return 0;
    }
};
}
