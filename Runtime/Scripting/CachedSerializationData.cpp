/*
 * Deleting the record also destroys the command vectors inside it.
 */
#include "Runtime/Scripting/CachedSerializationData.h"

void DeleteCachedSerializationData(CachedSerializationData* data)
{
    delete data;
}
