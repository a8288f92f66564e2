/*
 * Declares the table that every GL call of the device goes through, generated from two X-macro
 * lists. Because of this, the struct members and the loader in GLESFunctions.cpp always describe
 * the same functions. Each list entry expands once per use: into a nullable typed pointer member,
 * into an assignment from the linked symbol for core entries, or into a name lookup for extension
 * entries. GLES() reads the table through a global pointer that SetGLESFunctions replaces, so
 * installing another table redirects every later GL call without touching the callers. Adding one
 * X line adds both the member and its loading.
 */
#pragma once

#include <GLES/gl.h>
#include <GLES/glext.h>

// Every GL call of the device goes through one table of function pointers: the real one (core entry points
// from the library, extension entry points looked up at run time, null when missing) or a test's recorder.

// X(return type, name without the "gl" prefix, parameters, arguments)
#define VEZUD_GLES_CORE_FUNCTIONS(X)                                                                                   \
    X(void, ActiveTexture, (GLenum texture), (texture))                                                                \
    X(void, AlphaFunc, (GLenum func, GLfloat ref), (func, ref))                                                        \
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                                              \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                                           \
    X(void, BlendFunc, (GLenum sfactor, GLenum dfactor), (sfactor, dfactor))                                           \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage), (target, size, data, usage)) \
    X(void, Clear, (GLbitfield mask), (mask))                                                                          \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                    \
    X(void, ClearDepthf, (GLfloat depth), (depth))                                                                     \
    X(void, ClearStencil, (GLint s), (s))                                                                              \
    X(void, ClientActiveTexture, (GLenum texture), (texture))                                                          \
    X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                                       \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))                             \
    X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                              \
      (size, type, stride, pointer))                                                                                   \
    X(void, CompressedTexImage2D,                                                                                      \
      (GLenum target, GLint level, GLenum internalformat, GLsizei width, GLsizei height, GLint border,                 \
       GLsizei imageSize, const void* data),                                                                           \
      (target, level, internalformat, width, height, border, imageSize, data))                                         \
    X(void, CopyTexSubImage2D,                                                                                         \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width, GLsizei height),     \
      (target, level, xoffset, yoffset, x, y, width, height))                                                          \
    X(void, CullFace, (GLenum mode), (mode))                                                                           \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                                           \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                                        \
    X(void, DepthFunc, (GLenum func), (func))                                                                          \
    X(void, DepthMask, (GLboolean flag), (flag))                                                                       \
    X(void, Disable, (GLenum cap), (cap))                                                                              \
    X(void, DisableClientState, (GLenum array), (array))                                                               \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))                               \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),                              \
      (mode, count, type, indices))                                                                                    \
    X(void, Enable, (GLenum cap), (cap))                                                                               \
    X(void, EnableClientState, (GLenum array), (array))                                                                \
    X(void, Finish, (), ())                                                                                            \
    X(void, Fogf, (GLenum pname, GLfloat param), (pname, param))                                                       \
    X(void, Fogfv, (GLenum pname, const GLfloat* params), (pname, params))                                             \
    X(void, Fogx, (GLenum pname, GLfixed param), (pname, param))                                                       \
    X(void, FrontFace, (GLenum mode), (mode))                                                                          \
    X(void, GenBuffers, (GLsizei n, GLuint * buffers), (n, buffers))                                                   \
    X(void, GenTextures, (GLsizei n, GLuint * textures), (n, textures))                                                \
    X(GLenum, GetError, (), ())                                                                                        \
    X(void, GetIntegerv, (GLenum pname, GLint * data), (pname, data))                                                  \
    X(const GLubyte*, GetString, (GLenum name), (name))                                                                \
    X(void, GetTexEnviv, (GLenum target, GLenum pname, GLint * params), (target, pname, params))                       \
    X(void, Hint, (GLenum target, GLenum mode), (target, mode))                                                        \
    X(void, LightModelf, (GLenum pname, GLfloat param), (pname, param))                                                \
    X(void, LightModelfv, (GLenum pname, const GLfloat* params), (pname, params))                                      \
    X(void, Lightf, (GLenum light, GLenum pname, GLfloat param), (light, pname, param))                                \
    X(void, Lightfv, (GLenum light, GLenum pname, const GLfloat* params), (light, pname, params))                      \
    X(void, LoadIdentity, (), ())                                                                                      \
    X(void, LoadMatrixf, (const GLfloat* m), (m))                                                                      \
    X(void, Materialf, (GLenum face, GLenum pname, GLfloat param), (face, pname, param))                               \
    X(void, Materialfv, (GLenum face, GLenum pname, const GLfloat* params), (face, pname, params))                     \
    X(void, MatrixMode, (GLenum mode), (mode))                                                                         \
    X(void, NormalPointer, (GLenum type, GLsizei stride, const void* pointer), (type, stride, pointer))                \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                                  \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                                           \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels),   \
      (x, y, width, height, format, type, pixels))                                                                     \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))                         \
    X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                           \
      (size, type, stride, pointer))                                                                                   \
    X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))                             \
    X(void, TexEnvfv, (GLenum target, GLenum pname, const GLfloat* params), (target, pname, params))                   \
    X(void, TexEnvi, (GLenum target, GLenum pname, GLint param), (target, pname, param))                               \
    X(void, TexImage2D,                                                                                                \
      (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height, GLint border, GLenum format,   \
       GLenum type, const void* pixels),                                                                               \
      (target, level, internalformat, width, height, border, format, type, pixels))                                    \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))                       \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))                         \
    X(void, TexSubImage2D,                                                                                             \
      (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height, GLenum format,         \
       GLenum type, const void* pixels),                                                                               \
      (target, level, xoffset, yoffset, width, height, format, type, pixels))                                          \
    X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const void* pointer),                             \
      (size, type, stride, pointer))                                                                                   \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// Each extension is resolved separately through the lookup with the string "gl" #name, so
// BindVertexArrayOES is looked up as "glBindVertexArrayOES". A null lookup or a null result leaves
// that pointer null while the rest still load. Nothing here checks availability, so callers test
// each pointer they need, as VertexArrayObjectsAvailable tests the bind, generate and delete
// entries together with the capability flag. The parameter column is applied to the looked-up
// address through reinterpret_cast, so a signature typed wrong in this list still compiles and
// only misbehaves when called.
#define VEZUD_GLES_EXTENSION_FUNCTIONS(X)                                                                              \
    X(void, BindFramebufferOES, (GLenum target, GLuint framebuffer), (target, framebuffer))                            \
    X(void, BindRenderbufferOES, (GLenum target, GLuint renderbuffer), (target, renderbuffer))                         \
    X(void, BindVertexArrayOES, (GLuint array), (array))                                                               \
    X(GLenum, CheckFramebufferStatusOES, (GLenum target), (target))                                                    \
    X(void, DeleteFramebuffersOES, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))                         \
    X(void, DeleteRenderbuffersOES, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))                      \
    X(void, DeleteVertexArraysOES, (GLsizei n, const GLuint* arrays), (n, arrays))                                     \
    X(void, DiscardFramebufferEXT, (GLenum target, GLsizei count, const GLenum* attachments),                          \
      (target, count, attachments))                                                                                    \
    X(void, FramebufferRenderbufferOES,                                                                                \
      (GLenum target, GLenum attachment, GLenum renderbuffertarget, GLuint renderbuffer),                              \
      (target, attachment, renderbuffertarget, renderbuffer))                                                          \
    X(void, FramebufferTexture2DOES,                                                                                   \
      (GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level),                               \
      (target, attachment, textarget, texture, level))                                                                 \
    X(void, GenFramebuffersOES, (GLsizei n, GLuint * framebuffers), (n, framebuffers))                                 \
    X(void, GenRenderbuffersOES, (GLsizei n, GLuint * renderbuffers), (n, renderbuffers))                              \
    X(void, GenVertexArraysOES, (GLsizei n, GLuint * arrays), (n, arrays))                                             \
    X(void, GenerateMipmapOES, (GLenum target), (target))                                                              \
    X(void, GetFramebufferAttachmentParameterivOES, (GLenum target, GLenum attachment, GLenum pname, GLint * params),  \
      (target, attachment, pname, params))                                                                             \
    X(void, GetRenderbufferParameterivOES, (GLenum target, GLenum pname, GLint * params), (target, pname, params))     \
    X(void, RenderbufferStorageOES, (GLenum target, GLenum internalformat, GLsizei width, GLsizei height),             \
      (target, internalformat, width, height))                                                                         \
    X(void, RenderbufferStorageMultisampleAPPLE,                                                                       \
      (GLenum target, GLsizei samples, GLenum internalformat, GLsizei width, GLsizei height),                          \
      (target, samples, internalformat, width, height))                                                                \
    X(void, ResolveMultisampleFramebufferAPPLE, (), ())

// Holds one member per list entry, core entries first and then extensions, each in list order.
// Members default to null, so a default-constructed table, such as the one installed before any
// context exists, holds nothing callable. Nothing may be called through GLES() until
// LoadGLESFunctions has filled a table and SetGLESFunctions has installed it. The table is plain
// data, so it can be copied, and a test can fill members with its own functions to record the
// calls the device makes.
struct GLESFunctions
{
// For the entry X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first,
// count)) this produces void(*DrawArrays)(GLenum mode, GLint first, GLsizei count) = nullptr; the
// name drops the gl prefix, so calls read gl.DrawArrays(GL_TRIANGLE_STRIP, 0, n). The loader
// assigns &glDrawArrays straight to this typed member. A core entry whose parameter list disagrees
// with the GL header therefore fails to compile, unlike an extension entry. The undef that follows
// keeps the helper macro out of files that include this header.
#define VEZUD_GLES_MEMBER(ret, name, params, args) ret(*name) params = nullptr;
    VEZUD_GLES_CORE_FUNCTIONS(VEZUD_GLES_MEMBER)
    VEZUD_GLES_EXTENSION_FUNCTIONS(VEZUD_GLES_MEMBER)
#undef VEZUD_GLES_MEMBER
};

// Receives a complete entry point name, such as "glGenFramebuffersOES", and returns its address,
// or null when the driver lacks it. LoadGLESFunctions calls it once per extension entry and never
// for core entries. Passing no lookup at all leaves every extension pointer null while the core
// entries still load.
typedef void* (*GLESProcLookup)(const char* name);

// Core entry points from the linked library; extension entry points through lookup (null lookup or a missing
// name leaves the pointer null).
void LoadGLESFunctions(GLESFunctions& table, GLESProcLookup lookup);

namespace gles_detail
{
// Never null: it starts at the empty table, and SetGLESFunctions stores the empty table in place
// of null, so GLES() dereferences it without a check. The table it points to is not owned, so a
// table installed here must stay alive until another one replaces it.
extern const GLESFunctions* g_Functions;
}

// The table the device calls through.
inline const GLESFunctions& GLES()
{
    // Returns a reference to the installed table itself. The draw functions fetch it once into a
    // local at their start and call through that local, so a table swapped in during such a call
    // is seen only from their next call.
    return *gles_detail::g_Functions;
}
// Installs a table (not owned; it must outlive its use) and returns the one it replaces.
const GLESFunctions* SetGLESFunctions(const GLESFunctions* table);
