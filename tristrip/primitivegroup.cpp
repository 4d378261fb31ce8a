/*
 * Deleting the group array runs each group's destructor, which frees its indices.
 */
#include "tristrip/tristrip.h"

PrimitiveGroup::~PrimitiveGroup()
{
    delete[] indices;
}

void ReleasePrimitiveGroups(PrimitiveGroup* primGroups)
{
    delete[] primGroups;
}
