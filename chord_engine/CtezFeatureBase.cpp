/*
 * Default bodies for the feature interface: the four process variants and the vector getResult
 * return kNotSupported, while getResultLength and the pointer getResult return 0.
 */
#include "chord_engine/CtezFeatureBase.h"

int CtezFeatureBase::process(float*, int)
{
    return kNotSupported;
}
int CtezFeatureBase::process(const Vector<float>&)
{
    return kNotSupported;
}
int CtezFeatureBase::process(float*, float*, int)
{
    return kNotSupported;
}
int CtezFeatureBase::process(const Vector<float>&, const Vector<float>&)
{
    return kNotSupported;
}
int CtezFeatureBase::getResultLength() const
{
    return 0;
}
int CtezFeatureBase::getResult(float*) const
{
    return 0;
}
int CtezFeatureBase::getResult(Vector<float>&) const
{
    return kNotSupported;
}
