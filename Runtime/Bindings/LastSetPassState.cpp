/*
 * Provides the one shared LastSetPassState, built on first call as a function-local static.
 */
#include "Runtime/Bindings/LastSetPassState.h"

LastSetPassState& GetLastSetPassState()
{
    static LastSetPassState state;
    return state;
}
