#pragma once
// Changes fields of a store's current condition set in memory (a value a hand-edited file or
// the run gave it), through the store's own ReplaceConditions.
#include "conditions/ConditionStore.h"

template <class Change> void ChangeConditions(TConditionStore& store, Change change)
{
    ConditionSet changed = store.Conditions();
    change(changed);
    store.ReplaceConditions(changed);
}
