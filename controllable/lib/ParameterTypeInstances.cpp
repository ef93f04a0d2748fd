// The eight shared parameter types the interface declares, made from this library's
// implementations: the interface knows nothing of them.
#include "controllable/api/ParameterType.h"
#include "controllable/lib/ParameterTypeBool.h"
#include "controllable/lib/ParameterTypeFloat.h"
#include "controllable/lib/ParameterTypeInt.h"
#include "controllable/lib/ParameterTypeString.h"

namespace tezControllableAPI
{
namespace
{
// The shared types live for the whole run: one reference is never released,
// so nothing (timer, FIFO) is torn down after JUCE has shut down.
ParameterType* keepForever(ParameterType* type)
{
    type->incReferenceCount();
    return type;
}
}

ParameterType* const ParameterType::FLOAT = keepForever(new tezControllableLib::ParameterTypeFloat(false));
ParameterType* const ParameterType::STRING = keepForever(new tezControllableLib::ParameterTypeString(false));
ParameterType* const ParameterType::INT = keepForever(new tezControllableLib::ParameterTypeInt(false));
ParameterType* const ParameterType::BOOL = keepForever(new tezControllableLib::ParameterTypeBool(false));
ParameterType* const ParameterType::MULTI_FLOAT = keepForever(new tezControllableLib::ParameterTypeFloat(true));
ParameterType* const ParameterType::MULTI_STRING = keepForever(new tezControllableLib::ParameterTypeString(true));
ParameterType* const ParameterType::MULTI_INT = keepForever(new tezControllableLib::ParameterTypeInt(true));
ParameterType* const ParameterType::MULTI_BOOL = keepForever(new tezControllableLib::ParameterTypeBool(true));

void ParameterType::initTimersForAllTypes()
{
    for (auto* type : { FLOAT, STRING, INT, BOOL, MULTI_FLOAT, MULTI_STRING, MULTI_INT, MULTI_BOOL })
        type->initTimer();
}

void ParameterType::stopTimersForAllTypes()
{
    for (auto* type : { FLOAT, STRING, INT, BOOL, MULTI_FLOAT, MULTI_STRING, MULTI_INT, MULTI_BOOL })
        type->stopTimer();
}
}
