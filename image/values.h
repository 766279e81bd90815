// Value records shared by the compiler, the program image and the run time:
// freeing and deep copies that never raise.
#ifndef YV_IMAGE_VALUES_H
#define YV_IMAGE_VALUES_H

#include "yvvalue.h"

// Frees what the record holds, whatever its owned flag says, and clears it;
// a lazy view frees its index list, and its matrix only when it owns it.
void FreeByValue(YvValue *value);
// Frees what the record owns: owned content, or a view's index list.
void YvRunFreeByValue(YvValue *value);
// The flags of a record that YvRunFreeByValue has something to free for.
constexpr uint32_t kYvRunFreeFlags = YVF_OWNED | YVF_VEC_LIST;

// Making a record an int or a double. The Overwrite forms write the type
// word (every flag cleared) and the value and free nothing: for records that
// own nothing, or whose content another record still holds. The Replace
// forms free what the record owns first. Other fields keep what they held.
inline void OverwriteWithInt(YvValue *v, int32_t i)
{
    v->type = YVT_INT;
    v->w1 = i;
}
inline void OverwriteWithDouble(YvValue *v, double d)
{
    v->type = YVT_DOUBLE;
    v->d = d;
}
inline void ReplaceWithInt(YvValue *v, int32_t i)
{
    if (v->type & kYvRunFreeFlags)
        YvRunFreeByValue(v);
    OverwriteWithInt(v, i);
}
inline void ReplaceWithDouble(YvValue *v, double d)
{
    if (v->type & kYvRunFreeFlags)
        YvRunFreeByValue(v);
    OverwriteWithDouble(v, d);
}

// An array that is not an address.
bool IsArrayNotAddress(const YvValue *value);
// Frees the element block of an indexed array and, recursively, the element
// blocks of elements that are themselves indexed arrays; content is shared.
void FreeIndexBlocks(YvValue *value);
// Makes the record an owning deep copy in place and sets the owned flag;
// false (record unchanged, nothing allocated) when memory runs out.
bool DeepCopyValue(YvValue *value);

// The members of a class's function table, which ends with a record without
// a name.
int CountFunctionMembers(const YvSymbol *table);

#endif
