// Internal calls of VezudEngine.IDList: the engine's control-ID list behind each managed list. A list whose
// script was destroyed has no record any more.

#include "Runtime/GUI/GUIEventManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"

namespace
{
void IDList_ResetIdx(IDList* list)
{
    if (list == nullptr)
    {
        RaiseNullReferenceExceptionFormat("ResetIDx accessing GUI state from destroyed monobehaviour");
        return;
    }
    list->position = 0;
}

int IDList_CalculateNextFromHintList(IDList* list, int hint)
{
    if (list == nullptr)
    {
        RaiseNullReferenceExceptionFormat("CalculateNextFromHintList accessing GUI state from destroyed monobehaviour");
        return 0;
    }
    return list->CalculateNextFromHintList(hint);
}

void IDList_Internal_SkipToControlID(IDList* list, int controlID)
{
    if (list == nullptr)
    {
        RaiseNullReferenceExceptionFormat("SkipToControlID accessing GUI state from destroyed monobehaviour");
        return;
    }
    list->SkipToControlID(controlID);
}
} // namespace

void RegisterIDListBindings()
{
    VEZUD_BIND_INTERNAL_CALL(IDList, ResetIdx);
    VEZUD_BIND_INTERNAL_CALL(IDList, CalculateNextFromHintList);
    VEZUD_BIND_INTERNAL_CALL(IDList, Internal_SkipToControlID);
}
