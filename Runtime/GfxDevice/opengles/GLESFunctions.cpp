/*
 * Fills a function table and swaps the global table that GLES() reads. Null falls back to an
 * all-null table, so the global pointer is never null.
 */
#include "Runtime/GfxDevice/opengles/GLESFunctions.h"

namespace
{
// Before a context exists every entry is null; the device installs the loaded table at creation.
const GLESFunctions kEmptyTable;
} // namespace

const GLESFunctions* gles_detail::g_Functions = &kEmptyTable;

void LoadGLESFunctions(GLESFunctions& table, GLESProcLookup lookup)
{
#define VEZUD_GLES_LOAD_CORE(ret, name, params, args) table.name = &gl##name;
    VEZUD_GLES_CORE_FUNCTIONS(VEZUD_GLES_LOAD_CORE)
#undef VEZUD_GLES_LOAD_CORE
#define VEZUD_GLES_LOAD_EXTENSION(ret, name, params, args)                                                             \
    table.name = lookup ? reinterpret_cast<ret(*) params>(lookup("gl" #name)) : nullptr;
    VEZUD_GLES_EXTENSION_FUNCTIONS(VEZUD_GLES_LOAD_EXTENSION)
#undef VEZUD_GLES_LOAD_EXTENSION
}

const GLESFunctions* SetGLESFunctions(const GLESFunctions* table)
{
    const GLESFunctions* previous = gles_detail::g_Functions;
    // Returning the replaced table lets a test install a recorder and put the previous table back
    // afterwards.
    gles_detail::g_Functions = table ? table : &kEmptyTable;
    return previous;
}
