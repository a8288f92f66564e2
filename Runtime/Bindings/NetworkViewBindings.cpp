// Internal calls of VezudEngine.NetworkView: its view ID and owner, and the RPCs a script sends through it.

#include <cstdarg>

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Mono/ScriptingBindingFrame.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Network/PackMonoRPC.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The managed layouts of the view ID and the player.
struct ManagedViewID
{
    // These fields are returned by value to managed code, so their order and widths must match the
    // managed struct exactly.
    UInt32 levelPrefix;
    UInt32 id;
    UInt32 type;
};
struct ManagedPlayer
{
    SInt32 index;
};

// Declares printf-style checking, so each format is checked against its arguments at compile time.
void RaiseArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
void RaiseArgumentException(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The variable arguments are forwarded as one va_list and released after the system exception
    // has been raised.
    RaiseSystemException("ArgumentException", format, args);
    va_end(args);
}

// Checks run in a fixed order: view, name, argument packing, then network manager. Mistakes in the
// script raise ArgumentException, while a missing manager is only logged.
void SendScriptRPC(MonoObject* self, MonoString* name, int mode, int target, MonoArray* args)
{
    NetworkView* view = RequireNativeObject<NetworkView>(self);
    if (view == nullptr)
        return;
    if (name == nullptr)
    {
        RaiseArgumentException("The RPC name is null.");
        return;
    }
    const std::string function = ScriptingStringToCpp(name);
    Net::BitStream arguments;
    std::string error;
    // Arguments are packed before the manager is looked up, so arguments that cannot be packed
    // raise an exception even without a network manager.
    if (!PackMonoRPC::PackArguments(args, arguments, error))
    {
        RaiseArgumentException("RPC '%s' can't be sent: %s.", function.c_str(), error.c_str());
        return;
    }
    NetworkManager* manager = NetworkManager::GetInstance();
    if (manager == nullptr)
    {
        ErrorString(Format("Can't send RPC function '%s' without a network manager.", function.c_str()));
        return;
    }
    // The RPC is addressed by the view's ID, and the function name is sent along with the packed
    // arguments.
    manager->SendRPC(view->GetViewID(), function, mode, target, arguments);
}

void NetworkView_Internal_RPC(MonoObject* self, MonoString* name, int mode, MonoArray* args)
{
    // The player mode has an overload of its own.
    if (mode < 0 || mode > 7 || (mode & 3) == kRPCPlayer)
    {
        RaiseArgumentException("%d is not an RPC mode.", mode);
        return;
    }
    // The target index is 0 here. Only the player overload supplies a real receiver.
    SendScriptRPC(self, name, mode, 0, args);
}

void NetworkView_Internal_RPCToPlayer(MonoObject* self, MonoString* name, ManagedPlayer target, MonoArray* args)
{
    // Skips the mode check of Internal_RPC and always sends with kRPCPlayer to the given player
    // index.
    SendScriptRPC(self, name, kRPCPlayer, target.index, args);
}

ManagedViewID NetworkView_get_viewID(MonoObject* self)
{
    NetworkView* view = RequireNativeObject<NetworkView>(self);
    if (view == nullptr)
        return ManagedViewID{0, 0, 0};
    const NetworkViewID& viewID = view->GetViewID();
    return ManagedViewID{viewID.levelPrefix, viewID.id, viewID.type};
}

MonoBoolean NetworkView_get_isMine(MonoObject* self)
{
    NetworkView* view = RequireNativeObject<NetworkView>(self);
    NetworkManager* manager = NetworkManager::GetInstance();
    // False when the view or the network manager is missing. Otherwise the manager decides from
    // the view ID.
    return view != nullptr && manager != nullptr && manager->IsMyViewID(view->GetViewID()) ? 1 : 0;
}

ManagedPlayer NetworkView_get_owner(MonoObject* self)
{
    NetworkView* view = RequireNativeObject<NetworkView>(self);
    NetworkManager* manager = NetworkManager::GetInstance();
    // An owner index of -1 stands for a missing view or a missing manager.
    return ManagedPlayer{view != nullptr && manager != nullptr ? manager->GetViewIDOwner(view->GetViewID()) : -1};
}
} // namespace

// Binds the view ID, ownership and both RPC entry points to the NetworkView managed methods named
// by their suffixes.
void RegisterNetworkViewBindings()
{
    VEZUD_BIND_INTERNAL_CALL(NetworkView, get_viewID);
    VEZUD_BIND_INTERNAL_CALL(NetworkView, get_isMine);
    VEZUD_BIND_INTERNAL_CALL(NetworkView, get_owner);
    VEZUD_BIND_INTERNAL_CALL(NetworkView, Internal_RPC);
    VEZUD_BIND_INTERNAL_CALL(NetworkView, Internal_RPCToPlayer);
}
